// setup.exe end to end: setups built with the setup builder, run as their own processes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>

#include "good_run_log.h"
#include "launcher_test_support.h"
#include "vantrel/e2e/e2e.h"
#include "vantrel/launcher/log_file.h"
#include "vantrel/script/ascii.h"

namespace vantrel::launcher {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsSupersetOf;
using testing::kGoodRunLog;
using testing::LogUpTo;

// The launcher's own lines of a log: what the script engine writes inside the RunScript block is
// its own business.
std::vector<std::string> LauncherLines(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  bool inside = false;
  for (const auto& line : log) {
    if (line == "  </RunScript>") inside = false;
    if (!inside) out.push_back(line);
    if (line == "  <RunScript>") inside = true;
  }
  return out;
}

constexpr char kProject[] =
    "title: End To End\n"
    "command: Display Dialog\n| welcome\n"
    "command: Set Variable\n| X\n| 1\n"
    "command: Display Dialog\ndisabled\n| never\n"
    "command: Display Dialog\n| pages\\finish\n";

const std::map<std::string, std::string> kProjectFiles = {{"payload/welcome.dfm", testing::PageDefinition("Welcome")},
                                                           {"payload/pages/finish.dfm", testing::PageDefinition("Finish")},
                                                           {"payload/pages/deep/tool.dll", "t"}};

// The support folders ("oruN") that exist in the system temporary folder.
std::set<std::string> SupportFolders() {
  std::set<std::string> out;
  for (const auto& entry : fs::directory_iterator(e2e::SystemTempFolder())) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && script::IStartsWith(name, "oru") && name.size() > 3 &&
        name.find_first_not_of("0123456789", 3) == std::string::npos) {
      out.insert(name);
    }
  }
  return out;
}

void RemoveNewSupportFolders(const std::set<std::string>& before) {
  for (const auto& name : SupportFolders()) {
    if (!before.count(name)) e2e::RemoveTree(e2e::SystemTempFolder() / name);
  }
}

// Import table of a PE file: the names of the libraries it imports at load time.
std::vector<std::string> ImportedLibraries(const std::string& bytes) {
  auto u16 = [&](std::size_t at) { std::uint16_t v; std::memcpy(&v, bytes.data() + at, 2); return v; };
  auto u32 = [&](std::size_t at) { std::uint32_t v; std::memcpy(&v, bytes.data() + at, 4); return v; };
  const std::size_t pe = u32(0x3C);
  const std::size_t sections = u16(pe + 6);
  const std::size_t optional = pe + 24;
  const bool pe32plus = u16(optional) == 0x20B;
  const std::size_t directories = optional + (pe32plus ? 112 : 96);
  const std::uint32_t importRva = u32(directories + 8);
  const std::size_t table = optional + u16(pe + 20);
  auto offsetOf = [&](std::uint32_t rva) -> std::size_t {
    for (std::size_t i = 0; i < sections; ++i) {
      const std::size_t s = table + i * 40;
      const std::uint32_t va = u32(s + 12), size = std::max(u32(s + 8), u32(s + 16)), raw = u32(s + 20);
      if (rva >= va && rva < va + size) return raw + (rva - va);
    }
    throw std::runtime_error("rva outside the sections");
  };
  std::vector<std::string> names;
  for (std::size_t d = offsetOf(importRva);; d += 20) {
    const std::uint32_t nameRva = u32(d + 12);
    if (nameRva == 0) break;
    names.push_back(script::AsciiToLower(bytes.c_str() + offsetOf(nameRva)));
  }
  return names;
}

// Only Windows' known system libraries (always taken from the system folder) and oru.lib may be
// imported at load time: anything else would be looked up beside setup.exe first.
TEST(SetupExe, ImportsOnlyKnownSystemLibrariesAndTheArchiveLibrary) {
  const std::set<std::string> allowed = {"kernel32.dll", "user32.dll", "gdi32.dll",   "advapi32.dll",
                                         "shell32.dll",  "ole32.dll",  "oleaut32.dll", "msvcrt.dll",
                                         "shlwapi.dll",  "comdlg32.dll", "oru.lib"};
  const auto imports = ImportedLibraries(*e2e::ReadFileBytes(e2e::BinFolder() / "setup.exe"));
  EXPECT_THAT(imports, ::testing::Contains("oru.lib"));
  for (const auto& name : imports) EXPECT_TRUE(allowed.count(name)) << name << " is imported at load time";
}

struct Failure {
  const char* name;
  void (*arrange)(const fs::path& setupFolder);
  DWORD exitCode;
  const char* lastLogLine;
  // An early stop's reason, on one line under the last tag: what stopped and part of why; nullptr
  // for a run that did not stop.
  const char* what;
  const char* why;
};

const Failure kFailures[] = {
    {"good_run", [](const fs::path&) {}, 0, "</Vantrel>", nullptr, nullptr},
    {"no_payload",
     [](const fs::path& f) { fs::copy_file(e2e::BinFolder() / "setup.exe", f / "setup.exe", fs::copy_options::overwrite_existing); },
     13, "    <StubSize>", "script payload", "nothing follows the executable image in "},
    {"archive_missing", [](const fs::path& f) { fs::remove(f / "setup.res"); }, 14, "    <ExtractArchive>",
     "payload archive", "\\setup.res does not exist"},
    // The archive unpacks, but a page definition in it is not one: the setup cannot show its pages.
    {"definition_unreadable",
     [](const fs::path& f) {
       testing::WriteArchive((f / "setup.res").string(), {{"welcome.dfm", "not a definition"},
                                                          {"pages/finish.dfm", testing::PageDefinition("Finish")}});
     },
     15, "    <Dialogs>", "dialog definition", "\\welcome.dfm: Invalid stream format"},
    {"archive_damaged", [](const fs::path& f) { e2e::WriteFileBytes(f / "setup.res", "damaged"); }, 15,
     "    <ExtractArchive>", "payload archive", "\\setup.res into "},
};

class SilentRun : public ::testing::TestWithParam<Failure> {};

// Silent runs show nothing: each ends by itself with its code, and its log shows where it stopped.
// The good run removes its support folder; the early stops leave theirs.
TEST_P(SilentRun, EndsWithItsCodeAndLogWithoutAnyWindow) {
  const Failure& c = GetParam();
  e2e::ScratchFolder scratch("silent");
  const fs::path setup = e2e::BuildSetupFolder(e2e::WriteProject(scratch / "project", kProject, kProjectFiles),
                                               scratch / "setup");
  c.arrange(setup.parent_path());
  const fs::path log = scratch / "Run.LOG";
  const auto before = SupportFolders();

  e2e::RunOptions options;
  options.timeLimit = std::chrono::seconds(60);
  const e2e::RunResult run = e2e::RunProgram(setup, {"/S", "/l=" + log.string()}, options);

  EXPECT_FALSE(run.timedOut) << "a silent run must not wait for anybody";
  EXPECT_EQ(run.exitCode, c.exitCode);
  std::vector<std::string> lines = LauncherLines(e2e::ReadDiagnosticLog(log).value_or(std::vector<std::string>{}));
  if (c.what != nullptr) {
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines.back(), ::testing::AllOf(::testing::StartsWith("      " + std::string(c.what) + ": "),
                                               ::testing::HasSubstr(c.why)));
    lines.pop_back();
  }
  EXPECT_EQ(lines, LogUpTo(c.lastLogLine));
  const auto after = SupportFolders();
  EXPECT_EQ(after.size(), before.size() + (c.exitCode == 0 ? 0 : 1));
  RemoveNewSupportFolders(before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentRun, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// The script moves the log to another file (LOGGED), writes there (a plug-in command whose library
// is missing says so in the log) and moves it back. Only the process's first write truncates: the
// /l= file keeps the launcher's lines, and the other file keeps what it held before the run.
TEST(DiagnosticLog, ScriptSwitchingTheLogAwayAndBackKeepsEveryFileAppended) {
  e2e::ScratchFolder scratch("log-switch");
  const fs::path log = scratch / "run.log";
  const fs::path other = scratch / "other.log";
  const fs::path setup = e2e::BuildSetupFolder(
      e2e::WriteProject(scratch / "project",
                        "title: Log Switch\n"
                        "plugin-names:\n| Missing Plug-In\n"
                        "command: Set Variable\n| MAINLOG\n| $LOGGED$\n"
                        "command: Set Variable\n| LOGGED\n| " + other.string() + "\n"
                        "command: Missing Plug-In\n| anything\n| missing.dll\n"
                        "command: Set Variable\n| LOGGED\n| $MAINLOG$\n"
                        // LOGGED is read back before a command: one more makes the switch.
                        "command: Comment\n| back in the first file\n",
                        {{"payload/readme.txt", "r"}}),
      scratch / "setup");
  e2e::WriteFileBytes(other, EncodeLogLine("an earlier run's line"));

  const e2e::RunResult run = e2e::RunProgram(setup, {"/s", "/l=" + log.string()});

  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0u);
  std::vector<std::string> expected = LogUpTo("  <RunScript>");
  expected.insert(expected.end(), {"    <Variables>", "    </Variables>", "    <CompileScript>", "    </CompileScript>",
                                   "    <BootStrap>", "    </BootStrap>", "    <zeph>", "    </zeph>",
                                   "    <ExitScript>", "    </ExitScript>"});
  expected.insert(expected.end(), std::find(kGoodRunLog.begin(), kGoodRunLog.end(), "  </RunScript>"),
                  kGoodRunLog.end());
  EXPECT_EQ(e2e::ReadDiagnosticLog(log).value_or(std::vector<std::string>{}), expected);
  EXPECT_THAT(e2e::ReadDiagnosticLog(other).value_or(std::vector<std::string>{}),
              ElementsAre("an earlier run's line", "      plug-in library not found for Missing Plug-In"));
}

// On Windows 7 and later the launcher marks its executable name as a host application.
TEST(CompatibilityHints, LauncherIsMarkedAsAHostApplication) {
  e2e::ScratchFolder scratch("hints");
  e2e::BuildInputs inputs;
  inputs.baseName = "HintProbe";
  const fs::path setup = e2e::BuildSetupFolder(e2e::WriteProject(scratch / "project", kProject, kProjectFiles),
                                               scratch / "setup", inputs);
  const std::string key = "Applications\\HintProbe.exe";
  e2e::DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
  ASSERT_EQ(e2e::RunProgram(setup, {"/s"}).exitCode, 0u);
  const auto value = e2e::ReadRegistryValue(HKEY_CLASSES_ROOT, key, "IsHostApp");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(value->Text(), "");
  e2e::DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
}

// The hand-over seen from a stub whose script engine writes it down.
class HandOver : public ::testing::Test {
 protected:
  e2e::ScratchFolder scratch{"handover"};
  fs::path setup;

  void SetUp() override {
    auto files = kProjectFiles;
    files["product.msi"] = "package";
    files["product.msp"] = "patch";
    e2e::BuildInputs inputs;
    inputs.stub = e2e::BinFolder() / "launcher_probe_stub.exe";
    setup = e2e::BuildSetupFolder(e2e::WriteProject(scratch / "project", kProject, files), scratch / "setup", inputs);
  }

  std::map<std::string, std::vector<std::string>> HandOverFile() {
    std::map<std::string, std::vector<std::string>> out;
    std::istringstream in(e2e::ReadFileBytes(setup.parent_path() / "handover.txt").value_or(""));
    for (std::string line; std::getline(in, line);) {
      const auto equals = line.find('=');
      out[line.substr(0, equals)].push_back(line.substr(equals + 1));
    }
    return out;
  }
};

TEST_F(HandOver, OverridesPathsAndPackageCopiesReachTheScriptEngine) {
  ASSERT_TRUE(fs::exists(setup.parent_path() / "setup.msi"));
  fs::permissions(setup.parent_path() / "setup.msi", fs::perms::owner_write, fs::perm_options::remove);
  // Two support folders of other runs take the lowest free numbers: this run takes the next one and
  // leaves them alone.
  const auto before = SupportFolders();
  auto taken = before;
  auto lowestFree = [&taken] {
    int n = 1;
    while (taken.count("oru" + std::to_string(n))) ++n;
    return n;
  };
  const fs::path theirs1 = e2e::SystemTempFolder() / ("oru" + std::to_string(lowestFree()));
  e2e::WriteFileBytes(theirs1 / "theirs.txt", "1");
  taken.insert(theirs1.filename().string());
  const fs::path theirs2 = e2e::SystemTempFolder() / ("oru" + std::to_string(lowestFree()));
  fs::create_directories(theirs2);
  taken.insert(theirs2.filename().string());
  const std::string ours = "oru" + std::to_string(lowestFree());

  const e2e::RunResult run =
      e2e::RunProgram(setup, {"/s", "TARGETDIR=D:\\App", "a=b=c", "/x=y", "PROBE_EXIT=42", "TargetDir=C:\\Two Words"});

  EXPECT_EQ(run.exitCode, 42u) << "the script's exit code is the process exit code";
  auto handed = HandOverFile();
  const std::string support = (e2e::SystemTempFolder() / ours).string() + "\\";
  EXPECT_THAT(handed["support"], ElementsAre(support));
  EXPECT_THAT(handed["msi"], ElementsAre(support + "setup.msi"));
  EXPECT_THAT(handed["msi-attributes"], ElementsAre(::testing::AnyOf("80", "20"))) << "normal, not read-only";
  EXPECT_THAT(handed["silent"], ElementsAre("1"));
  EXPECT_THAT(handed["override"], ElementsAre("TARGETDIR=D:\\App", "A=b=c", "PROBE_EXIT=42", "TARGETDIR=C:\\Two Words"));
  EXPECT_THAT(handed["tail"], ElementsAre("/s TARGETDIR=D:\\App a=b=c /x=y PROBE_EXIT=42 \"TargetDir=C:\\Two Words\""));
  EXPECT_THAT(handed["preload"], ElementsAre("0 " + support + "welcome.dfm", "3 " + support + "pages\\finish.dfm"));
  EXPECT_THAT(handed["file"], ElementsAre("pages\\deep\\tool.dll", "pages\\finish.dfm", "setup.msi", "setup.msp",
                                          "welcome.dfm"));

  const auto after = SupportFolders();
  EXPECT_FALSE(after.count(ours)) << "the run removed its support folder";
  EXPECT_TRUE(fs::exists(theirs1 / "theirs.txt"));
  EXPECT_TRUE(fs::exists(theirs2));
  e2e::RemoveTree(theirs1);
  e2e::RemoveTree(theirs2);
}

// How the script engine ended the run decides how the process ends.
TEST_F(HandOver, EndingsOfTheScriptEngineReachTheExitCode) {
  const fs::path log = scratch / "log.txt";
  const auto before = SupportFolders();

  // A rejected script ends the process at once: no clean-up, the log stops at the hand-over.
  e2e::RunResult run = e2e::RunProgram(setup, {"/s", "/l=" + log.string(), "PROBE_EXIT=314", "PROBE_ENDING=at-once"});
  EXPECT_EQ(run.exitCode, 314u);
  EXPECT_EQ(e2e::ReadDiagnosticLog(log).value_or(std::vector<std::string>{}), LogUpTo("  <RunScript>"));
  EXPECT_EQ(SupportFolders().size(), before.size() + 1);
  RemoveNewSupportFolders(before);

  // Another instance running: the run is finished and cleaned up, and the process ends with 0.
  run = e2e::RunProgram(setup, {"/s", "/l=" + log.string(), "PROBE_EXIT=5", "PROBE_ENDING=another-instance"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(e2e::ReadDiagnosticLog(log).value_or(std::vector<std::string>{}), kGoodRunLog);
  EXPECT_EQ(SupportFolders(), before);
}

}  // namespace
}  // namespace vantrel::launcher
