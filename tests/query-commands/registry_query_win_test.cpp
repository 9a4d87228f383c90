// The registry queries against values written beforehand in both registry views, and the machine
// facts that come from the registry. Runs in a fresh prefix of its own: it writes to HKLM and HKCU.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "query_fixture.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/platform/win32_error.h"
#include "vantrel/script/win/query_system_win.h"

namespace vantrel::script {
namespace {

using namespace std::string_literals;
using testing::QueryRunner;

constexpr char kTestKey[] = "Software\\VantrelQueryTest";

// Creates the key if it is absent, then writes one value of the given type from the raw bytes of
// data. Any failing status throws with the key or value name in the message. The view flag picks
// the 32- or 64-bit registry view and defaults to 64-bit. String data must carry its own
// terminating zero, which is why every caller appends "\0"s.
void WriteValue(HKEY root, const std::string& key, const std::string& name, DWORD type, const std::string& data,
                REGSAM view = KEY_WOW64_64KEY) {
  // UniqueHkey closes the handle when it leaves scope, and put() hands its slot to the API as the
  // output argument.
  platform::UniqueHkey handle;
  platform::ThrowIfStatus(::RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr,
                                            handle.put(), nullptr),
                          "cannot create key " + key);
  // The size passed is data.size(), so embedded and terminating zeros are stored exactly as given.
  platform::ThrowIfStatus(::RegSetValueExA(handle.get(), name.c_str(), 0, type,
                                           reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size())),
                          "cannot write value " + name);
}

// A missing key or value is ignored and nothing throws, so the cleanup steps in the tests run
// whatever state the registry is in.
void DeleteValue(HKEY root, const std::string& key, const std::string& name, REGSAM view = KEY_WOW64_64KEY) {
  platform::UniqueHkey handle;
  if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_SET_VALUE | view, handle.put()) == ERROR_SUCCESS) {
    ::RegDeleteValueA(handle.get(), name.c_str());
  }
}

// Packs a DWORD as its in-memory bytes, the layout REG_DWORD stores; on little-endian Windows, 7
// becomes 07 00 00 00.
std::string Dword(DWORD value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }

// The same names in both views, with values that tell the views apart.
void WriteView(REGSAM view, const std::string& tag) {
  // Each view gets its tag in the data, so a read through the wrong view shows up as the other
  // tag.
  WriteValue(HKEY_LOCAL_MACHINE, kTestKey, "View", REG_SZ, tag + "\0"s, view);
  // The empty name writes the key's default value.
  WriteValue(HKEY_LOCAL_MACHINE, kTestKey, "", REG_SZ, "default " + tag + "\0"s, view);
  WriteValue(HKEY_LOCAL_MACHINE, kTestKey, "Text", REG_SZ, "hello " + tag + "\0"s, view);
  // A single zero byte makes an empty string that is present, as opposed to the "Missing" value,
  // which is never written.
  WriteValue(HKEY_LOCAL_MACHINE, kTestKey, "Empty", REG_SZ, "\0"s, view);
  WriteValue(HKEY_LOCAL_MACHINE, kTestKey, "Expand", REG_EXPAND_SZ, "%SystemRoot%\\" + tag + "\0"s, view);
  // 32 in the 32-bit view and 64 in the 64-bit view.
  WriteValue(HKEY_LOCAL_MACHINE, kTestKey, "Number", REG_DWORD, Dword(tag == "32" ? 32 : 64), view);
  // The largest DWORD, to show that numbers come back unsigned as 4294967295 rather than as -1.
  WriteValue(HKEY_LOCAL_MACHINE, kTestKey, "Big Number", REG_DWORD, Dword(0xFFFFFFFF), view);
  // The byte order differs per view, so the hex text tells the views apart: 01AB against AB01.
  WriteValue(HKEY_LOCAL_MACHINE, kTestKey, "Bytes", REG_BINARY, tag == "32" ? "\x01\xab"s : "\xab\x01"s, view);
  // A multi-string: each entry ends in a zero and the list ends in one more zero.
  WriteValue(HKEY_LOCAL_MACHINE, kTestKey, "Lines", REG_MULTI_SZ, "first\0"s + tag + "\0\0"s, view);
  // A QWORD, which the queries report as UNKNOWN$TYPE rather than as a number.
  WriteValue(HKEY_LOCAL_MACHINE, kTestKey, "Quad", REG_QWORD, "\x08\x07\x06\x05\x04\x03\x02\x01"s, view);
  // 100000 copies of the tag's first character, '3' or '6', so reads must go past any small first
  // buffer.
  WriteValue(HKEY_LOCAL_MACHINE, kTestKey, "Large", REG_SZ, std::string(100000, tag[0]) + "\0"s, view);
  std::string bytes;
  // Bytes cycle through 00 to FF; 70000 of them make 140000 hex digits.
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i & 0xFF);
  WriteValue(HKEY_LOCAL_MACHINE, kTestKey, "Large Binary", REG_BINARY, bytes, view);
}

// Writes all of its registry data once for the suite, before the first test, and gives each test a
// fresh runner.
class RegistryQueries : public ::testing::Test {
 protected:
  // The HKCU, HKCR and HKU values below are written only through the default 64-bit view.
  static void SetUpTestSuite() {
    WriteView(KEY_WOW64_32KEY, "32");
    WriteView(KEY_WOW64_64KEY, "64");
    // A key that exists only in the 32-bit view, so x64 mode must report NO$KEY for it.
    WriteValue(HKEY_LOCAL_MACHINE, "Software\\VantrelQueryOnly32", "Here", REG_SZ, "32 only\0"s, KEY_WOW64_32KEY);
    // A value that exists only in the 32-bit view of a key present in both views.
    WriteValue(HKEY_LOCAL_MACHINE, kTestKey, "Only32", REG_SZ, "yes\0"s, KEY_WOW64_32KEY);
    WriteValue(HKEY_CURRENT_USER, kTestKey, "User", REG_SZ, "current user\0"s);
    WriteValue(HKEY_CLASSES_ROOT, ".vantrelquery", "", REG_SZ, "VantrelQuery.File\0"s);
    WriteValue(HKEY_USERS, ".DEFAULT\\Software\\VantrelQueryTest", "Users", REG_SZ, "default user\0"s);
  }

  // Each test gets a runner with the Windows query commands registered.
  RegistryQueries() : runner(RegisterWindowsQueryCommands) {}

  // Runs "Check Registry" into output variable R under the given mode and returns what it stored.
  // The root is text, as in "2" for the local machine.
  std::string Check(const std::string& root, const std::string& key, const std::string& name, const std::string& mode) {
    return runner.Result("Check Registry", {"R", root, key, name}, mode);
  }
  // "Read Registry" takes the same parameters; it stores empty text where Check stores a marker.
  std::string Read(const std::string& root, const std::string& key, const std::string& name, const std::string& mode) {
    return runner.Result("Read Registry", {"R", root, key, name}, mode);
  }

  QueryRunner runner;
};

TEST_F(RegistryQueries, EveryTypeInTheViewOfTheBitnessMode) {
  struct Case {
    const char* name;
    const char* win32;
    const char* x64;
  };
  // Each row gives the value name, then the expected text in Win32 mode (32-bit view), then in x64
  // mode (64-bit view).
  const Case cases[] = {
      {"View", "32", "64"},
      {"", "default 32", "default 64"},
      {"Text", "hello 32", "hello 64"},
      {"Empty", "", ""},
      {"Expand", "%SystemRoot%\\32", "%SystemRoot%\\64"},  // as stored, not expanded
      {"Number", "32", "64"},
      {"Big Number", "4294967295", "4294967295"},
      {"Bytes", "01AB", "AB01"},
      {"Lines", "first$NEWLINE$32", "first$NEWLINE$64"},
      {"Quad", "UNKNOWN$TYPE", "UNKNOWN$TYPE"},
      {"Missing", "NO$VALUE", "NO$VALUE"},
      {"Only32", "yes", "NO$VALUE"},
  };
  // Every value is read in both modes, and the name tags any failure.
  for (const auto& c : cases) {
    EXPECT_EQ(Check("2", kTestKey, c.name, "Win32"), c.win32) << c.name;
    EXPECT_EQ(Check("2", kTestKey, c.name, "x64"), c.x64) << c.name;
  }
  // The key exists only in the 32-bit view, so it is found in Win32 mode but gives NO$KEY in x64.
  EXPECT_EQ(Check("2", "Software\\VantrelQueryOnly32", "Here", "Win32"), "32 only");
  EXPECT_EQ(Check("2", "Software\\VantrelQueryOnly32", "Here", "x64"), "NO$KEY");
  EXPECT_EQ(Check("2", "Software\\VantrelQueryTest\\Missing", "View", "x64"), "NO$KEY");
  // Leading and trailing backslashes, doubled backslashes and references are cleaned.
  runner.store.Set("SUBKEY", "VantrelQueryTest\\");
  // "\\Software\\\\$SUBKEY$" becomes "Software\\VantrelQueryTest" once the reference expands and
  // the leading, doubled and trailing backslashes are dropped.
  EXPECT_EQ(Check("2", "\\Software\\\\$SUBKEY$", "View", "x64"), "64");
}

TEST_F(RegistryQueries, ReadRegistryStoresTheEmptyTextForMarkers) {
  // UNKNOWN$TYPE, NO$VALUE and NO$KEY all become "", while real values such as hex bytes and
  // multi-strings come back as Check gives them.
  EXPECT_EQ(Read("2", kTestKey, "Quad", "x64"), "");
  EXPECT_EQ(Read("2", kTestKey, "Missing", "x64"), "");
  EXPECT_EQ(Read("2", "Software\\VantrelQueryTest\\Missing", "View", "x64"), "");
  EXPECT_EQ(Read("2", kTestKey, "Bytes", "Win32"), "01AB");
  EXPECT_EQ(Read("2", kTestKey, "Lines", "x64"), "first$NEWLINE$64");
}

TEST_F(RegistryQueries, LargeValuesAreReadWhole) {
  // '3' is the first character of the tag "32", so the 32-bit view holds 100000 of them.
  EXPECT_EQ(Check("2", kTestKey, "Large", "Win32"), std::string(100000, '3'));
  const std::string hex = Check("2", kTestKey, "Large Binary", "x64");
  // Two upper-case hex digits per byte: 70000 bytes give 140000 characters.
  ASSERT_EQ(hex.size(), 140000u);
  EXPECT_EQ(hex.substr(0, 8), "00010203");
  // Byte 255 starts at hex offset 510, followed by the wrap to 00 and then 01.
  EXPECT_EQ(hex.substr(2 * 255, 6), "FF0001");
  EXPECT_EQ(hex.substr(hex.size() - 2), "6F");  // byte 69999 = 0x6F
}

TEST_F(RegistryQueries, EveryRoot) {
  // Root numbers as used here: 0 is the classes root, 1 the current user, 2 the local machine, 3
  // the users root and 4 the current hardware profile.
  EXPECT_EQ(Check("0", ".vantrelquery", "", "x64"), "VantrelQuery.File");
  EXPECT_EQ(Check("1", kTestKey, "User", "Win32"), "current user");
  EXPECT_EQ(Check("3", ".DEFAULT\\Software\\VantrelQueryTest", "Users", "x64"), "default user");
  // The current hardware profile exists on every system; a made-up key below it does not.
  EXPECT_EQ(Check("4", "Software\\VantrelQueryNothing", "X", "x64"), "NO$KEY");
  // A root number outside the known ones reports NO$KEY.
  EXPECT_EQ(Check("9", kTestKey, "View", "x64"), "NO$KEY");
  // Spaces around the root number are trimmed.
  EXPECT_EQ(Check(" 2 ", kTestKey, "View", "x64"), "64");
}

TEST_F(RegistryQueries, MachineFactsReadTheNativeViewInEitherMode) {
  const std::string inetStp = "SOFTWARE\\Microsoft\\InetStp";
  // Web server version 7.5, written only in the 64-bit view.
  WriteValue(HKEY_LOCAL_MACHINE, inetStp, "MajorVersion", REG_DWORD, Dword(7));
  WriteValue(HKEY_LOCAL_MACHINE, inetStp, "MinorVersion", REG_DWORD, Dword(5));
  WriteValue(HKEY_LOCAL_MACHINE, inetStp, "PathWWWRoot", REG_EXPAND_SZ, "%SystemDrive%\\inetpub\\wwwroot\0"s);
  WriteValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Internet Explorer", "Version", REG_SZ, "9.0.8112.16421\0"s);
  WriteValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "RegisteredOwner", REG_SZ,
             "Query Owner\0"s);
  WriteValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "RegisteredOrganization", REG_SZ,
             "Query Organization\0"s);
  WriteValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup", "BootDir", REG_SZ, "C:\\\0"s);
  WriteValue(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "AppData",
             REG_SZ, "C:\\Users\\query\\AppData\\Roaming\0"s);

  // Both modes must give the same answers, because these facts come from the native view whatever
  // the mode.
  for (const std::string mode : {"Win32", "x64"}) {
    const auto setting = [&](int number) {
      return runner.Result("Get System Settings", {"R", std::to_string(number)}, mode);
    };
    const auto folder = [&](int number) {
      return runner.Result("Get Folder Location", {"R", std::to_string(number), "FALSE"}, mode);
    };
    // These answers follow from web server version 7.5; setting 89 stays FALSE at that version.
    for (int n : {53, 54, 55, 56, 57, 58, 73, 80}) EXPECT_EQ(setting(n), "TRUE") << n << " " << mode;
    EXPECT_EQ(setting(89), "FALSE") << mode;
    // These answers follow from the version text "9.0.8112.16421"; setting 86 stays FALSE.
    for (int n : {72, 78, 85}) EXPECT_EQ(setting(n), "TRUE") << n << " " << mode;
    EXPECT_EQ(setting(86), "FALSE") << mode;
    EXPECT_EQ(setting(35), "Query Owner") << mode;
    EXPECT_EQ(setting(36), "Query Organization") << mode;
    // Folder 9 is BootDir as stored, trailing backslash included.
    EXPECT_EQ(folder(9), "C:\\") << mode;
    // Folder 26 is the user's AppData shell folder with a fixed subpath and a backslash appended.
    EXPECT_EQ(folder(26), "C:\\Users\\query\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch\\") << mode;
    // PathWWWRoot is REG_EXPAND_SZ, so folder 27 expands %SystemDrive%, compared here against this
    // process's environment.
    char drive[MAX_PATH] = {};
    ::GetEnvironmentVariableA("SystemDrive", drive, MAX_PATH);
    EXPECT_EQ(folder(27), std::string(drive) + "\\inetpub\\wwwroot\\") << mode;
  }

  // Earlier web servers list their root among the virtual roots.
  DeleteValue(HKEY_LOCAL_MACHINE, inetStp, "PathWWWRoot");
  // With PathWWWRoot gone, folder 27 falls back to the "/" virtual root and uses only the path
  // before the first comma.
  WriteValue(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots", "/",
             REG_SZ, "D:\\webroot,,201\0"s);
  // No mode is given here, so the runner's default applies.
  EXPECT_EQ(runner.Result("Get Folder Location", {"R", "27", "TRUE"}), "D:\\webroot\\");

  // Without the web server's key its versions are all false.
  DeleteValue(HKEY_LOCAL_MACHINE, inetStp, "MajorVersion");
  // With MajorVersion deleted no version can be read, so every web server setting answers FALSE.
  for (int n : {53, 58, 73, 80, 89}) EXPECT_EQ(runner.Result("Get System Settings", {"R", std::to_string(n)}), "FALSE");
}

}  // namespace
}  // namespace vantrel::script
