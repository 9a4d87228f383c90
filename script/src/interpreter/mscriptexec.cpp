// The interpreter loop: run preparation, the main loop with dispatch, exit processing.

#include "vantrel/script/mscriptexec.h"

#include <exception>

#include "interpreter.h"
#include "plugin_command.h"
#include "predefined_variables.h"
#include "vantrel/script/compile_pass.h"
#include "vantrel/script/diagnostic_log.h"
#include "vantrel/script/mathematics.h"
#include "vantrel/script/progress_protocol.h"
#include "vantrel/script/script_error.h"

namespace vantrel::script {

namespace {

// Window messages are handled at least this often while commands run.
constexpr std::uint32_t kPumpInterval = 315;

// The diagnostic log tags of a run, in the order they appear.
namespace tag {
// The four-space indent is part of each tag's text. Prepare writes the first four pairs in order.
// ExitProcessing writes the zeph close tag only once that section was opened, then the ExitScript
// pair.
constexpr std::string_view kVariables = "    <Variables>";
constexpr std::string_view kVariablesEnd = "    </Variables>";
constexpr std::string_view kCompileScript = "    <CompileScript>";
constexpr std::string_view kCompileScriptEnd = "    </CompileScript>";
constexpr std::string_view kBootStrap = "    <BootStrap>";
constexpr std::string_view kBootStrapEnd = "    </BootStrap>";
constexpr std::string_view kZeph = "    <zeph>";
constexpr std::string_view kZephEnd = "    </zeph>";
constexpr std::string_view kExitScript = "    <ExitScript>";
constexpr std::string_view kExitScriptEnd = "    </ExitScript>";
}  // namespace tag

using Kind = Interpreter::Kind;

// Exact, case-sensitive match against the flow and no-effect names. It is called once per command
// by the constructor, so the linear scan costs once per run, not once per step. Any other name
// gives kUnknown, and the constructor then tries the command table.
Kind FlowKind(std::string_view name) {
  struct Entry {
    std::string_view name;
    Kind kind;
  };
  static constexpr Entry kFlow[] = {
      {"If", Kind::kIf},
      {"Else If", Kind::kElseIf},
      {"Else", Kind::kElse},
      {"End", Kind::kEnd},
      {"While", Kind::kWhile},
      {"Wend", Kind::kWend},
      {"Repeat", Kind::kRepeat},
      {"Until", Kind::kUntil},
      {"For Each", Kind::kForEach},
      {"Next", Kind::kNext},
      {"Break", Kind::kBreak},
      {"Continue", Kind::kContinue},
      {"GoTo Label", Kind::kGoTo},
      {"Wizard Loop", Kind::kWizardLoop},
      {"Label", Kind::kNoEffect},
      {"Comment", Kind::kNoEffect},
      {"Ignore", Kind::kNoEffect},
      {"Code Folding Region", Kind::kNoEffect},
  };
  for (const auto& entry : kFlow) {
    if (entry.name == name) return entry.kind;
  }
  return Kind::kUnknown;
}

// Cuts at the last dot: "main.txt" gives "main", "a.b.c" gives "a.b", and a name without a dot
// comes back whole.
std::string_view WithoutExtension(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string_view::npos ? fileName : fileName.substr(0, dot);
}

}  // namespace

// A source map entry is a path, then '*', then a zero-based line; the text shows it one-based.
// "dir\main.txt*41" gives "Source File: main" and "Line Number: 42". With no '*', or a line that
// fails to parse, is negative or is at least INT32_MAX, the line shown is 0. The parts are
// separated by carriage returns.
std::string RuntimeErrorText(std::string_view heading, std::string_view sourceMapEntry, std::string_view message) {
  const std::size_t star = sourceMapEntry.find('*');
  const std::string_view path = sourceMapEntry.substr(0, star);
  long long line = 0;
  if (star != std::string_view::npos) {
    const auto number = ParseInt64(sourceMapEntry.substr(star + 1));
    line = number && *number >= 0 && *number < INT32_MAX ? *number + 1 : 0;
  }
  std::string text(heading);
  text += "\r\rSource File: ";
  text += WithoutExtension(FileNameOf(path));
  text += "\rLine Number: ";
  text += std::to_string(line);
  text += "\r\r";
  text += message;
  return text;
}

// Classifies every command once per run. A plug-in name wins over a flow name, and a flow name
// wins over the command table; handlers_ is filled only for kHandler. The four partner caches
// start as kNotScanned and are filled on first use.
Interpreter::Interpreter(ScriptRun& run, const CommandTable& commands, const StepCallback& step)
    : run_(run), commands_(commands), step_(step), count_(run.Script().CommandCount()) {
  const CompiledScript& script = run_.Script();
  kinds_.resize(count_, Kind::kUnknown);
  handlers_.resize(count_, nullptr);
  skipped_.resize(count_, false);
  for (std::size_t i = 0; i < count_; ++i) {
    const std::string_view name = script.CommandName(i);
    // The main loop passes over skipped commands without calling Execute or the step callback.
    // Ignore is also mapped to kNoEffect, so reaching one by a jump does nothing.
    skipped_[i] = script.IsDisabled(i) || name == "Ignore";
    bool plugin = false;
    for (const auto& pluginName : script.pluginNames) {
      if (pluginName == name) plugin = true;
    }
    if (plugin) {
      kinds_[i] = Kind::kPlugin;
    } else if (const Kind flow = FlowKind(name); flow != Kind::kUnknown) {
      kinds_[i] = flow;
    } else if (const CommandHandler* handler = commands_.Find(name)) {
      kinds_[i] = Kind::kHandler;
      handlers_[i] = handler;
    }
  }
  nextBranch_.assign(count_, kNotScanned);
  blockEnd_.assign(count_, kNotScanned);
  loopCloser_.assign(count_, kNotScanned);
  loopOpener_.assign(count_, kNotScanned);
}

// Prepare returns false for a rejected script, another running instance or a cancelled language
// choice. Exceptions thrown outside a command's Execute (hooks, read-back, preparation) land here
// and are reported against index count_.
RunOutcome Interpreter::Run() {
  try {
    if (Prepare()) MainLoop();
  } catch (const std::exception& error) {
    // A failure of the run set-up itself: no command to name.
    ReportRuntimeError(count_, error.what());
  }
  // Exit processing also runs after a cancelled language choice and after runtime errors. The exit
  // code and persisted variables are read only after it, so what it changes is included.
  if (outcome_.end != RunEnd::kRejected && outcome_.end != RunEnd::kAnotherInstance) ExitProcessing();
  outcome_.exitCode = run_.ExitCode();
  outcome_.persistedVariables = run_.PersistedVariables();
  return std::move(outcome_);
}

// The order matters: the compile pass sees the build constants and overrides. The store is then
// cleared before the run's own variables are set, and the command-line values are injected last.
bool Interpreter::Prepare() {
  TVariableManager& store = run_.Store();
  const RunHooks& hooks = run_.Hooks();
  const RunEnvironment& env = run_.Environment();

  LogLine(tag::kVariables);
  logged_ = env.logFile;
  store.SetBuildConstants(run_.Script().buildConstants);
  store.SetOverrides(env.overrides, env.silent);
  run_.SetSilent(env.silent);
  if (hooks.resetRunLists) hooks.resetRunLists(run_);
  LogLine(tag::kVariablesEnd);

  LogLine(tag::kCompileScript);
  CompileResult compiled = CompileScript(run_.Script(), store);
  if (!compiled.Accepted()) {
    // The log ends at the open tag: that is how a rejected script shows in it.
    outcome_.end = RunEnd::kRejected;
    run_.SetExitCode(kCompileRejectedExitCode);
    return false;
  }
  run_.ExecutionStates() = std::move(compiled.executionStates);
  LogLine(tag::kCompileScriptEnd);

  store.Clear();
  SetProgressVariables(store, run_.Host().TickCount());
  SetPreInitializationVariables(run_);

  LogLine(tag::kBootStrap);
  if (hooks.bootstrap) hooks.bootstrap(run_);
  LogLine(tag::kBootStrapEnd);

  // Labels are indexed before the single-instance check, so even a run that stops there has built
  // them.
  BuildLabelTable();
  if (!EnterSingleInstance()) {
    outcome_.end = RunEnd::kAnotherInstance;
    // No exit processing follows this end, and no marker was created by this run, so the existing
    // marker is left in place.
    run_.SetExitCode(0);
    return false;
  }

  LogLine(tag::kZeph);
  // Set before the hooks run, so exit processing closes the zeph tag even when language selection
  // cancels the run.
  inZeph_ = true;
  if (hooks.definePredefinedComponent) hooks.definePredefinedComponent(run_);
  SetInitializationVariables(run_);
  if (hooks.runSetUp) hooks.runSetUp(run_);
  // LANGUAGE exists, empty, before the selection hook runs.
  store.Initialise("LANGUAGE", "", kInitializationContext);
  if (hooks.selectLanguage && !hooks.selectLanguage(run_)) {
    outcome_.end = RunEnd::kLanguageCancelled;
    // Deployment tools read 0 as success: a setup the user cancelled says so.
    run_.SetExitCode(kUserCancelledExitCode);
    return false;
  }
  // Last step, so command-line values win over anything the set-up hooks and initialization wrote.
  InjectOverrides();
  return true;
}

// Lookup ignores ASCII case. try_emplace keeps the first Label with a given name; later duplicates
// never become jump targets.
void Interpreter::BuildLabelTable() {
  const CompiledScript& script = run_.Script();
  for (std::size_t i = 0; i < count_; ++i) {
    // Disabled labels count: the compilation pass accepted GoTo Label against all of them.
    if (script.CommandName(i) == "Label") labels_.try_emplace(AsciiToUpper(run_.Parameter(i, 1)), i);
  }
}

// Active only when the build constant expands to TRUE, in any case. If the marker cannot be
// created, the run still goes on, and markerPath_ stays empty so exit processing removes nothing.
bool Interpreter::EnterSingleInstance() {
  const std::string guard = run_.Store().ExpandBuildConstants("#SINGLEINSTANCE#");
  if (!IEquals(guard, "TRUE")) return true;
  const std::string marker = run_.Environment().tempFolder + run_.Identity().revisionCode + ".oru";
  if (run_.Host().FileExists(marker)) return false;
  if (run_.Host().CreateEmptyFile(marker)) markerPath_ = marker;
  return true;
}

// Names are upper-cased before lookup. When two pairs share a name, the later value is the one
// left.
void Interpreter::InjectOverrides() {
  TVariableManager& store = run_.Store();
  for (const CommandLineOverride& pair : run_.Environment().overrides) {
    const std::string name = AsciiToUpper(pair.name);
    if (store.Exists(name)) {
      store.Assign(name, pair.value, kOverrideContext);
    } else {
      store.Initialise(name, pair.value, kOverrideContext);
    }
  }
}

// Unsigned subtraction keeps working across tick wrap-around: with lastPump_ at 0xFFFFFF00 and now
// at 0x40, the difference is 0x140 (320), which is at least 315, so messages are pumped. The tick
// count is read again after pumping, so time spent handling messages does not count toward the
// next interval.
void Interpreter::PumpIfDue() {
  const std::uint32_t now = run_.Host().TickCount();
  lastPumpCheck_ = now;
  if (now - lastPump_ >= kPumpInterval) {
    run_.Host().ProcessMessages();
    lastPump_ = run_.Host().TickCount();
  }
}

// Each switch is compared with the value last applied, so a hook runs only on a real change, not
// on every write.
Interpreter::ReadBack Interpreter::ReadBackSwitches() {
  TVariableManager& store = run_.Store();
  const RunHooks& hooks = run_.Hooks();
  // Most commands change none of these variables: an unchanged watch generation saves reading
  // them all again before every command.
  const bool changed = store.WatchedGeneration() != seenGeneration_;
  bool hookRan = false;
  bool clockWritten = false;
  if (changed) {
    if (std::string logged = store.Get("LOGGED"); logged != logged_) {
      logged_ = std::move(logged);
      if (hooks.setLogFile) hooks.setLogFile(logged_);
    }
    if (std::string silent = store.Get("SILENT"); silent != silent_) {
      silent_ = std::move(silent);
      run_.SetSilent(IsTrue(silent_));
    }
    std::string title = store.Get("TITLE");
    std::string zephLogo = store.Get("ZEPHLOGO");
    // Title and logo are applied together whenever either one changed.
    if (title != title_ || zephLogo != zephLogo_) {
      title_ = std::move(title);
      zephLogo_ = std::move(zephLogo);
      run_.SetTitle(title_, IEquals(zephLogo_, "TRUE"));
    }
    if (std::string cache = store.Get("OVERRIDECACHE"); !cache.empty() && cache != appliedCache_) {
      if (hooks.applyCacheOverride) {
        hooks.applyCacheOverride(run_, cache);
        hookRan = true;
        // The bootstrap rewrites the value (trailing backslash) or empties it on failure; what it
        // leaves is what was applied.
        appliedCache_ = store.Get("OVERRIDECACHE");
      } else {
        appliedCache_ = std::move(cache);
      }
    }
    // The run's language follows any change, including a change to empty. The load hook is skipped
    // for an empty name and for the name loaded last. A switch from A to B and back to A loads A
    // again.
    if (std::string language = store.Get("LANGUAGE"); language != run_.Language()) {
      if (!language.empty() && language != loadedLanguage_) {
        loadedLanguage_ = language;
        if (hooks.loadLanguage) {
          hooks.loadLanguage(run_, language);
          hookRan = true;
        }
      }
      run_.SetLanguage(std::move(language));
    }
    cancelled_ = IsTrue(store.Get(kIsCancelled));
  }
  // The clock texts can only have changed when the tick count has.
  if (changed || lastPumpCheck_ != clockTick_) {
    clockTick_ = lastPumpCheck_;
    std::string date = run_.Host().ShortDate();
    if (changed || date != date_) {
      store.Assign("DATE", date, kInitializationContext);
      date_ = std::move(date);
      clockWritten = true;
    }
    std::string time = run_.Host().LongTime();
    if (changed || time != time_) {
      store.Assign("TIME", time, kInitializationContext);
      time_ = std::move(time);
      clockWritten = true;
    }
  }
  return {changed, hookRan, clockWritten};
}

void Interpreter::MainLoop() {
  TVariableManager& store = run_.Store();
  // Every watched name is written on the main thread (workers publish progress only), so what the
  // generation says after the read-back holds until the next command runs.
  store.Watch({"LOGGED", "SILENT", "TITLE", "ZEPHLOGO", "OVERRIDECACHE", "LANGUAGE", "DATE", "TIME", "ABORT",
               std::string(kIsCancelled)});
  // One behind the current generation, so the switches are read before the first command.
  seenGeneration_ = store.WatchedGeneration() - 1;
  lastPump_ = run_.Host().TickCount();
  pc_ = 0;
  while (pc_ < count_) {
    PumpIfDue();
    // Nearly always nothing to look at: no watched variable changed and the clock did not move.
    ReadBack readBack;
    // Without a read-back, readBack stays all false and the generation bookkeeping below is
    // skipped.
    if (store.WatchedGeneration() != seenGeneration_ || lastPumpCheck_ != clockTick_) readBack = ReadBackSwitches();
    if (run_.wizardActive_) NavigateWizard();
    while (pc_ < count_ && skipped_[pc_]) ++pc_;
    if (pc_ >= count_) break;
    const std::size_t index = pc_++;

    // ABORT is watched, so this write moves the generation. Taking the new generation marks it as
    // seen. When a hook ran, staying one behind forces another read-back before the next command.
    if (readBack.changed) {
      store.Assign("ABORT", BoolText(cancelled_), "Cancel State");
      // A hook may have changed what was read before it ran: then look again before the next
      // command.
      seenGeneration_ = store.WatchedGeneration() - (readBack.hookRan ? 1 : 0);
    } else if (readBack.clockWritten) {
      // The interpreter's own DATE and TIME writes also move the generation; they are marked as
      // seen so they do not trigger a read-back.
      seenGeneration_ = store.WatchedGeneration();
    }
    if (run_.Hooks().beforeCommand) run_.Hooks().beforeCommand(run_);
    // The callback gets the index of the command about to run; returning false stops the run
    // before that command executes.
    if (step_ && !step_(index)) break;

    try {
      Execute(index);
    } catch (const std::exception& error) {
      // The first failing command ends the loop; Run then does exit processing.
      ReportRuntimeError(index, error.what());
      break;
    }
    // Set by the Terminate commands through EndScript.
    if (run_.EndRequested()) break;
  }
}

void Interpreter::Execute(std::size_t index) {
  switch (kinds_[index]) {
    case Kind::kUnknown:
    case Kind::kNoEffect:
      return;
    case Kind::kHandler: {
      CommandContext context(run_, index);
      (*handlers_[index])(context);
      return;
    }
    case Kind::kPlugin:
      RunPluginCommand(run_, index);
      return;
    // A true condition falls through into the first branch.
    case Kind::kIf:
      if (!Condition(index)) SkipFalseBranch(index);
      return;
    case Kind::kElseIf:
    case Kind::kElse:
      // Reached by running a branch to its end: the block's branch was taken.
      pc_ = BlockEnd(index) + 1;
      return;
    case Kind::kEnd:
      if (run_.wizardActive_ && index == wizardEnd_) run_.wizardActive_ = false;
      return;
    // A While pushes one loop entry each time its condition holds. Its Wend jumps back to it and
    // pops, so exactly one entry is held while the loop runs.
    case Kind::kWhile:
      if (Condition(index)) {
        loopKinds_.push_back(Kind::kWhile);
      } else {
        pc_ = LoopCloser(index) + 1;
      }
      return;
    case Kind::kWend:
      pc_ = LoopOpener(index);
      PopLoop();
      return;
    case Kind::kRepeat:
      loopKinds_.push_back(Kind::kRepeat);
      return;
    case Kind::kUntil:
      // A false condition jumps past the Repeat itself, so its entry is not pushed twice.
      if (Condition(index)) {
        PopLoop();
      } else {
        pc_ = LoopOpener(index) + 1;
      }
      return;
    case Kind::kForEach:
      ForEachStep(index);
      return;
    case Kind::kNext:
      // Jumps to the For Each itself, which takes the next step or ends the loop.
      pc_ = LoopOpener(index);
      return;
    case Kind::kBreak:
      Break(index);
      return;
    case Kind::kContinue:
      Continue(index);
      return;
    case Kind::kGoTo: {
      // Lookup is case-insensitive. The target is the Label, which is kNoEffect, so the command
      // after it runs next. A jump always ends wizard navigation.
      const auto it = labels_.find(AsciiToUpper(run_.Parameter(index, 1)));
      // The compilation pass rejects a GoTo Label without its Label.
      if (it != labels_.end()) pc_ = it->second;
      run_.wizardActive_ = false;
      return;
    }
    case Kind::kWizardLoop:
      StartWizardLoop(index);
      return;
  }
}

// Index count_ marks a failure outside any command. The dialog is shown only when the run is not
// silent; the text is kept in the outcome either way.
void Interpreter::ReportRuntimeError(std::size_t index, std::string_view message) {
  outcome_.end = RunEnd::kRuntimeError;
  outcome_.errorText = RuntimeErrorText(run_.Message(kMsgRuntimeError), run_.Script().SourceMapEntry(index), message);
  if (!run_.Silent()) run_.ShowMessage(outcome_.errorText, box::kOk | box::kIconError);
}

void Interpreter::ExitProcessing() {
  const RunHooks& hooks = run_.Hooks();
  if (inZeph_) LogLine(tag::kZephEnd);
  LogLine(tag::kExitScript);
  if (!markerPath_.empty()) {
    // Best effort: a marker left behind only keeps later runs of this revision from starting.
    (void)run_.Host().RemoveFile(markerPath_);
    markerPath_.clear();
  }
  // Per-run state of the command families (the open text file, for one) ends here.
  run_.Extensions().Clear();
  if (hooks.freeDialogs) hooks.freeDialogs(run_);
  if (hooks.hideTrayIcon) hooks.hideTrayIcon();
  LogLine(tag::kExitScriptEnd);

  // When the folder the setup ran from is off a fixed drive and has disappeared, the setup cache
  // is saved. The outcome becomes kMediaEjected, replacing whatever end was set before.
  const std::string exeDir = run_.Store().Get("EXEDIR");
  if (!exeDir.empty() && !run_.Host().IsOnFixedDrive(exeDir) && !run_.Host().FolderExists(exeDir)) {
    if (hooks.saveSetupCache) hooks.saveSetupCache(run_);
    outcome_.end = RunEnd::kMediaEjected;
  }
}

// The ScriptRun takes ownership of the environment and hooks and lives for this call only; the
// Interpreter holds references to it.
RunOutcome RunScript(const CompiledScript& script, TVariableManager& store, RunHost& host, const CommandTable& commands,
                     RunEnvironment environment, RunHooks hooks, const StepCallback& step) {
  ScriptRun run(script, store, host, std::move(environment), std::move(hooks));
  return Interpreter(run, commands, step).Run();
}

}  // namespace vantrel::script
