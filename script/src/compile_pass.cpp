/*
 * Checks a loaded script before it runs and fills the CompileResult with its labels, per-command
 * execution states and any failure. Compiler::Run empties the result and the variable store,
 * declares the predefined variables, then runs its passes in a fixed order: block nesting,
 * open/close counts, labels, persisted variables, per-command checks and wizard loop contents.
 * Each failing pass records the command index (or kCompileCountMismatch) and a message through
 * Fail, and Run stops there. Labels are collected and persisted variables declared before the
 * per-command checks, so a GoTo Label may jump forward and a condition may read a persisted
 * variable ahead of its Set Variable. The store keeps every variable the checks declared.
 */
#include "vantrel/script/compile_pass.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "vantrel/script/ascii.h"
#include "vantrel/script/condition.h"
#include "vantrel/script/expression.h"
#include "vantrel/script/file_name.h"
#include "vantrel/script/mathematics.h"

namespace vantrel::script {

namespace {

// In a Set Variable target, the text before this marker is the variable name; exactly "TRUE" after
// it marks the variable as persisted.
constexpr std::string_view kPersistMarker = "$ZEPH$ZEPH$";

// Commands whose checks are a plain combination of: a result variable that must be named
// (require), a variable that is declared when named (declare), a variable that must already
// exist as written (known), and an execution state to track (mark). Parameter positions; 0 = none.
struct SimpleRule {
  // Each position is the k passed to P(i, k); when several are set CheckCommand applies them in
  // the order require, declare, known, mark.
  int require = 0;
  int declare = 0;
  int known = 0;
  bool mark = false;
};

// Built once on first use. A command found here gets only these checks; every other command falls
// through to the explicit cases in CheckCommand.
const std::unordered_map<std::string_view, SimpleRule>& SimpleRules() {
  static const std::unordered_map<std::string_view, SimpleRule> rules = [] {
    std::unordered_map<std::string_view, SimpleRule> r;
    for (std::string_view name :
         {"Get Folder Location", "Get INI File Settings", "Get XML File Settings", "Check File Version",
          "Get System Settings", "Get OS or SP Level", "Read Registry", "Check Registry", "Does File/Folder Exist",
          "Localization Variable", "Get Temporary File", "Get IIS Property", "Get IIS Site List", "Check Disk Space",
          "IIS Anonymous User"}) {
      r[name].require = 1;
    }
    for (std::string_view name : {"Is MSI Setup Installed", "Get File Version", "Get Environment", "Get IIS Site Index",
                                  "Check Process", "Get Component State", "Get Component Space"}) {
      r[name].require = 2;
    }
    for (std::string_view name : {"Evaluate XPath Query", "Check Service"}) r[name].require = 3;
    r["Find All Files"].require = 4;
    // Read from Text File is the only entry that both requires one variable and declares another.
    r["Read from Text File"] = {.require = 2, .declare = 3};
    for (std::string_view name : {"Extract 7Zip Archive", "Register Library"}) r[name].declare = 3;
    for (std::string_view name : {"Run Light Mode Setup", "Terminate Process", "Apply Changes"}) r[name].declare = 2;
    r["Run Program"].declare = 4;
    r["Run Program As"].declare = 8;
    r["MessageBox"].declare = 5;
    r["Apply Patch"].declare = 1;
    for (std::string_view name : {"Convert Path", "Convert Case", "Extract Path", "Replace String"}) r[name].known = 1;
    for (std::string_view name :
         {"Copy/Move Local Files", "Create Folder", "Create Shortcut", "Advertised Shortcut", "Edit INI File",
          "Install Assembly", "Set Environment", "Install Service", "Install ODBC Driver", "Create ODBC DSN",
          "Control Service", "Write Registry", "Create File Type", "Advertised File Type"}) {
      r[name].mark = true;
    }
    return r;
  }();
  return rules;
}

// Depths of the three other block kinds when a block opened; a closer that finds them changed
// closes across another block.
using Snapshot = std::array<int, 3>;

// Holds references to the script, the store and the result, so every pass writes straight into the
// caller's objects. The open and close counters are filled by BlockCheck and read by CountCheck
// and by the Break/Continue test, and loopVariables_ carries For Each variables from one
// CheckCommand call to the next.
class Compiler {
 public:
  Compiler(const CompiledScript& script, TVariableManager& store, CompileResult& out)
      : script_(script), store_(store), out_(out) {}

  void Run() {
    // A result object reused for a second compile starts empty, and the cleared store drops
    // variables declared by an earlier compile.
    out_ = CompileResult{};
    store_.Clear();
    for (const auto& d : CompilePredefinedVariables()) store_.Initialise(d.name, d.value, kCompilationContext);
    if (!BlockCheck()) return;
    if (!CountCheck()) return;
    if (!CollectLabels()) return;
    DeclarePersisted();
    if (!CommandChecks()) return;
    WizardLoopCheck();
  }

 private:
  std::size_t Count() const noexcept { return script_.CommandCount(); }
  bool Active(std::size_t i) const noexcept { return !script_.IsDisabled(i); }
  std::string_view Name(std::size_t i) const noexcept { return script_.CommandName(i); }
  const std::string& P(std::size_t i, std::size_t k) const { return script_.Parameter(i, k); }

  // Always returns false so that a check can end with return Fail(...); result holds either a
  // command index or kCompileCountMismatch.
  bool Fail(std::int64_t result, std::string message) {
    out_.result = result;
    out_.message = std::move(message);
    return false;
  }
  bool Fail(std::size_t index, std::string message) { return Fail(static_cast<std::int64_t>(index), std::move(message)); }

  // Closes a block of one kind: pops its snapshot and compares it with the current depths.
  bool Close(std::size_t i, std::vector<Snapshot>& stack, const Snapshot& now, std::string_view crossedMessage,
             std::string_view unopenedMessage) {
    // Example: While pushes {if 0, repeat 0, for 0}, then If raises ifDepth to 1, then Wend
    // compares that snapshot with {1, 0, 0} and fails with the crossed message; a closer with
    // nothing left on its stack fails with the unopened message.
    if (stack.empty()) return Fail(i, std::string(unopenedMessage));
    const Snapshot opened = stack.back();
    stack.pop_back();
    if (opened != now) return Fail(i, std::string(crossedMessage));
    return true;
  }

  // Walks the enabled commands once, keeping for each block kind a depth and a stack of snapshots
  // of the other kinds' depths, so a closer must meet exactly the depths its opener saw.
  // totalDepth counts every open block, Wizard Loop included, for the Label rule. Else and Else If
  // are not tracked. The member counters filled here feed CountCheck.
  bool BlockCheck() {
    std::vector<Snapshot> ifStack, whileStack, repeatStack, forStack;
    std::vector<std::string> activeForVariables;
    int ifDepth = 0, whileDepth = 0, repeatDepth = 0, forDepth = 0, totalDepth = 0;
    bool wizardLoop = false;
    for (std::size_t i = 0; i < Count(); ++i) {
      if (!Active(i)) continue;
      const std::string_view name = Name(i);
      if (name == "If") {
        ++ifOpened_, ++totalDepth, ++ifDepth;
        wizardLoop = false;
        ifStack.push_back({whileDepth, repeatDepth, forDepth});
      } else if (name == "Wizard Loop") {
        // A Wizard Loop counts as an If for the End tally but pushes no snapshot and leaves
        // ifDepth unchanged, so its End must skip the If stack.
        ++ifOpened_, ++totalDepth;
        wizardLoop = true;
      } else if (name == "End") {
        ++endCount_, --totalDepth;
        // The flag stays set until the next If: an End after a wizard loop's End is not matched
        // against the If stack either.
        if (wizardLoop) continue;
        --ifDepth;
        if (!Close(i, ifStack, {whileDepth, repeatDepth, forDepth}, "IF conditional closed outside of LOOP scope",
                   "IF conditional closed outside of IF conditional scope")) {
          return false;
        }
      } else if (name == "Break" || name == "Continue") {
        // Compares loops opened so far with loops closed so far, so a Break anywhere inside an
        // open loop passes, also inside an If within it; only when every loop opened so far has
        // been closed is it rejected.
        if (whileOpened_ == wendCount_ && repeatOpened_ == untilCount_ && forOpened_ == nextCount_) {
          return Fail(i, std::string(name) + " not allowed outside of LOOP scope");
        }
      } else if (name == "While") {
        ++whileOpened_, ++totalDepth, ++whileDepth;
        whileStack.push_back({ifDepth, repeatDepth, forDepth});
      } else if (name == "Wend") {
        ++wendCount_, --totalDepth, --whileDepth;
        if (!Close(i, whileStack, {ifDepth, repeatDepth, forDepth},
                   "WHILE loop closed outside of CONDITIONAL or REPEAT or FOR EACH loop scope",
                   "WHILE loop closed outside of WHILE loop scope")) {
          return false;
        }
      } else if (name == "Repeat") {
        ++repeatOpened_, ++totalDepth, ++repeatDepth;
        repeatStack.push_back({ifDepth, whileDepth, forDepth});
      } else if (name == "Until") {
        ++untilCount_, --totalDepth, --repeatDepth;
        if (!Close(i, repeatStack, {ifDepth, whileDepth, forDepth},
                   "REPEAT loop closed outside of CONDITIONAL or WHILE or FOR EACH loop scope",
                   "REPEAT loop closed outside of REPEAT loop scope")) {
          return false;
        }
      } else if (name == "For Each") {
        // Compared upper-cased against the variables of the enclosing For Each loops, so nested
        // loops cannot share a variable in any spelling.
        std::string variable = AsciiToUpper(P(i, 1));
        if (std::find(activeForVariables.begin(), activeForVariables.end(), variable) != activeForVariables.end()) {
          return Fail(i, "FOR EACH variable re-used inside nested FOR EACH loop");
        }
        activeForVariables.push_back(std::move(variable));
        ++forOpened_, ++totalDepth, ++forDepth;
        forStack.push_back({ifDepth, repeatDepth, whileDepth});
      } else if (name == "Next") {
        ++nextCount_, --totalDepth, --forDepth;
        if (!Close(i, forStack, {ifDepth, repeatDepth, whileDepth},
                   "FOR EACH loop closed outside of CONDITIONAL or REPEAT or WHILE loop scope",
                   "FOR EACH loop closed outside of FOR EACH loop scope")) {
          return false;
        }
        if (!activeForVariables.empty()) activeForVariables.pop_back();
      } else if (name == "Label") {
        // totalDepth includes Wizard Loop blocks, so a Label must stand at the top level of the
        // script.
        if (totalDepth != 0) return Fail(i, "LABEL statements cannot be nested inside loops/conditionals");
      }
    }
    return true;
  }

  // Reports the first kind, in the order If, While, Repeat, For Each, whose counts differ.
  // Unclosed openers pass BlockCheck and are caught here; an extra End after a wizard loop's End
  // also raises endCount_ unchecked, giving "Too many END statements".
  bool CountCheck() {
    const struct {
      int opened, closed;
      std::string_view closer;
    } kinds[] = {{ifOpened_, endCount_, "END"},
                 {whileOpened_, wendCount_, "WEND"},
                 {repeatOpened_, untilCount_, "UNTIL"},
                 {forOpened_, nextCount_, "NEXT"}};
    for (const auto& kind : kinds) {
      if (kind.opened == kind.closed) continue;
      return Fail(kCompileCountMismatch, std::string(kind.opened > kind.closed ? "Insufficient " : "Too many ") +
                                             std::string(kind.closer) + " statements");
    }
    return true;
  }

  // Scans disabled commands too. Labels are kept upper-cased, so "Start" and "START" count as one
  // label and the second is reported with its own spelling.
  bool CollectLabels() {
    for (std::size_t i = 0; i < Count(); ++i) {
      if (Name(i) != "Label") continue;
      std::string label = AsciiToUpper(P(i, 1));
      if (std::find(out_.labels.begin(), out_.labels.end(), label) != out_.labels.end()) {
        return Fail(i, "LABEL re-defined: " + P(i, 1));
      }
      out_.labels.push_back(std::move(label));
    }
    return true;
  }

  // Variables that a run restores from the setup cache may be read before the Set Variable that
  // persists them.
  void DeclarePersisted() {
    // Like CollectLabels, this also covers disabled commands, and the text after the marker must
    // be exactly "TRUE".
    for (std::size_t i = 0; i < Count(); ++i) {
      if (Name(i) != "Set Variable") continue;
      const std::string& target = P(i, 1);
      const std::size_t marker = target.find(kPersistMarker);
      if (marker == std::string::npos || target.compare(marker + kPersistMarker.size(), std::string::npos, "TRUE") != 0) {
        continue;
      }
      const std::string_view name = VariableName(std::string_view(target).substr(0, marker));
      if (!store_.Exists(name)) Declare(name);
    }
  }

  void Declare(std::string_view parameter) {
    // An empty parameter declares nothing; a named one is stored upper-cased with an empty value.
    if (!parameter.empty()) store_.Initialise(AsciiToUpper(VariableName(parameter)), "", kCompilationContext);
  }
  bool Require(std::size_t i, std::string_view parameter) {
    // An empty parameter fails; a named one is declared, so later commands may read it.
    if (parameter.empty()) return Fail(i, "Variable required");
    Declare(parameter);
    return true;
  }
  bool Known(std::size_t i, const std::string& parameter) {
    // The parameter is looked up exactly as written, without VariableName or upper-casing.
    if (store_.Exists(parameter)) return true;
    return Fail(i, "Variable not defined: " + parameter);
  }
  // A variable named either as a reference or as a bare name.
  bool Named(std::string_view parameter) const { return store_.Exists(VariableName(parameter)); }
  // Only valid after CommandChecks has sized executionStates to the command count.
  void Mark(std::size_t i) { out_.executionStates[i] = kExecutionPending; }

  // The left operand must be named; with the exists comparison nothing more is checked, so it may
  // name an undeclared variable. Otherwise a right operand that ReferenceName resolves to a name
  // must exist (checked first), and then the left one must.
  bool CheckCondition(std::size_t i) {
    const std::string& left = P(i, 1);
    if (left.empty()) return Fail(i, "Variable required");
    if (P(i, 2) == kCompareExists) return true;
    const std::string& right = P(i, 3);
    const std::string_view rightName = ReferenceName(right);
    if (!rightName.empty() && !store_.Exists(rightName)) return Fail(i, "Variable not defined: " + right);
    if (!Named(left)) return Fail(i, "Variable not defined: " + left);
    return true;
  }

  // Commands with no rule and no case below pass unchecked.
  bool CheckCommand(std::size_t i) {
    const std::string_view name = Name(i);
    const auto& rules = SimpleRules();
    if (auto it = rules.find(name); it != rules.end()) {
      const SimpleRule& rule = it->second;
      if (rule.require != 0 && !Require(i, P(i, rule.require))) return false;
      if (rule.declare != 0) Declare(P(i, rule.declare));
      if (rule.known != 0 && !Known(i, P(i, rule.known))) return false;
      if (rule.mark) Mark(i);
      return true;
    }
    if (name == "Web Media Block") {
      // A named block needs a download URL in its second parameter.
      if (!P(i, 1).empty() && P(i, 2).empty()) return Fail(i, "Web Media Block must have at least one download URL");
      if (!IsLegalFileName(P(i, 1))) return Fail(i, "Web Media Block name must be a legal file name");
      return true;
    }
    if (name == kEvaluateExpressionCommand) {
      // The result variable is required and declared before the expression's syntax is checked.
      if (!Require(i, P(i, 2))) return false;
      if (!ExpressionSyntaxOk(P(i, 1))) {
        return Fail(i, "Syntax error in expression. Please review the help topic \"Evaluate Expression\" for the "
                       "correct syntax.");
      }
      return true;
    }
    if (name == "Parse String") {
      // At least one of the two target variables must be named; both are declared when given.
      if (P(i, 3).empty() && P(i, 4).empty()) return Fail(i, "Variable required");
      Declare(P(i, 3));
      Declare(P(i, 4));
      return true;
    }
    if (name == kMathematicsCommand) {
      // The result variable may be left out only when the third parameter is "13" or "14".
      if (P(i, 4).empty() && P(i, 3) != "13" && P(i, 3) != "14") return Fail(i, "Variable required");
      Declare(P(i, 4));
      return true;
    }
    if (name == "Set Variable") {
      const std::string& target = P(i, 1);
      // With no marker, find returns npos and the whole target is the name.
      return Require(i, std::string_view(target).substr(0, target.find(kPersistMarker)));
    }
    if (name == "System Restore") {
      // The third parameter is required only when the first passes IsTrue.
      return !IsTrue(P(i, 1)) || Require(i, P(i, 3));
    }
    if (name == "GoTo Label") {
      // Matched upper-cased against every label collected earlier, so forward jumps resolve.
      const std::string label = AsciiToUpper(P(i, 1));
      if (std::find(out_.labels.begin(), out_.labels.end(), label) == out_.labels.end()) {
        return Fail(i, "LABEL undefined: " + P(i, 1));
      }
      return true;
    }
    if (name == "For Each") {
      const std::string& target = P(i, 1);
      if (target.empty()) return Fail(i, "Variable required");
      std::string variable = AsciiToUpper(VariableName(target));
      // The loop variable must be new here; it is then declared for the loop body and pushed so
      // that its Next can remove it.
      if (store_.Exists(variable)) return Fail(i, "FOR EACH variable previously defined outside FOR EACH loop");
      store_.Initialise(variable, "", kCompilationContext);
      loopVariables_.push_back(std::move(variable));
      return true;
    }
    if (name == "Next") {
      // The loop variable is known inside its loop only.
      if (!loopVariables_.empty()) {
        // Removing the innermost loop's variable lets a later For Each use the same name.
        store_.Remove(loopVariables_.back());
        loopVariables_.pop_back();
      }
      return true;
    }
    // Else If and Until conditions are checked like If and While; Else and the closers reach the
    // final return true.
    if (name == "If" || name == "Else If" || name == "While" || name == "Until") return CheckCondition(i);
    if (name == "Display Dialog") {
      if (P(i, 1).empty()) return Fail(i, "Dialog name not specified");
      Declare(P(i, 2));
      // The second parameter is declared, while the fourth, when given, must already exist.
      if (!P(i, 4).empty() && !Named(P(i, 4))) return Fail(i, "Variable not defined: " + P(i, 4));
      return true;
    }
    if (name == "Delete Files") {
      // At least one of the third and fourth parameters must pass IsTrue.
      if (!IsTrue(P(i, 3)) && !IsTrue(P(i, 4))) return Fail(i, "At least one delete mode must be selected");
      Mark(i);
      return true;
    }
    if (name == "Install Files") {
      if (P(i, 3).empty()) {
        return Fail(i, "A target folder must be specified for files that are being installed.\r"
                       "The value $TARGETDIR$ represents the destination folder chosen by the user.");
      }
      Mark(i);
      return true;
    }
    return true;
  }

  bool CommandChecks() {
    // Every command, disabled ones included, starts as kExecutionSkip; only commands passed to
    // Mark become kExecutionPending.
    out_.executionStates.assign(Count(), std::string(kExecutionSkip));
    for (std::size_t i = 0; i < Count(); ++i) {
      if (Active(i) && !CheckCommand(i)) return false;
    }
    return true;
  }

  // Between a Wizard Loop and the next enabled End, only Display Dialog, Comment and Ignore may
  // appear; the first End ends the loop, so an If block inside one is rejected. A failure is
  // written to out_ through Fail like the other passes.
  bool WizardLoopCheck() {
    bool inside = false;
    for (std::size_t i = 0; i < Count(); ++i) {
      if (!Active(i)) continue;
      const std::string_view name = Name(i);
      if (!inside) {
        inside = name == "Wizard Loop";
      } else if (name == "End") {
        inside = false;
      } else if (name != "Display Dialog" && name != "Comment" && name != "Ignore") {
        return Fail(i, "Statements other than DISPLAY DIALOG not allowed inside WIZARD LOOP");
      }
    }
    return true;
  }

  const CompiledScript& script_;
  TVariableManager& store_;
  CompileResult& out_;
  int ifOpened_ = 0, endCount_ = 0, whileOpened_ = 0, wendCount_ = 0;
  int repeatOpened_ = 0, untilCount_ = 0, forOpened_ = 0, nextCount_ = 0;
  std::vector<std::string> loopVariables_;
};

}  // namespace

// Built once. Names keep this order; each takes its value from kValues or an empty string_view, so
// NATIVE_ROLLBACK gets "TRUE" and TIME gets nothing.
const std::vector<PredefinedDeclaration>& CompilePredefinedVariables() {
  static const std::vector<PredefinedDeclaration> declarations = [] {
    static constexpr std::string_view kNames[] = {
        "CHARSET_OVERRIDE", "ZEPH_TIMEOUT", "GPOPATH", "SETUPPATH", "NATIVE_ENGINE", "NATIVE_OLDLOG",
        "NATIVE_LOGGING", "NATIVE_ROLLBACK", "NATIVE_ERROR", "NATIVE_OVERWRITE", "NATIVE_OVERWRITE_OLDER",
        "NATIVE_PROGRESS", "DELAYUNTIL_APPLYCHANGES", "ZEPH_COMPRESSCACHE", "ZEPH_DISABLEROLLBACK",
        "ZEPH_DISABLEVISTARESTARTMANAGER", "IISHOST", "OVERRIDECACHE", "ZEPHLOGO", "TIME", "DATE", "NEWINSTANCE",
        "SELECTED", "WINDOWHANDLE", "EXEDIR", "EXEFILE", "UNINSTALLLINK", "ENGINECACHE", "COPYWEBLOCK", "ABORT",
        "SILENT", "LOGGED", "CMDLINE", "REBOOTNOW", "SFXPATH", "SFXFILE", "LASTERROR", "PROGRESSMODE",
        "CUSTOM_TASKBAR_PROGRESS_ENABLED", "CUSTOM_TASKBAR_PROGRESS_PERCENT", "CUSTOM_TASKBAR_PROGRESS_MAX",
        "PROGRESSTEXT", "PROGRESS", "LICENSE", "USERNAME", "USERCOMPANY", "REBOOTCOMPUTER", "RUNAPP", "WIZARD",
        "VERSION", "TARGETDIR", "STARTMENU", "ADVERTISE", "ALLUSERS", "COMPLETE", "MINIMUM", "PERSONALIZED", "GLASS",
        "MODIFY", "REPAIR", "REMOVE", "DATADIR", "PRODUCTCODE", "REVISIONCODE", "ROOTDIR", "MAINTENANCE", "NEWLINE",
        "NEEDSUPGRADE", "RECOMMENDEDUPGRADE", "TITLE", "COMPANY", "TEMPDIR", "SUPPORTDIR", "MSIFILE", "LANGUAGE",
        "ABORTONERROR", "ABORTEDONERROR", "SAVEDATA"};
    static const std::unordered_map<std::string_view, std::string_view> kValues = {
        {"ZEPH_TIMEOUT", "FALSE"},      {"GPOPATH", "FALSE"},
        {"SETUPPATH", "FALSE"},         {"NATIVE_ENGINE", "FALSE"},
        {"NATIVE_OVERWRITE_OLDER", "FALSE"}, {"DELAYUNTIL_APPLYCHANGES", "FALSE"},
        {"NATIVE_ROLLBACK", "TRUE"},    {"NATIVE_ERROR", "PROMPT"},
        {"NATIVE_OVERWRITE", "PROMPT"}, {"NATIVE_PROGRESS", "0"},
    };
    std::vector<PredefinedDeclaration> out;
    for (std::string_view name : kNames) {
      auto it = kValues.find(name);
      out.push_back({name, it == kValues.end() ? std::string_view() : it->second});
    }
    return out;
  }();
  return declarations;
}

// Each call returns a fresh result but clears and refills the caller's store.
CompileResult CompileScript(const CompiledScript& script, TVariableManager& store) {
  CompileResult result;
  Compiler(script, store, result).Run();
  return result;
}

}  // namespace vantrel::script
