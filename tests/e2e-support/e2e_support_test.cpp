#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vantrel/e2e/e2e.h"

namespace vantrel::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

fs::path StandIn() { return BinFolder() / "e2e_standin_stub.exe"; }

// A setup folder whose setup.exe is the stand-in, built from the given source.
fs::path BuildStandInSetup(const ScratchFolder& scratch, std::string_view source) {
  // The second tool file only has to exist for these tests, so its bytes are arbitrary.
  WriteFileBytes(scratch / "oru.lib", "any file will do while nothing is appended to it");
  const fs::path project = WriteProject(scratch / "project", source, {{"payload/readme.txt", "read me"}});
  // Returns the path of setup.exe inside the new setup folder, as the next test checks.
  return BuildSetupFolder(project, scratch / "setup", {StandIn(), scratch / "oru.lib"});
}

// Follows the usual Windows rules: an argument is quoted when it is empty or has a space or quote,
// and backslashes are doubled only before a quote or the closing quote. For example, a\\"b (two
// backslashes, then a quote) becomes "a\\\\\"b": 2×2+1 backslashes, then the quote. A trailing
// backslash without spaces stays single.
TEST(E2eQuoting, ArgumentsSurviveTheCommandLine) {
  struct Case {
    std::string_view argument, quoted;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},
      {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
      {"C:\\no\\spaces\\", "C:\\no\\spaces\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteArgument(c.argument), c.quoted) << c.argument;
}

TEST(E2eRun, BuildsRunsAndReadsTheLog) {
  ScratchFolder scratch("run");
  // The script's command ends the stub with exit code 7.
  const fs::path setup = BuildStandInSetup(scratch, "title: E2E Title\ncommand: Terminate with Exit Code\n| 7\n");
  EXPECT_EQ(setup, scratch / "setup" / "setup.exe");
  const fs::path log = scratch / "logs" / "run log.txt";
  fs::create_directories(log.parent_path());
  // The log path contains a space, and the arguments include a space, quotes with a trailing
  // backslash, and an empty string; the log must show each one arriving unchanged.
  const std::vector<std::string> args = {"/s", "/l=" + log.string(), "NAME=two words", "tricky \"quote\" \\", ""};
  const RunResult run = RunProgram(setup, args);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 7u);
  const auto lines = ReadDiagnosticLog(log);
  ASSERT_TRUE(lines);
  EXPECT_THAT(*lines, ElementsAre("<StandIn>", "  title=E2E Title", "  arg=/s", "  arg=/l=" + log.string(),
                                  "  arg=NAME=two words", "  arg=tricky \"quote\" \\", "  arg=", "</StandIn>"));
}

// The bare stub exits with 13, and a setup folder without setup.res exits with 14, so the two
// cases can be told apart.
TEST(E2eRun, ExitCodesOfAStubWithoutPayloadAndWithoutArchive) {
  EXPECT_EQ(RunProgram(StandIn(), {"/s"}).exitCode, 13u);

  ScratchFolder scratch("no-archive");
  const fs::path setup = BuildStandInSetup(scratch, "title: x\n");
  fs::remove(scratch / "setup" / "setup.res");
  EXPECT_EQ(RunProgram(setup, {}).exitCode, 14u);
}

TEST(E2eRun, TimeLimitEndsTheRun) {
  ScratchFolder scratch("timeout");
  const fs::path setup = BuildStandInSetup(scratch, "title: x\n");
  const auto start = std::chrono::steady_clock::now();
  // The 1.5 second limit must end the run long before the 20 second bound checked below.
  const RunResult run = RunProgram(setup, {"sleep"}, {std::chrono::milliseconds(1500), {}});
  EXPECT_TRUE(run.timedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // The killed program no longer holds its file.
  EXPECT_TRUE(RemoveTree(scratch / "setup"));
}

// The project's second line names an unknown section, and the builder's message, with file and
// line, must reach the exception text. No setup folder may be left behind.
TEST(E2eRun, BuildFailuresCarryTheBuildersMessage) {
  ScratchFolder scratch("bad");
  const fs::path project = WriteProject(scratch / "project", "title: x\nfoo: 1\n");
  try {
    BuildSetupFolder(project, scratch / "setup", {StandIn(), StandIn()});
    FAIL() << "built a bad project";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), HasSubstr("project.vsc:2: unknown section 'foo'"));
  }
  EXPECT_FALSE(fs::exists(scratch / "setup"));
}

TEST(E2eLog, DecodesUtf16Lines) {
  ScratchFolder scratch("log");
  EXPECT_FALSE(ReadDiagnosticLog(scratch / "missing.log"));

  // Writes each character as two bytes, low byte first.
  auto utf16 = [](std::wstring_view text) {
    std::string bytes;
    for (wchar_t c : text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
    return bytes;
  };
  // Empty lines stay; a lone CR or LF is part of a line; a last line without CR LF still counts.
  WriteFileBytes(scratch / "a.log", utf16(L"<Vantrel>\r\n\r\n  a\rb\nc\r\n</Vantrel>"));
  EXPECT_THAT(*ReadDiagnosticLog(scratch / "a.log"), ElementsAre("<Vantrel>", "", "  a\rb\nc", "</Vantrel>"));

  // é becomes the single byte 0xE9 only under code page 1252, so the check runs only there.
  if (::GetACP() == 1252) {
    WriteFileBytes(scratch / "b.log", utf16(L"caf\u00e9\r\n"));
    EXPECT_THAT(*ReadDiagnosticLog(scratch / "b.log"), ElementsAre("caf\xe9"));
  }

  // Three bytes cannot be whole UTF-16 units, so reading must throw.
  WriteFileBytes(scratch / "odd.log", "abc");
  EXPECT_THROW(ReadDiagnosticLog(scratch / "odd.log"), std::runtime_error);
}

// Two folders of the same name get different fresh paths. Destruction also removes a read-only
// file, and Keep leaves the folder for the test to remove itself.
TEST(E2eFiles, ScratchFoldersAreFreshAndRemovedWithReadOnlyFiles) {
  fs::path kept;
  fs::path removed;
  {
    ScratchFolder a("files");
    ScratchFolder b("files");
    EXPECT_NE(a.Path(), b.Path());
    EXPECT_TRUE(fs::is_empty(a.Path()));
    EXPECT_EQ(a.Path().parent_path(), SystemTempFolder().parent_path());
    WriteFileBytes(a / "sub" / "ro.txt", "x");
    ::SetFileAttributesA((a / "sub" / "ro.txt").string().c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(ReadFileBytes(a / "sub" / "ro.txt"), "x");
    EXPECT_FALSE(ReadFileBytes(a / "none.txt"));
    removed = a.Path();
    b.Keep();
    kept = b.Path();
  }
  EXPECT_FALSE(fs::exists(removed));
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_TRUE(RemoveTree(kept));
}

TEST(E2eRegistry, ReadsBothViews) {
  const std::string key = "Software\\Vantrel E2E Helper Test";
  auto text = [](std::string_view s, DWORD type = REG_SZ) {
    // Adds the terminating zero that string registry values carry.
    RegistryValue v{type, {s.begin(), s.end()}};
    v.data.push_back(0);
    return v;
  };
  // The same name holds different data in the 64-bit and 32-bit views, so each read shows which
  // view it used.
  WriteRegistryValue(HKEY_LOCAL_MACHINE, key, "Where", text("64"), RegistryView::k64);
  WriteRegistryValue(HKEY_LOCAL_MACHINE, key, "Where", text("32"), RegistryView::k32);
  WriteRegistryValue(HKEY_LOCAL_MACHINE, key, "Path", text("%TEMP%\\x", REG_EXPAND_SZ));
  // The bytes are little-endian: {0x2A,0,0,1} reads back as 0x0100002A, and the QWORD bytes read
  // back as 0x8000000000000001.
  WriteRegistryValue(HKEY_LOCAL_MACHINE, key, "Count", RegistryValue{REG_DWORD, {0x2A, 0, 0, 1}});
  WriteRegistryValue(HKEY_LOCAL_MACHINE, key, "Big", RegistryValue{REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0x80}});
  // "a", zero, "bc", zero, zero gives the two strings "a" and "bc".
  WriteRegistryValue(HKEY_LOCAL_MACHINE, key, "List", RegistryValue{REG_MULTI_SZ, {'a', 0, 'b', 'c', 0, 0}});
  WriteRegistryValue(HKEY_LOCAL_MACHINE, key, "", text("default"));

  EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "Where", RegistryView::k64)->Text(), "64");
  EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "Where", RegistryView::k32)->Text(), "32");
  const auto path = ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "Path");
  EXPECT_EQ(path->type, static_cast<DWORD>(REG_EXPAND_SZ));
  EXPECT_EQ(path->Text(), "%TEMP%\\x");  // as stored, not expanded
  EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "Count")->Dword(), 0x0100002Au);
  EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "Big")->Qword(), 0x8000000000000001ull);
  EXPECT_THAT(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "List")->MultiText(), ElementsAre("a", "bc"));
  EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "")->Text(), "default");
  // A four-byte DWORD value yields no QWORD.
  EXPECT_FALSE(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "Count")->Qword());
  EXPECT_FALSE(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, "Missing"));
  EXPECT_FALSE(ReadRegistryValue(HKEY_LOCAL_MACHINE, key + "\\Missing", "Where"));

  // Deleting the 32-bit view leaves the 64-bit key in place.
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, key, RegistryView::k32);
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, key, RegistryView::k32));
  EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, key, RegistryView::k64));
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, key, RegistryView::k64);
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, key));
  // Deleting a key that is already gone must not fail.
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, key);  // already gone: no error
}

}  // namespace
}  // namespace vantrel::e2e
