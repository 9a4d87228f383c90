#pragma once
// The interpreter's per-run state and steps. Internal to the script engine; the entry point is
// RunScript (mscriptexec.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "vantrel/script/ascii.h"
#include "vantrel/script/command_context.h"
#include "vantrel/script/mscriptexec.h"

namespace vantrel::script {

class Interpreter {
 public:
  Interpreter(ScriptRun& run, const CommandTable& commands, const StepCallback& step);
  RunOutcome Run();

  // What the interpreter does with a command, resolved once per run.
  enum class Kind : std::uint8_t {
    kUnknown,    // no handler: skipped
    kHandler,    // dispatched to the command table
    kPlugin,     // run by a plug-in library
    kNoEffect,   // Comment, Ignore, Code Folding Region, Label
    kIf,
    kElseIf,
    kElse,
    kEnd,
    kWhile,
    kWend,
    kRepeat,
    kUntil,
    kForEach,
    kNext,
    kBreak,
    kContinue,
    kGoTo,
    kWizardLoop,
  };

 private:
  static constexpr std::size_t kNotScanned = static_cast<std::size_t>(-1);

  // Preparation; false when the run must not go on to the main loop (outcome_ says why).
  bool Prepare();
  void BuildLabelTable();
  bool EnterSingleInstance();
  void InjectOverrides();
  void MainLoop();
  struct ReadBack {
    bool changed = false;  // a watched variable changed: the switches were read again
    bool hookRan = false;  // a language or cache hook ran and may have changed more
    bool clockWritten = false;  // DATE or TIME was written
  };
  ReadBack ReadBackSwitches();
  void Execute(std::size_t index);
  void ReportRuntimeError(std::size_t index, std::string_view message);
  void ExitProcessing();

  // Flow control (flow_control.cpp).
  bool Condition(std::size_t index);
  void SkipFalseBranch(std::size_t index);
  void ForEachStep(std::size_t index);
  void Break(std::size_t index);
  void Continue(std::size_t index);
  void StartWizardLoop(std::size_t index);
  void NavigateWizard();
  void PopLoop();

  // Partner scans. Each answers the same for the same start on every call (the script does not
  // change during a run), so the answers are kept.
  std::size_t NextBranch(std::size_t index);    // first Else If, Else or End of this If level
  std::size_t BlockEnd(std::size_t index);      // first End of this If level
  std::size_t LoopCloser(std::size_t index);    // first loop closer of this loop level, forward
  std::size_t LoopOpener(std::size_t index);    // first loop opener of this loop level, backward
  std::size_t ScanIfLevel(std::size_t index, bool endOnly);
  void ScanStep(std::size_t& steps);

  bool Active(std::size_t index) const { return !run_.Script().IsDisabled(index); }
  bool IsLoopOpener(Kind kind) const { return kind == Kind::kWhile || kind == Kind::kRepeat || kind == Kind::kForEach; }
  bool IsLoopCloser(Kind kind) const { return kind == Kind::kWend || kind == Kind::kUntil || kind == Kind::kNext; }

  void PumpIfDue();

  ScriptRun& run_;
  const CommandTable& commands_;
  const StepCallback& step_;
  RunOutcome outcome_;

  std::size_t count_ = 0;
  std::vector<Kind> kinds_;
  std::vector<const CommandHandler*> handlers_;
  std::vector<bool> skipped_;  // disabled, or named Ignore: never fetched
  std::vector<std::size_t> nextBranch_, blockEnd_, loopCloser_, loopOpener_;

  std::size_t pc_ = 0;
  std::vector<Kind> loopKinds_;  // innermost last
  struct ForEachState {
    std::string remaining;
    std::string separator;
  };
  std::unordered_map<std::string, ForEachState, IHash, IEqual> forEach_;
  std::unordered_map<std::string, std::size_t> labels_;  // upper-cased name -> index

  // Wizard navigation.
  std::vector<std::size_t> wizardDialogs_;
  std::size_t wizardEnd_ = 0;
  std::ptrdiff_t wizardCursor_ = -1;

  std::uint32_t lastPump_ = 0;
  std::uint32_t lastPumpCheck_ = 0;  // tick count read before the current command
  std::uint32_t clockTick_ = 0;      // tick count when DATE and TIME were last looked at
  // Values last applied from the switch variables.
  std::string logged_;
  std::string title_;
  std::string zephLogo_;
  std::string silent_;
  std::string appliedCache_;
  std::string loadedLanguage_;
  bool cancelled_ = false;
  std::string date_;
  std::string time_;
  std::uint64_t seenGeneration_ = 0;

  std::string markerPath_;  // single-instance marker this run created
  bool inZeph_ = false;
};

}  // namespace vantrel::script
