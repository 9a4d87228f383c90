// Run preparation: predefined variables, the order of the set-up steps and their log tags,
// overrides, the single-instance guard, and the switches read back before every command.

#include <thread>

#include "interpreter_fixture.h"
#include "vantrel/script/script_error.h"
#include "vantrel/script/testing/captured_log.h"

namespace vantrel::script::testing {
namespace {

using Preparation = InterpreterFixture;

TEST_F(Preparation, PredefinedVariablesDescribeTheRun) {
  environment.commandTail = "/s TARGETDIR=x";
  environment.logFile = "c:\\logs\\setup.log";
  host.owner = "Owner Name";
  host.organization = "Owner Inc";
  host.administrator = false;
  host.glass = true;
  // One Comment command is enough, since the predefined variables are set during preparation.
  Run({"Comment"});
  // SETUPPATH holds the reference $EXEDIR$, not a path. SILENT is FALSE although the command tail
  // has /s, because environment.silent stays false. DATE and TIME come from the fake host.
  ExpectVariables({
      {"TITLE", "Test Product"},
      {"STARTMENU", "Test Product"},
      {"COMPANY", "Test Company"},
      {"VERSION", "1.2.3"},
      {"EXEFILE", "C:\\media\\setup.exe"},
      {"EXEDIR", "C:\\media\\"},
      {"ROOTDIR", "C:\\media\\"},
      {"TEMPDIR", "C:\\temp\\"},
      {"SUPPORTDIR", "C:\\temp\\oru1\\"},
      {"MSIFILE", "C:\\temp\\oru1\\setup.msi"},
      {"CMDLINE", "/s TARGETDIR=x"},
      {"LOGGED", "c:\\logs\\setup.log"},
      {"SILENT", "FALSE"},
      {"USERNAME", "Owner Name"},
      {"USERCOMPANY", "Owner Inc"},
      {"ALLUSERS", "FALSE"},
      {"GLASS", "TRUE"},
      {"NEWLINE", "\r\n"},
      {"SETUPPATH", "$EXEDIR$"},
      {"SFXPATH", ""},
      {"SFXFILE", ""},
      {"GPOPATH", ""},
      {"DATE", host.shortDate},
      {"TIME", host.longTime},
      {"TARGETDIR", ""},
      {"LANGUAGE", ""},
      {"ABORT", "FALSE"},
      {"ABORTONERROR", "TRUE"},
      {"ABORTEDONERROR", "FALSE"},
      {"NATIVE_ENGINE", "FALSE"},
      {"NATIVE_ERROR", "PROMPT"},
      {"ZEPH_TIMEOUT", "10"},
      {"IISHOST", "localhost"},
      {"WIZARD", "NEXT"},
      {"REBOOTNOW", "OK"},
      {"ZEPH_thProgress", "0"},
      {"ZEPH_thMax", "100"},
      {"ZEPH_thFinished", "FALSE"},
      {"ZEPH_IsCancelled", "FALSE"},
      {"PRODUCTCODE", "{AAAAAAAA-0000-0000-0000-000000000001}"},
      {"REVISIONCODE", "{BBBBBBBB-0000-0000-0000-000000000002}"},
      {"DATADIR", "C:\\media\\data\\"},
  });
  // At start both tick variables are set, to the same value.
  EXPECT_FALSE(store.Get("ZEPH_LastDelegateTick").empty());
  EXPECT_EQ(store.Get("ZEPH_LastDelegateTick"), store.Get("ZEPH_LastActiveTick"));
  // Expanding SETUPPATH resolves the reference to the launcher folder.
  EXPECT_EQ(store.Expand("$SETUPPATH$"), "C:\\media\\");
}

// An identity the bootstrap published (from an instance file, say) is not overwritten.
TEST_F(Preparation, IdentityPublishedByTheBootstrapIsKept) {
  // Values the bootstrap sets through Initialise stay in place instead of the predefined ones.
  hooks.bootstrap = [](ScriptRun& run) {
    run.Store().Initialise("PRODUCTCODE", "{OTHER}", "Bootstrap");
    run.Store().Initialise("DATADIR", "D:\\cache\\", "Bootstrap");
  };
  Run({"Comment"});
  ExpectVariables({{"PRODUCTCODE", "{OTHER}"}, {"DATADIR", "D:\\cache\\"}});
}

TEST_F(Preparation, SetupPathPrefersGroupPolicyThenWrapper) {
  environment.wrapperPath = "c:\\downloads\\product.exe";
  Run({"Comment"});
  // The wrapper path splits into SFXPATH (the folder with its trailing backslash) and SFXFILE, and
  // SETUPPATH refers to SFXPATH.
  ExpectVariables({{"SFXPATH", "c:\\downloads\\"}, {"SFXFILE", "product.exe"}, {"SETUPPATH", "$SFXPATH$"}});

  // The wrapper path is still set for this second run, so GPOPATH takes priority over it.
  environment.groupPolicyPath = "\\\\server\\share\\setup.exe";
  Run({"Comment"});
  ExpectVariables({{"GPOPATH", "\\\\server\\share\\"}, {"SETUPPATH", "$GPOPATH$"}});
  EXPECT_EQ(store.Expand("$SETUPPATH$"), "\\\\server\\share\\");
}

TEST_F(Preparation, StepsRunInOrderWithTheirLogTags) {
  std::vector<std::string> calls;
  // note builds a step hook that records its name.
  const auto note = [&](const char* what) { return [&calls, what](ScriptRun&) { calls.push_back(what); }; };
  hooks.resetRunLists = note("reset");
  hooks.bootstrap = note("bootstrap");
  hooks.definePredefinedComponent = note("component");
  hooks.runSetUp = note("setup");
  hooks.selectLanguage = [&](ScriptRun&) {
    calls.push_back("language");
    return true;
  };
  hooks.freeDialogs = note("free");
  hooks.hideTrayIcon = [&] { calls.push_back("tray"); };
  commands.Register("Probe", [&](CommandContext&) { calls.push_back("command"); });
  CapturedLog log;
  Run({"Probe"});
  // The order is reset, bootstrap, component, set-up and language, then the commands, then freeing
  // dialogs and hiding the tray icon.
  EXPECT_EQ(calls, (std::vector<std::string>{"reset", "bootstrap", "component", "setup", "language", "command", "free",
                                             "tray"}));
  // Each stage writes an open and a close tag, in this order.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"    <Variables>", "    </Variables>", "    <CompileScript>",
                                                 "    </CompileScript>", "    <BootStrap>", "    </BootStrap>",
                                                 "    <zeph>", "    </zeph>", "    <ExitScript>", "    </ExitScript>"}));
}

TEST_F(Preparation, RejectedScriptEndsTheProcessWith314AndTheLogAtCompileScript) {
  bool ran = false;
  commands.Register("Probe", [&](CommandContext&) { ran = true; });
  CapturedLog log;
  // End without If fails compilation, so Probe never runs even though it comes first.
  const RunOutcome outcome = Run({"Probe", "End"});
  EXPECT_EQ(outcome.end, RunEnd::kRejected);
  EXPECT_TRUE(EndsProcessAtOnce(outcome.end));
  EXPECT_EQ(outcome.exitCode, 314);
  EXPECT_FALSE(ran);
  // No box, even in this interactive run.
  EXPECT_TRUE(host.boxes.empty());
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.back(), "    <CompileScript>");
}

TEST_F(Preparation, BootstrapValuesOfNativeEngineAndOverrideCacheSurvive) {
  hooks.bootstrap = [](ScriptRun& run) {
    run.Store().Initialise("NATIVE_ENGINE", "TRUE", "Bootstrap");
    run.Store().Initialise("OVERRIDECACHE", "D:\\cache\\", "Bootstrap");
    run.Store().Initialise("ZEPH_TIMEOUT", "99", "Bootstrap");
  };
  Run({"Comment"});
  // ZEPH_TIMEOUT from the bootstrap is reset to 10, while the other two keep the bootstrap's
  // values.
  ExpectVariables({{"NATIVE_ENGINE", "TRUE"}, {"OVERRIDECACHE", "D:\\cache\\"}, {"ZEPH_TIMEOUT", "10"}});
}

struct OverrideCase {
  bool silent;
  const char* expected;
};

class Overrides : public InterpreterFixture, public ::testing::WithParamInterface<OverrideCase> {};

TEST_P(Overrides, AreInjectedLastAndProtectedOnlyInSilentRuns) {
  environment.silent = GetParam().silent;
  // Override names match without regard to case, and a value may contain an equals sign.
  environment.overrides = {{"targetdir", "D:\\App"}, {"NEWNAME", "b=c"}};
  std::string seenAtStart;
  // Probe runs first, before the script's own Set Variable.
  commands.Register("Probe", [&](CommandContext& c) { seenAtStart = c.Store().Get("TARGETDIR"); });
  Run({"Probe", "Set Variable|TARGETDIR|C:\\Script"});
  EXPECT_EQ(seenAtStart, "D:\\App");
  // In a silent run the override survives the Set Variable; in an interactive run the script's
  // value replaces it.
  ExpectVariables({{"TARGETDIR", GetParam().expected}, {"NEWNAME", "b=c"}});
}

INSTANTIATE_TEST_SUITE_P(Runs, Overrides,
                         ::testing::Values(OverrideCase{true, "D:\\App"}, OverrideCase{false, "C:\\Script"}),
                         [](const auto& info) { return info.param.silent ? "Silent" : "Interactive"; });

TEST_F(Preparation, SilentOverrideOfSilentLeavesSilentMode) {
  environment.silent = true;
  // The override SILENT=FALSE, injected last, turns the silent run interactive, so the error shows
  // its box.
  environment.overrides = {{"SILENT", "FALSE"}};
  commands.Register("Fail", [](CommandContext&) { throw ScriptError("boom"); });
  Run({"Fail"});
  EXPECT_EQ(host.boxes.size(), 1u);
  ExpectVariables({{"SILENT", "FALSE"}});
}

TEST_F(Preparation, SingleInstanceMarkerLivesForTheRun) {
  const std::string marker = "C:\\temp\\{BBBBBBBB-0000-0000-0000-000000000002}.oru";
  bool markerDuringRun = false;
  commands.Register("Probe", [&](CommandContext&) { markerDuringRun = host.HasFile(marker); });
  script = MakeScript({"Probe"});
  // Lower-case true also turns the guard on.
  script.buildConstants = {"SINGLEINSTANCE", "true"};
  store.SetBuildConstants(script.buildConstants);
  const RunOutcome outcome = RunScript(script, store, host, commands, environment, hooks);
  EXPECT_EQ(outcome.end, RunEnd::kCompleted);
  // The marker exists while commands run and is gone after the run.
  EXPECT_TRUE(markerDuringRun);
  EXPECT_FALSE(host.HasFile(marker));
}

TEST_F(Preparation, SingleInstanceMarkerOfAnotherRunEndsThisOneQuietly) {
  const std::string marker = "C:\\temp\\{BBBBBBBB-0000-0000-0000-000000000002}.oru";
  // A marker already present belongs to another run of the same revision.
  host.AddFile(marker);
  bool ran = false;
  commands.Register("Probe", [&](CommandContext&) { ran = true; });
  script = MakeScript({"Probe"});
  script.buildConstants = {"SINGLEINSTANCE", "TRUE"};
  store.SetBuildConstants(script.buildConstants);
  const RunOutcome outcome = RunScript(script, store, host, commands, environment, hooks);
  EXPECT_EQ(outcome.end, RunEnd::kAnotherInstance);
  EXPECT_TRUE(EndsProcessAtOnce(outcome.end));
  // The run ends at once with 0, runs nothing, shows nothing and leaves the other run's marker in
  // place.
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(host.HasFile(marker));
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(Preparation, CancelledLanguageSelectionRunsNoCommand) {
  bool ran = false;
  commands.Register("Probe", [&](CommandContext&) { ran = true; });
  // Returning false from selectLanguage cancels the run.
  hooks.selectLanguage = [](ScriptRun&) { return false; };
  const RunOutcome outcome = Run({"Probe"});
  EXPECT_EQ(outcome.end, RunEnd::kLanguageCancelled);
  // 1602 does not end the process at once, unlike a rejected script or another instance.
  EXPECT_EQ(outcome.exitCode, 1602);
  EXPECT_FALSE(EndsProcessAtOnce(outcome.end));
  EXPECT_FALSE(ran);
}

TEST_F(Preparation, SwitchesAreReadBackBeforeEveryCommand) {
  std::vector<std::string> languages;
  std::vector<std::string> logFiles;
  std::vector<std::string> caches;
  // These hooks fire only for changes the script makes: German is set twice but loaded once, and
  // the starting log file causes no call.
  hooks.loadLanguage = [&](ScriptRun&, std::string_view language) { languages.emplace_back(language); };
  hooks.setLogFile = [&](std::string_view file) { logFiles.emplace_back(file); };
  hooks.applyCacheOverride = [&](ScriptRun& run, std::string_view folder) {
    caches.emplace_back(folder);
    // The hook stores the folder with a trailing backslash.
    run.Store().Assign("OVERRIDECACHE", std::string(folder) + "\\", "Inject Override Command Line");
  };
  environment.logFile = "c:\\first.log";
  std::vector<std::string> seen;
  // Each Probe records ABORT, TIME, the language and the window title, then changes the host's
  // time for the next read-back.
  commands.Register("Probe", [&](CommandContext& c) {
    seen.push_back(c.Store().Get("ABORT") + " " + c.Store().Get("TIME") + " " + c.Run().Language() + " " +
                   c.Run().WindowTitle());
    host.longTime = "later";
  });
  Run({"Probe", "Set Variable|ZEPH_IsCancelled|TRUE", "Set Variable|LANGUAGE|German", "Set Variable|TITLE|Other",
       "Set Variable|OVERRIDECACHE|D:\\cache", "Set Variable|LOGGED|", "Probe", "Set Variable|LANGUAGE|German",
       "Set Variable|ZEPHLOGO|true", "Probe"});
  // First Probe: ABORT FALSE, the host's starting time, no language, default title. Second:
  // ZEPH_IsCancelled TRUE reads back as ABORT TRUE, TIME is read again as later, German, title
  // Other. Third: ZEPHLOGO true drops the - Vantrel Wizard suffix.
  EXPECT_EQ(seen, (std::vector<std::string>{"FALSE 03:04:05  Test Product - Vantrel Wizard",
                                            "TRUE later German Other - Vantrel Wizard", "TRUE later German Other"}));
  EXPECT_EQ(languages, std::vector<std::string>{"German"});
  // LOGGED set to empty reaches the log hook as an empty file name.
  EXPECT_EQ(logFiles, std::vector<std::string>{""});
  EXPECT_EQ(caches, std::vector<std::string>{"D:\\cache"});
}

TEST_F(Preparation, StepCallbackSeesEveryCommandAndCanEndTheRun) {
  // The leading # marks the B line as disabled.
  script = MakeScript({"Set Variable|A|1", "#Set Variable|B|2", "Set Variable|C|3", "Set Variable|D|4"});
  std::vector<std::size_t> steps;
  // The callback gets each command's index before it runs; returning false stops the run before
  // that command.
  RunScript(script, store, host, commands, environment, hooks, [&](std::size_t pc) {
    steps.push_back(pc);
    return pc < 3;
  });
  // Index 1, the disabled line, is never reported. At index 3 the callback returns false, so D is
  // never set.
  EXPECT_EQ(steps, (std::vector<std::size_t>{0, 2, 3}));
  ExpectVariables({{"A", "1"}, {"B", std::nullopt}, {"C", "3"}, {"D", std::nullopt}});
}

TEST_F(Preparation, LongCommandsStillLetWindowMessagesThrough) {
  // Even during a 400 ms command, the host processes window messages at least once.
  commands.Register("Slow", [](CommandContext&) { std::this_thread::sleep_for(std::chrono::milliseconds(400)); });
  Run({"Slow", "Comment"});
  EXPECT_GE(host.processMessagesCalls, 1);
}

TEST_F(Preparation, RemovedInstallationMediumSavesTheCacheAndEndsTheProcess) {
  host.fixedDrive = false;
  bool saved = false;
  hooks.saveSetupCache = [&](ScriptRun&) { saved = true; };
  environment.launcherFolder = "E:\\";
  const RunOutcome outcome = Run({"Terminate with Exit Code|7"});
  EXPECT_EQ(outcome.end, RunEnd::kMediaEjected);
  EXPECT_TRUE(EndsProcessAtOnce(outcome.end));
  // The process ends with the script's 7, and the cache-saving hook has been called.
  EXPECT_EQ(outcome.exitCode, 7);
  EXPECT_TRUE(saved);

  host.AddFolder("E:\\");
  EXPECT_EQ(Run({"Comment"}).end, RunEnd::kCompleted);
}

}  // namespace
}  // namespace vantrel::script::testing
