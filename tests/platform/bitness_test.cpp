/*
 * Checks how a Bitness value, parsed from a mode name, steers what the platform layer hands out:
 * the registry view flag, the system and program files folders, the environment a child process
 * should see, and whether file system redirection is switched. The registry tests create keys
 * under HKCU and HKLM in each view and delete them at the end, so they need write access to HKLM.
 * The environment tests feed BitnessEnvironment fixed lookup functions instead of the real
 * environment, then check ApplyEnvironmentOverrides against a hand-made block.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vantrel/platform/bitness.h"
#include "vantrel/platform/unique_resource.h"

namespace vantrel::platform {
namespace {

// Lower-cases the bytes one at a time; the cast to unsigned char keeps bytes above 0x7F from
// reaching tolower as negative values, which tolower does not accept.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only the exact, case-sensitive spelling "Win32" selects the 32-bit mode; any other text,
// including "WIN32" and the empty string, falls back to X64.
TEST(Bitness, OnlyExactWin32IsTheThirtyTwoBitMode) {
  EXPECT_EQ(ParseBitness("Win32"), Bitness::Win32);
  EXPECT_EQ(ParseBitness("x64"), Bitness::X64);
  EXPECT_EQ(ParseBitness("WIN32"), Bitness::X64);
  EXPECT_EQ(ParseBitness(""), Bitness::X64);
}

// The tests run as a 64-bit program on 64-bit Windows (Wine 64-bit).
TEST(Bitness, Win32ModeSeesTheThirtyTwoBitSide) {
  // Every later check assumes a 64-bit Windows, where the two registry views and the SysWOW64
  // folder exist; on a 32-bit system the test stops here.
  ASSERT_TRUE(IsWindows64Bit());
  // Each mode maps to an explicit WOW64 access flag rather than zero, so callers OR it into their
  // access mask and reach the same view whatever the bitness of the running process.
  EXPECT_EQ(RegistryView(Bitness::Win32), static_cast<REGSAM>(KEY_WOW64_32KEY));
  EXPECT_EQ(RegistryView(Bitness::X64), static_cast<REGSAM>(KEY_WOW64_64KEY));

  // Paths are lower-cased because the folder may be reported as System32 or system32; the search
  // includes a backslash on both sides, so the returned folder is expected to end in a separator.
  const std::string sys32 = Lower(SystemFolder(Bitness::X64));
  const std::string sysWow = Lower(SystemFolder(Bitness::Win32));
  EXPECT_NE(sys32.find("\\system32\\"), std::string::npos) << sys32;
  EXPECT_NE(sysWow.find("\\syswow64\\"), std::string::npos) << sysWow;

  const std::string pf = ProgramFilesFolder(Bitness::X64);
  const std::string pf86 = ProgramFilesFolder(Bitness::Win32);
  // The Program Files path ends in a backslash, so callers can append a file name directly.
  EXPECT_EQ(pf.back(), '\\');
  EXPECT_NE(pf, pf86);
  EXPECT_NE(pf86.find("(x86)"), std::string::npos) << pf86;
  // Common Files follows the same split: only the Win32 mode's path contains "(x86)".
  EXPECT_NE(CommonProgramFilesFolder(Bitness::Win32).find("(x86)"), std::string::npos);
  EXPECT_EQ(CommonProgramFilesFolder(Bitness::X64).find("(x86)"), std::string::npos);
}

TEST(Bitness, RegistryViewsAreDistinct) {
  const char* key = "Software\\VantrelTest\\BitnessView";
  // The key is created once through each view under HKCU; this only shows that both view flags are
  // accepted there, since HKCU\Software is shared between views.
  for (Bitness b : {Bitness::Win32, Bitness::X64}) {
    UniqueHkey h;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE | RegistryView(b), nullptr, h.put(),
                                nullptr),
              ERROR_SUCCESS);
  }
  // HKCU\Software is shared between views on Windows 7 and later; HKLM\Software is not.
  UniqueHkey k32;
  // Under HKLM the value is written through the 32-bit view only, so it lands on the 32-bit side
  // and should be invisible to the 64-bit view.
  ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS | RegistryView(Bitness::Win32),
                              nullptr, k32.put(), nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  ASSERT_EQ(::RegSetValueExA(k32.get(), "OnlyIn32", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
            ERROR_SUCCESS);
  // Opens the key through the given view and reports whether the value exists; a key that cannot
  // be opened in that view counts as not finding the value, which is what the 64-bit read expects
  // when the key was only made on the 32-bit side.
  auto readIn = [&](Bitness view) {
    DWORD value = 0, size = sizeof value;
    UniqueHkey k;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | RegistryView(view), k.put()) != ERROR_SUCCESS) {
      return false;
    }
    return ::RegQueryValueExA(k.get(), "OnlyIn32", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
           ERROR_SUCCESS;
  };
  EXPECT_TRUE(readIn(Bitness::Win32));
  EXPECT_FALSE(readIn(Bitness::X64));
  ::RegDeleteKeyExA(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY, 0);
  ::RegDeleteKeyExA(HKEY_CURRENT_USER, key, KEY_WOW64_32KEY, 0);
  ::RegDeleteKeyExA(HKEY_CURRENT_USER, key, KEY_WOW64_64KEY, 0);
}

// What each kind of process finds in its environment on 64-bit Windows.
std::optional<std::string> SixtyFourBitProcessVariable(const char* name) {
  // A fixed sample of what a 64-bit process sees on a 64-bit ARM machine: ProgramFiles points at
  // the native folder and PROCESSOR_ARCHITEW6432 is absent. A name outside the table yields
  // nullopt, as an unset variable would.
  const std::map<std::string, std::string> variables = {
      {"ProgramFiles", "C:\\Program Files"},
      {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
      {"CommonProgramFiles", "C:\\Program Files\\Common Files"},
      {"CommonProgramFiles(x86)", "C:\\Program Files (x86)\\Common Files"},
      {"ProgramW6432", "C:\\Program Files"},
      {"CommonProgramW6432", "C:\\Program Files\\Common Files"},
      {"PROCESSOR_ARCHITECTURE", "ARM64"}};
  const auto it = variables.find(name);
  return it == variables.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// The 32-bit process's view of the same machine: ProgramFiles and CommonProgramFiles are
// redirected to the (x86) folders, PROCESSOR_ARCHITECTURE reports x86, and PROCESSOR_ARCHITEW6432
// carries the native architecture.
std::optional<std::string> ThirtyTwoBitProcessVariable(const char* name) {
  const std::map<std::string, std::string> variables = {
      {"ProgramFiles", "C:\\Program Files (x86)"},
      {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
      {"CommonProgramFiles", "C:\\Program Files (x86)\\Common Files"},
      {"CommonProgramFiles(x86)", "C:\\Program Files (x86)\\Common Files"},
      {"ProgramW6432", "C:\\Program Files"},
      {"CommonProgramW6432", "C:\\Program Files\\Common Files"},
      {"PROCESSOR_ARCHITECTURE", "x86"},
      {"PROCESSOR_ARCHITEW6432", "ARM64"}};
  const auto it = variables.find(name);
  return it == variables.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// Turns the override list into a name-keyed map so comparisons ignore order; a later duplicate
// name would overwrite an earlier one.
std::map<std::string, std::optional<std::string>> AsMap(const std::vector<EnvironmentOverride>& overrides) {
  std::map<std::string, std::optional<std::string>> map;
  for (const auto& o : overrides) map[o.name] = o.value;
  return map;
}

// BitnessEnvironment takes the wanted mode, whether the engine is 64-bit, whether Windows is
// 64-bit, and a lookup. It returns only the variables to change, so a mode that matches the
// engine's own kind gives an empty list.
TEST(BitnessEnvironment, EachModeSeesTheVariablesOfItsOwnKindOfProgram) {
  using Map = std::map<std::string, std::optional<std::string>>;
  // For a 64-bit engine asked for Win32, ProgramFiles and CommonProgramFiles take the (x86)
  // values, PROCESSOR_ARCHITECTURE becomes x86, and the engine's own ARM64 moves to
  // PROCESSOR_ARCHITEW6432.
  const Map thirtyTwoBitView = {{"ProgramFiles", "C:\\Program Files (x86)"},
                                {"CommonProgramFiles", "C:\\Program Files (x86)\\Common Files"},
                                {"PROCESSOR_ARCHITECTURE", "x86"},
                                {"PROCESSOR_ARCHITEW6432", "ARM64"}};
  // Going from a 32-bit engine to the 64-bit view takes the native folders from ProgramW6432 and
  // CommonProgramW6432. It moves PROCESSOR_ARCHITEW6432's ARM64 into PROCESSOR_ARCHITECTURE and
  // removes PROCESSOR_ARCHITEW6432, which the nullopt value marks.
  const Map sixtyFourBitView = {{"ProgramFiles", "C:\\Program Files"},
                                {"CommonProgramFiles", "C:\\Program Files\\Common Files"},
                                {"PROCESSOR_ARCHITECTURE", "ARM64"},
                                {"PROCESSOR_ARCHITEW6432", std::nullopt}};
  // The 64-bit engine.
  EXPECT_EQ(AsMap(BitnessEnvironment(Bitness::Win32, true, true, SixtyFourBitProcessVariable)), thirtyTwoBitView);
  EXPECT_TRUE(BitnessEnvironment(Bitness::X64, true, true, SixtyFourBitProcessVariable).empty());
  // The 32-bit engine on 64-bit Windows.
  EXPECT_TRUE(BitnessEnvironment(Bitness::Win32, false, true, ThirtyTwoBitProcessVariable).empty());
  EXPECT_EQ(AsMap(BitnessEnvironment(Bitness::X64, false, true, ThirtyTwoBitProcessVariable)), sixtyFourBitView);
  // 32-bit Windows has one kind of program.
  for (Bitness b : {Bitness::Win32, Bitness::X64}) {
    // With a 32-bit Windows nothing is changed for either mode, X64 included.
    EXPECT_TRUE(BitnessEnvironment(b, false, false, ThirtyTwoBitProcessVariable).empty());
  }
  // A folder the environment does not name is left as it is.
  const auto sparse = [](const char* name) -> std::optional<std::string> {
    // This lookup knows only PROCESSOR_ARCHITECTURE, so no folder variables appear in the result.
    // The architecture pair is still rewritten: x86 for the process, with the original AMD64 kept
    // in PROCESSOR_ARCHITEW6432.
    return std::string(name) == "PROCESSOR_ARCHITECTURE" ? std::optional<std::string>("AMD64") : std::nullopt;
  };
  EXPECT_EQ(AsMap(BitnessEnvironment(Bitness::Win32, true, true, sparse)),
            (Map{{"PROCESSOR_ARCHITECTURE", "x86"}, {"PROCESSOR_ARCHITEW6432", "AMD64"}}));
}

// The block is in case-insensitive name order, and the result keeps that order. An override
// replaces a matching entry in place under the block's spelling (PROGRAMFILES stays upper case),
// and a new name is inserted at its sorted position. A nullopt value removes a case-insensitive
// match (gone=1) and does nothing for ABSENT.
TEST(BitnessEnvironment, OverridesKeepTheBlocksSpellingAndOrder) {
  const std::vector<EnvironmentOverride> overrides = {{"ProgramFiles", "P86"},
                                                      {"PROCESSOR_ARCHITEW6432", "AMD64"},
                                                      {"PROCESSOR_ARCHITECTURE", "x86"},
                                                      {"GONE", std::nullopt},
                                                      {"ABSENT", std::nullopt}};
  const std::vector<std::string> block = {"=C:=C:\\x",          "ALLUSERSPROFILE=C:\\ProgramData",
                                          "gone=1",              "PROCESSOR_ARCHITECTURE=AMD64",
                                          "PROCESSOR_LEVEL=6",   "PROGRAMFILES=C:\\Program Files",
                                          "windir=C:\\windows"};
  EXPECT_EQ(ApplyEnvironmentOverrides(block, overrides),
            (std::vector<std::string>{"=C:=C:\\x", "ALLUSERSPROFILE=C:\\ProgramData", "PROCESSOR_ARCHITECTURE=x86",
                                      "PROCESSOR_ARCHITEW6432=AMD64", "PROCESSOR_LEVEL=6", "PROGRAMFILES=P86",
                                      "windir=C:\\windows"}));
  // A new variable past every name goes last; an empty block takes it too.
  EXPECT_EQ(ApplyEnvironmentOverrides({"A=1"}, {{"Z", "2"}}), (std::vector<std::string>{"A=1", "Z=2"}));
  // An empty block has nothing to compare against, so the new name becomes its only entry.
  EXPECT_EQ(ApplyEnvironmentOverrides({}, {{"Z", "2"}}), (std::vector<std::string>{"Z=2"}));

  // Lookup by name ignores case, so "programfiles" finds the ProgramFiles override;
  // ProgramFiles(x86) is a different name and gives nullptr, not a prefix match.
  ASSERT_NE(FindEnvironmentOverride(overrides, "programfiles"), nullptr);
  EXPECT_EQ(FindEnvironmentOverride(overrides, "programfiles")->value, "P86");
  EXPECT_EQ(FindEnvironmentOverride(overrides, "ProgramFiles(x86)"), nullptr);
}

// Asked for X64 in a 64-bit process, the scope has nothing to switch and reports Active() as
// false.
TEST(Bitness, RedirectionScopeIsInertInASixtyFourBitProcess) {
  FileSystemRedirectionScope scope(Bitness::X64);
  EXPECT_FALSE(scope.Active());
}

}  // namespace
}  // namespace vantrel::platform
