// The launcher sequence run in this process against a recording script engine: the hand-over, the
// log, the support folder and the early stops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "good_run_log.h"
#include "launcher_test_support.h"
#include "vantrel/launcher/message_table.h"
#include "vantrel/launcher/setup_init.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/script/ascii.h"

namespace vantrel::launcher {
namespace {

namespace fs = std::filesystem;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::kGoodRunLog;
using testing::LogUpTo;
using testing::MakeLauncher;
using testing::MakeScript;
using testing::RecordingEngine;
using testing::WriteArchive;

class LauncherSequence : public ::testing::Test {
 protected:
  // Declared first on purpose: members are initialised in declaration order, so scratch exists
  // before the three path strings built from it.
  e2e::ScratchFolder scratch{"seq"};
  // The launcher folder's name holds a space, and both folder strings end in a backslash, which is
  // the form the run environment's folder fields are compared against.
  std::string launcherFolder = (scratch / "launch me").string() + "\\";
  std::string tempFolder = (scratch / "temp").string() + "\\";
  std::string logPath = (scratch / "log.txt").string();

  // A run can load translated messages into process-wide state (see the message-file test), so
  // that state is reset both before and after each test.
  void SetUp() override { ResetProcessMessages(); }
  void TearDown() override { ResetProcessMessages(); }

  // Builds setup.exe with four commands, where the third is disabled, plus setup.res with two
  // dialog definitions (one in a subfolder), a nested plugin and a plain file. The good run
  // expects preloads for command indexes 0 and 3 only.
  std::string MakeGoodSetup() {
    const auto script = MakeScript({{"Display Dialog", {"welcome"}},
                                    {"Set Variable", {"X", "1"}},
                                    {"Display Dialog", {"skipped"}, true},
                                    {"Display Dialog", {"sub\\finish"}}});
    const std::string exe = MakeLauncher(launcherFolder, script);
    WriteArchive(launcherFolder + "setup.res",
                 {{"welcome.dfm", "w"}, {"sub/finish.dfm", "f"}, {"sub/deeper/plugin.dll", "p"}, {"readme.txt", "r"}});
    return exe;
  }

  // tempFolder is read when Run is called, so a test may reassign it first. The raw command line
  // quotes the exe path and appends the arguments after a space, and the instance is this test
  // process's module handle.
  LauncherOutcome Run(const std::string& exe, const std::string& arguments, ScriptEngine& engine) {
    LauncherEnvironment environment;
    environment.exePath = exe;
    environment.rawCommandLine = "\"" + exe + "\" " + arguments;
    environment.tempFolder = tempFolder;
    environment.instance = ::GetModuleHandleA(nullptr);
    return RunLauncher(environment, engine);
  }

  // An unreadable log becomes the single line "<no log>", so a comparison fails with a visible
  // value rather than an empty list.
  std::vector<std::string> Log() { return e2e::ReadDiagnosticLog(logPath).value_or(std::vector<std::string>{"<no log>"}); }
  // Merges every regular file under temp (recursively) with temp's top-level folders marked by a
  // trailing backslash, then sorts them. For example, oru1 holding theirs.txt yields "oru1\" and
  // "oru1\theirs.txt". An empty result means temp holds nothing.
  std::vector<std::string> SupportFolders() {
    std::vector<std::string> out;
    for (const auto& name : testing::ListFiles(tempFolder)) out.push_back(name);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tempFolder, ec)) {
      if (entry.is_directory()) out.push_back(entry.path().filename().string() + "\\");
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(LauncherSequence, GoodRunHandsOverEverythingAndCleansUp) {
  const std::string exe = MakeGoodSetup();
  // A read-only setup.msi and a setup.msp placed beside the launcher are both expected in the
  // support folder at hand-over.
  e2e::WriteFileBytes(launcherFolder + "setup.msi", "package");
  ASSERT_TRUE(::SetFileAttributesA((launcherFolder + "setup.msi").c_str(), FILE_ATTRIBUTE_READONLY));
  e2e::WriteFileBytes(launcherFolder + "setup.msp", "patch");
  RecordingEngine engine;
  // The engine's exit code is expected to pass straight through as the launcher's outcome.
  engine.result.exitCode = 7;

  // The arguments mix a silent switch, a quoted log switch, a repeated TARGETDIR in two spellings,
  // a value that itself contains '=' and a dash-prefixed pair.
  const LauncherOutcome outcome =
      Run(exe, "/s \"/l=" + logPath + "\" TARGETDIR=D:\\App a=b=c -x=y TargetDir=\"C:\\Program Files\\Two\"", engine);

  EXPECT_EQ(outcome.exitCode, 7);
  EXPECT_FALSE(outcome.terminateAtOnce);
  EXPECT_EQ(Log(), kGoodRunLog);
  // The order checked is one dialog initialisation, one preload per dialog command, the script
  // run, and then AfterScript.
  EXPECT_THAT(engine.calls, ElementsAre("InitialiseDialogs", "PreloadDialog", "PreloadDialog", "RunScript", "AfterScript"));

  // The temp folder starts empty, so the first free support number is 1.
  const std::string support = tempFolder + "oru1\\";
  // The preload index is the command's position in the script, so the Set Variable command (1) and
  // the disabled dialog (2) get no preload.
  EXPECT_THAT(engine.preloads, ElementsAre(std::pair<std::size_t, std::string>{0, support + "welcome.dfm"},
                                           std::pair<std::size_t, std::string>{3, support + "sub\\finish.dfm"}));
  ASSERT_TRUE(engine.environment);
  const script::RunEnvironment& env = *engine.environment;
  EXPECT_EQ(env.supportFolder, support);
  EXPECT_EQ(env.tempFolder, tempFolder);
  EXPECT_EQ(env.launcherFolder, launcherFolder);
  EXPECT_EQ(env.launcherFile, exe);
  EXPECT_EQ(env.baseName, "setup");
  EXPECT_EQ(env.dataFolder, launcherFolder + "data\\");
  EXPECT_EQ(env.msiFile, support + "setup.msi");
  EXPECT_TRUE(env.silent);
  // The log path is handed over lower-cased, while the log itself is still written at logPath.
  EXPECT_EQ(env.logFile, script::AsciiToLower(logPath));
  // Names are upper-cased, and each value is split at the first '=', so "a=b=c" gives A = "b=c".
  // The quotes around a value are dropped, both TARGETDIR entries stay in command-line order, and
  // "-x=y" yields no override.
  EXPECT_EQ(env.overrides, (std::vector<script::CommandLineOverride>{
                               {"TARGETDIR", "D:\\App"}, {"A", "b=c"}, {"TARGETDIR", "C:\\Program Files\\Two"}}));
  // The command tail is the argument text after the executable, unchanged.
  EXPECT_EQ(env.commandTail,
            "/s \"/l=" + logPath + "\" TARGETDIR=D:\\App a=b=c -x=y TargetDir=\"C:\\Program Files\\Two\"");

  // At hand-over the payload was unpacked with its folders, and the package files were copied.
  EXPECT_THAT(engine.supportFilesAtRun, ElementsAre("readme.txt", "setup.msi", "setup.msp", "sub\\deeper\\plugin.dll",
                                                    "sub\\finish.dfm", "welcome.dfm"));
  EXPECT_EQ(engine.msiAttributesAtRun & FILE_ATTRIBUTE_READONLY, 0u) << "the package copy has normal attributes";

  // Afterwards nothing is left in the temporary folder: no support folder, no staged files.
  EXPECT_THAT(SupportFolders(), ElementsAre());
}

// The base name "Product Setup" contains a space. The archive also holds a Product Setup.msi, but
// the copy beside the launcher is expected to overwrite it.
TEST_F(LauncherSequence, PackageCopiesReplaceArchiveFilesAndMissingOnesAreNoError) {
  const auto script = MakeScript({});
  const std::string exe = MakeLauncher(launcherFolder, script, "Product Setup");
  WriteArchive(launcherFolder + "Product Setup.res", {{"Product Setup.msi", "old from archive"}});
  e2e::WriteFileBytes(launcherFolder + "Product Setup.msi", "fresh package");
  std::string copied;
  RecordingEngine engine;
  // The package is read during RunScript because the support folder is gone once the run ends.
  engine.inspect = [&](const std::string& call, const ScriptRunInputs& inputs) {
    if (call == "RunScript") copied = e2e::ReadFileBytes(inputs.environment.msiFile).value_or("<missing>");
  };
  EXPECT_EQ(Run(exe, "/s", engine).exitCode, 0);
  EXPECT_EQ(copied, "fresh package");
  EXPECT_THAT(engine.supportFilesAtRun, ElementsAre("Product Setup.msi"));  // no .msp: none beside
}

// Numbers 1 and 2 are taken by folders, one of which holds another file, so number 3 is expected.
TEST_F(LauncherSequence, SupportFolderTakesTheNextFreeNumberAndLeavesOthersAlone) {
  const std::string exe = MakeGoodSetup();
  ::CreateDirectoryA(tempFolder.c_str(), nullptr);
  ::CreateDirectoryA((tempFolder + "oru1").c_str(), nullptr);
  e2e::WriteFileBytes(tempFolder + "oru1\\theirs.txt", "someone else's");
  ::CreateDirectoryA((tempFolder + "oru2").c_str(), nullptr);
  e2e::WriteFileBytes(tempFolder + "oru4", "a file named like a support folder");
  RecordingEngine engine;
  ASSERT_EQ(Run(exe, "/s", engine).exitCode, 0);
  ASSERT_TRUE(engine.environment);
  EXPECT_EQ(engine.environment->supportFolder, tempFolder + "oru3\\");
  // After the run oru3 is gone, while the pre-existing folders, their contents and the oru4 file
  // are unchanged.
  EXPECT_THAT(SupportFolders(), ElementsAre("oru1\\", "oru1\\theirs.txt", "oru2\\", "oru4"));
}

// One row per way the launcher can stop before reaching the script engine, each with its exit code
// and expected log ending.
struct EarlyStop {
  const char* name;
  // Prepares the failure; a returned handle is held open until the run has ended.
  std::function<platform::UniqueFile(const std::string& launcherFolder, const std::string& tempFolder)> arrange;
  // When false, nothing is appended to the stub, so the executable carries no script.
  bool withPayload;
  int exitCode;
  // The good run's log is cut after this line (LogUpTo); the reason line follows it.
  const char* lastLogLine;
  // The reason under the last tag: what stopped, and part of why (the failing file, the error).
  const char* what;
  const char* why;
};

// The log of an early stop: the good run's lines up to where it stopped, then one line with the
// reason, indented under that step's tag.
std::vector<::testing::Matcher<std::string>> StoppedLog(const std::string& lastLogLine, const std::string& what,
                                                        const std::string& why) {
  // Matchers are used so the reason line only has to start with what and contain why, since paths
  // and error texts vary between machines.
  std::vector<::testing::Matcher<std::string>> lines;
  for (const auto& line : LogUpTo(lastLogLine)) lines.push_back(line);
  // Six spaces put the reason one level below the four-space step tag. For example, "      payload
  // archive: ...\launch me\setup.res does not exist".
  lines.push_back(::testing::AllOf(::testing::StartsWith("      " + what + ": "), ::testing::HasSubstr(why)));
  return lines;
}

class LauncherEarlyStop : public LauncherSequence, public ::testing::WithParamInterface<EarlyStop> {};

TEST_P(LauncherEarlyStop, EndsWithItsCodeAndLeavesTheSupportFolder) {
  const EarlyStop& c = GetParam();
  const auto script = MakeScript({{"Display Dialog", {"welcome"}}});
  // std::optional(script) deduces optional<CompiledScript>, so both branches of the conditional
  // have one type.
  const std::string exe = MakeLauncher(launcherFolder, c.withPayload ? std::optional(script) : std::nullopt);
  // The archive is always written first, so each arrange step can delete, overwrite or lock a real
  // file.
  WriteArchive(launcherFolder + "setup.res", {{"welcome.dfm", "w"}});
  ::CreateDirectoryA(tempFolder.c_str(), nullptr);
  platform::UniqueFile held = c.arrange(launcherFolder, tempFolder);
  RecordingEngine engine;

  // Dash-prefixed upper-case switches are expected to work like "/s /l=", since the log must still
  // be found at logPath.
  const LauncherOutcome outcome = Run(exe, "-S -L=" + logPath, engine);
  // Released only after the run, so the file stays locked for the launcher's whole run.
  held.reset();

  EXPECT_EQ(outcome.exitCode, c.exitCode);
  EXPECT_FALSE(outcome.terminateAtOnce);
  EXPECT_THAT(engine.calls, ElementsAre()) << "the script engine is never reached";
  EXPECT_THAT(Log(), ElementsAreArray(StoppedLog(c.lastLogLine, c.what, c.why)));
  // Checking oru1 works because temp held no support folder before the run.
  EXPECT_TRUE(fs::is_directory(tempFolder + "oru1")) << "an early stop leaves the support folder";
}

const EarlyStop kEarlyStops[] = {
    {"no_payload", [](auto&, auto&) { return platform::UniqueFile(); }, false, 13, "    <StubSize>",
     "script payload", "nothing follows the executable image in "},
    {"archive_missing",
     [](const std::string& l, auto&) {
       ::DeleteFileA((l + "setup.res").c_str());
       return platform::UniqueFile();
     },
     true, 14, "    <ExtractArchive>", "payload archive", "\\launch me\\setup.res does not exist"},
    {"archive_damaged",
     [](const std::string& l, auto&) {
       // Replaces the archive with a few bytes that start like a ZIP entry but are not a valid
       // archive.
       e2e::WriteFileBytes(l + "setup.res", "PK\3\4 not really an archive");
       return platform::UniqueFile();
     },
     true, 15, "    <ExtractArchive>", "payload archive", "\\launch me\\setup.res into "},
    {"archive_truncated",
     [](const std::string& l, auto&) {
       // Keeps only the first half of a valid archive, cutting off its tail.
       const std::string bytes = *e2e::ReadFileBytes(l + "setup.res");
       e2e::WriteFileBytes(l + "setup.res", bytes.substr(0, bytes.size() / 2));
       return platform::UniqueFile();
     },
     true, 15, "    <ExtractArchive>", "payload archive",
     ": The archive cannot be opened: unsupported archive or incorrect password, archive error 1003"},
    {"archive_locked",
     [](const std::string& l, auto&) {
       // Share mode 0 means no other open of setup.res can succeed while this handle is held.
       return platform::UniqueFile(
           ::CreateFileA((l + "setup.res").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
     },
     true, 15, "    <ExtractArchive>", "payload archive", ": General failure opening archive, archive error 1004"},
    // Another process holds temp\oru.tmp: the script cannot be staged.
    {"staging_file_locked",
     [](auto&, const std::string& t) {
       // An exclusive, freshly created temp\oru.tmp blocks staging, and error 32 is the Windows
       // sharing-violation code.
       return platform::UniqueFile(
           ::CreateFileA((t + "oru.tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
     },
     true, 15, "    <StubData>", "script payload", "oru.tmp, error 32"},
};

// Each instance is named after its row, so a failure names the stop that broke.
INSTANTIATE_TEST_SUITE_P(Stops, LauncherEarlyStop, ::testing::ValuesIn(kEarlyStops),
                         [](const auto& info) { return std::string(info.param.name); });

// A definition the script engine cannot read is a damaged payload: the run stops at the first one,
// before the script, with the code and log of a damaged archive; the reason names the file.
TEST_F(LauncherSequence, AnUnreadableDialogDefinitionEndsWith15BeforeTheScript) {
  const std::string exe = MakeGoodSetup();
  RecordingEngine engine;
  // Only command 0's preload reports a failure; the run is expected to stop there, so command 3 is
  // never preloaded.
  engine.preloadFailures[0] = "Invalid stream format";

  const LauncherOutcome outcome = Run(exe, "/s /l=" + logPath, engine);

  EXPECT_EQ(outcome.exitCode, 15);
  EXPECT_FALSE(outcome.terminateAtOnce);
  EXPECT_THAT(engine.calls, ElementsAre("InitialiseDialogs", "PreloadDialog"));
  EXPECT_THAT(Log(), ElementsAreArray(StoppedLog("    <Dialogs>", "dialog definition",
                                                 "oru1\\welcome.dfm: Invalid stream format")));
  EXPECT_TRUE(fs::is_directory(tempFolder + "oru1")) << "an early stop leaves the support folder";
}

TEST_F(LauncherSequence, AnUnusableTemporaryFolderEndsWith15BeforeAnySupportFolder) {
  const std::string exe = MakeGoodSetup();
  // A file where the temporary folder should be: neither it nor a support folder can be created.
  e2e::WriteFileBytes(scratch / "temp-is-a-file", "x");
  // Reassigned before Run, which reads tempFolder. Creating a folder over the existing file gives
  // error 183, the Windows "already exists" code.
  tempFolder = (scratch / "temp-is-a-file").string() + "\\";
  RecordingEngine engine;
  EXPECT_EQ(Run(exe, "/s /l=" + logPath, engine).exitCode, 15);
  // The log holds only the opening tags and the reason, so the support-folder step is the first
  // step after the root tag.
  EXPECT_THAT(Log(), ElementsAre("<Vantrel>", "    <SupportDir>",
                                 ::testing::AllOf(::testing::StartsWith("      support folder: "),
                                                  ::testing::HasSubstr("temp-is-a-file, error 183"))));
  EXPECT_THAT(engine.calls, ElementsAre());
}

// Each row sets how the engine ends and the exit code it returns, then checks the outcome, the log
// after RunScript, whether the support folder is kept, and whether AfterScript runs. For example,
// kAnotherInstance turns exit 5 into {0, true}.
TEST_F(LauncherSequence, EngineEndingsDecideHowTheProcessEnds) {
  struct Case {
    script::RunEnd end;
    int exitCode;
    LauncherOutcome expected;
    std::vector<std::string> logTail;  // after "  <RunScript>"
    bool supportFolderStays;
    bool afterScript;
  } cases[] = {
      {script::RunEnd::kCompleted, 5, {5, false}, {"  </RunScript>", "  <Free>", "  </Free>", "  <CachedSupportDir>",
                                                   "  </CachedSupportDir>", "</Vantrel>"}, false, true},
      {script::RunEnd::kRuntimeError, 6, {6, false}, {"  </RunScript>", "  <Free>", "  </Free>",
                                                      "  <CachedSupportDir>", "  </CachedSupportDir>", "</Vantrel>"},
       false, true},
      {script::RunEnd::kAnotherInstance, 5, {0, true}, {"  </RunScript>", "  <Free>", "  </Free>",
                                                        "  <CachedSupportDir>", "  </CachedSupportDir>", "</Vantrel>"},
       false, true},
      {script::RunEnd::kRejected, 314, {314, true}, {}, true, false},
      {script::RunEnd::kMediaEjected, 3, {3, true}, {"  </RunScript>", "  <Free>", "  </Free>", "  <CachedSupportDir>",
                                                     "  </CachedSupportDir>", "  <RemovableMediaPrematureEject>",
                                                     "  </RemovableMediaPrematureEject>", "</Vantrel>"}, false, false},
  };
  const std::string exe = MakeGoodSetup();
  for (const Case& c : cases) {
    // Labels a failure with the numeric value of the ending being tried.
    SCOPED_TRACE(static_cast<int>(c.end));
    RecordingEngine engine;
    engine.result = {c.exitCode, c.end};
    std::string support;
    // The support folder's path is captured at each engine call, so it is known even when the
    // launcher removes the folder.
    engine.inspect = [&](const std::string&, const ScriptRunInputs& inputs) {
      support = inputs.environment.supportFolder;
    };
    const LauncherOutcome outcome = Run(exe, "/s /l=" + logPath, engine);
    EXPECT_EQ(outcome.exitCode, c.expected.exitCode);
    EXPECT_EQ(outcome.terminateAtOnce, c.expected.terminateAtOnce);
    std::vector<std::string> expectedLog = LogUpTo("  <RunScript>");
    expectedLog.insert(expectedLog.end(), c.logTail.begin(), c.logTail.end());
    EXPECT_EQ(Log(), expectedLog);
    EXPECT_EQ(fs::exists(support), c.supportFolderStays);
    // calls is never empty here, since InitialiseDialogs is always recorded before the script
    // runs.
    EXPECT_EQ(engine.calls.back() == "AfterScript", c.afterScript);
    // The support folder is removed when a case keeps it, so it does not occupy number 1 in the
    // next case.
    e2e::RemoveTree(support);
  }
}

// The message file appended to oru.lib is loaded before anything is shown, so the launcher's own
// messages come out translated; a file shorter than one record leaves the other slots empty.
TEST_F(LauncherSequence, MessageFileAppendedToTheArchiveLibraryIsLoaded) {
  const std::string exe = MakeGoodSetup();
  std::string messages;
  for (std::size_t k = 0; k < 23; ++k) messages += (k == 1 ? "Ressource introuvable" : "texte " + std::to_string(k)) + "\r\n";
  std::string library = platform::ReadWholeFile(testing::BinFile("oru.lib"));
  // The messages are appended after the real library's bytes, in the launcher folder next to
  // setup.exe.
  e2e::WriteFileBytes(launcherFolder + "oru.lib", library + messages);
  RecordingEngine engine;
  ASSERT_EQ(Run(exe, "/s", engine).exitCode, 0);
  EXPECT_EQ(Message(kMsgSetupResourceNotFound), "Ressource introuvable");
  EXPECT_EQ(Message(kMsgWizardCaption), "texte 22");
  // Slots the 23 lines do not reach come out empty rather than falling back to the defaults.
  EXPECT_EQ(Message(kMsgPreparingWizard), "");
  EXPECT_EQ(Message(125), "");
  EXPECT_FALSE(fs::exists(tempFolder + "lang.loc")) << "the staged message file is removed";

  // Without appended data the defaults stay.
  ResetProcessMessages();
  e2e::WriteFileBytes(launcherFolder + "oru.lib", library);
  ASSERT_EQ(Run(exe, "/s", engine).exitCode, 0);
  EXPECT_EQ(Message(kMsgSetupResourceNotFound), "Setup resource not found");
}

}  // namespace
}  // namespace vantrel::launcher
