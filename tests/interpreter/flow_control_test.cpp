// Small scripts through the interpreter, compared by their final variables.

#include "interpreter_fixture.h"

namespace vantrel::script::testing {
namespace {

// One script and what it must end with: expected maps a name to its value, or to nullopt when the
// variable must be undefined; exitCode stays 0 unless the script terminates with a code.
struct FlowCase {
  const char* name;
  std::vector<std::string> script;
  Expected expected;
  int exitCode = 0;
};

// Conditions: "If|VAR|code|right|negate"; code 0 equals, 2 greater, 5 exists.
const FlowCase kFlowCases[] = {
    {"IfTrueRunsThenBranch",
     {"Set Variable|X|1", "If|X|0|1", "Set Variable|A|then", "Else", "Set Variable|A|else", "End"},
     {{"A", "then"}}},
    {"IfFalseRunsElseBranch",
     {"Set Variable|X|2", "If|X|0|1", "Set Variable|A|then", "Else", "Set Variable|A|else", "End"},
     {{"A", "else"}}},
    {"IfFalseWithoutElseSkipsToEnd",
     {"Set Variable|X|2", "If|X|0|1", "Set Variable|A|then", "End", "Set Variable|B|after"},
     {{"A", std::nullopt}, {"B", "after"}}},
    {"OnlyTheFirstTrueBranchRuns",
     {"Set Variable|X|1", "Set Variable|N|", "If|X|0|1", "Set Variable|N|$N$first", "Else If|X|0|1",
      "Set Variable|N|$N$second", "Else", "Set Variable|N|$N$third", "End"},
     {{"N", "first"}}},
    {"ElseIfChainFindsTheTrueCondition",
     {"Set Variable|X|3", "If|X|0|1", "Set Variable|A|one", "Else If|X|0|2", "Set Variable|A|two", "Else If|X|0|3",
      "Set Variable|A|three", "Else", "Set Variable|A|other", "End"},
     {{"A", "three"}}},
    {"AllFalseFallsToElse",
     {"Set Variable|X|9", "If|X|0|1", "Set Variable|A|one", "Else If|X|0|2", "Set Variable|A|two", "Else",
      "Set Variable|A|other", "End"},
     {{"A", "other"}}},
    {"NestedIfInsideSkippedBranchIsSkippedWhole",
     {"Set Variable|X|0", "If|X|0|1", "If|X|0|0", "Set Variable|A|inner", "Else", "Set Variable|A|inner-else", "End",
      "Else", "Set Variable|B|outer-else", "End"},
     {{"A", std::nullopt}, {"B", "outer-else"}}},
    {"NestedIfInsideTakenBranch",
     {"Set Variable|X|1", "If|X|0|1", "If|X|0|2", "Set Variable|A|inner", "Else", "Set Variable|A|inner-else", "End",
      "Set Variable|B|outer", "Else", "Set Variable|B|outer-else", "End"},
     {{"A", "inner-else"}, {"B", "outer"}}},
    {"DisabledEndIsNotCounted",
     {"Set Variable|X|0", "If|X|0|1", "#End", "Set Variable|A|skipped", "End", "Set Variable|B|after"},
     {{"A", std::nullopt}, {"B", "after"}}},
    {"DisabledIfIsNotCounted",
     {"Set Variable|X|0", "If|X|0|1", "#If|X|0|0", "Set Variable|A|skipped", "Else", "Set Variable|A|else", "End"},
     {{"A", "else"}}},
    {"DisabledCommandInTakenBranchDoesNotRun",
     {"Set Variable|X|1", "If|X|0|1", "#Set Variable|A|disabled", "Set Variable|B|ran", "End"},
     {{"A", std::nullopt}, {"B", "ran"}}},
    {"ConditionOperandsAreExpanded",
     {"Set Variable|X|abc", "Set Variable|Y|ABC", "If|X|4|$Y$", "Set Variable|A|same", "End"},
     {{"A", "same"}}},
    {"NegatedExistenceOfUndefinedVariable",
     {"Set Variable|X|1", "If|NOPE|5||TRUE", "Set Variable|A|absent", "End"},
     {{"A", "absent"}}},
    {"WhileCountsUp",
     {"Set Variable|I|0", "Set Variable|LOG|", "While|I|2|2|TRUE", "Set Variable|LOG|$LOG$$I$",
      "Mathematics|$I$|1|0|I", "Wend"},
     {{"I", "3"}, {"LOG", "012"}}},
    {"WhileFalseSkipsBody",
     {"Set Variable|I|5", "While|I|2|9", "Set Variable|A|body", "Wend", "Set Variable|B|after"},
     {{"A", std::nullopt}, {"B", "after"}}},
    {"RepeatRunsUntilTrueAndBreakStillLeavesEnclosingWhile",
     {"Set Variable|W|0", "Set Variable|N|0", "While|W|0|0", "Repeat", "Mathematics|$N$|1|0|N", "Until|N|0|3", "Break",
      "Set Variable|A|not reached", "Wend", "Set Variable|B|after"},
     {{"N", "3"}, {"A", std::nullopt}, {"B", "after"}}},
    {"RepeatBodyRunsOnceWhenUntilIsTrue",
     {"Set Variable|N|0", "Repeat", "Mathematics|$N$|1|0|N", "Until|N|2|0"},
     {{"N", "1"}}},
    {"ForEachSkipsEmptyElements",
     {"Set Variable|ACC|", "For Each|ITEM|,|a,,b", "Set Variable|ACC|$ACC$[$ITEM$]", "Next"},
     {{"ACC", "[a][b]"}, {"ITEM", std::nullopt}}},
    {"ForEachOverEmptyListSkipsBody",
     {"Set Variable|ACC|none", "For Each|ITEM|,|", "Set Variable|ACC|ran", "Next"},
     {{"ACC", "none"}, {"ITEM", std::nullopt}}},
    {"ForEachWithLongSeparatorAndLeadingSeparators",
     {"Set Variable|ACC|", "For Each|ITEM|::|::a::::b::", "Set Variable|ACC|$ACC$[$ITEM$]", "Next"},
     {{"ACC", "[a][b]"}}},
    {"ForEachWithEmptySeparatorTakesTheWholeList",
     {"Set Variable|ACC|", "For Each|ITEM||a,b", "Set Variable|ACC|$ACC$[$ITEM$]", "Next"},
     {{"ACC", "[a,b]"}}},
    {"ForEachListAndSeparatorAreExpanded",
     {"Set Variable|L|x;y", "Set Variable|S|;", "Set Variable|ACC|", "For Each|$ITEM$|$S$|$L$",
      "Set Variable|ACC|$ACC$[$ITEM$]", "Next"},
     {{"ACC", "[x][y]"}, {"ITEM", std::nullopt}}},
    {"NestedForEach",
     {"Set Variable|ACC|", "For Each|A|,|1,2", "For Each|B|,|x,y", "Set Variable|ACC|$ACC$$A$$B$ ", "Next", "Next"},
     {{"ACC", "1x 1y 2x 2y "}, {"A", std::nullopt}, {"B", std::nullopt}}},
    {"BreakLeavesForEachAndRemovesItsVariable",
     {"Set Variable|ACC|", "For Each|ITEM|,|a,b,c", "If|ITEM|0|b", "Break", "End", "Set Variable|ACC|$ACC$$ITEM$",
      "Next", "Set Variable|I|0", "While|I|0|0", "Mathematics|$I$|1|0|I", "Wend"},
     {{"ACC", "a"}, {"ITEM", std::nullopt}, {"I", "1"}}},
    {"BreakInsideIfInsideWhile",
     {"Set Variable|I|0", "While|I|2|100|TRUE", "Mathematics|$I$|1|0|I", "If|I|0|4", "Break", "End", "Wend",
      "Set Variable|B|after"},
     {{"I", "4"}, {"B", "after"}}},
    {"InnerBreakLeavesOnlyTheInnerLoop",
     {"Set Variable|O|0", "Set Variable|T|0", "While|O|2|2|TRUE", "Set Variable|J|0", "While|J|0|0", "Break", "Wend",
      "Mathematics|$T$|1|0|T", "Mathematics|$O$|1|0|O", "Wend"},
     {{"O", "3"}, {"T", "3"}}},
    {"ContinueInWhileSkipsRestOfBody",
     {"Set Variable|I|0", "Set Variable|ACC|", "While|I|2|4|TRUE", "Mathematics|$I$|1|0|I", "If|I|0|2", "Continue",
      "End", "Set Variable|ACC|$ACC$$I$", "Wend"},
     {{"I", "5"}, {"ACC", "1345"}}},
    {"ContinueInRepeatStartsBodyAgain",
     {"Set Variable|I|0", "Set Variable|ACC|", "Repeat", "Mathematics|$I$|1|0|I", "If|I|0|2", "Continue", "End",
      "Set Variable|ACC|$ACC$$I$", "Until|I|2|3"},
     {{"I", "4"}, {"ACC", "134"}}},
    {"ContinueInForEachTakesNextElement",
     {"Set Variable|ACC|", "For Each|ITEM|,|a,b,c", "If|ITEM|0|b", "Continue", "End", "Set Variable|ACC|$ACC$$ITEM$",
      "Next"},
     {{"ACC", "ac"}, {"ITEM", std::nullopt}}},
    {"LoopPartnerScanSkipsDisabledLoopCommands",
     {"Set Variable|I|0", "While|I|2|1|TRUE", "#Wend", "Mathematics|$I$|1|0|I", "Wend"},
     {{"I", "2"}}},
    {"GoToLabelJumpsForward",
     {"Set Variable|A|start", "GoTo Label|there", "Set Variable|A|skipped", "Label|THERE", "Set Variable|B|after"},
     {{"A", "start"}, {"B", "after"}}},
    {"GoToLabelBackwardLoops",
     {"Set Variable|I|0", "Label|again", "Mathematics|$I$|1|0|I", "If|I|2|2", "GoTo Label|done", "End",
      "GoTo Label|Again", "Label|done"},
     {{"I", "3"}}},
    {"GoToOutOfIfLeavesCleanIfState",
     {"Set Variable|X|1", "If|X|0|1", "GoTo Label|out", "End", "Label|out", "If|X|0|2", "Set Variable|A|wrong",
      "Else", "Set Variable|A|else", "End"},
     {{"A", "else"}}},
    {"GoToDisabledLabelStillJumps",
     {"Set Variable|A|start", "GoTo Label|L", "Set Variable|A|skipped", "#Label|L", "Set Variable|B|after"},
     {{"A", "start"}, {"B", "after"}}},
    {"UnknownAndNoEffectCommandsAreSkipped",
     {"Comment|Set Variable|A|x", "Code Folding Region|x", "Ignore|y", "No Such Command|1|2", "Label|L",
      "Set Variable|B|after"},
     {{"A", std::nullopt}, {"B", "after"}}},
    {"TerminateInstallEndsTheRun",
     {"Set Variable|A|before", "Terminate Install", "Set Variable|A|after"},
     {{"A", "before"}}},
    {"TerminateWithExitCode",
     {"Set Variable|C|5", "Terminate with Exit Code|$C$", "Set Variable|A|after"},
     {{"A", std::nullopt}},
     5},
    {"TerminateInsideLoop",
     {"Set Variable|I|0", "While|I|0|0", "Mathematics|$I$|1|0|I", "Terminate with Exit Code|-2", "Wend"},
     {{"I", "1"}},
     -2},
    {"MathematicsAndEvaluateExpression",
     {"Set Variable|A|6", "Mathematics|$A$|7|2|P", "Evaluate Expression|$P$ = \"42\" and \"b\" > \"a\"|R"},
     {{"P", "42"}, {"R", "TRUE"}}},
    {"SetVariableTakesReferenceAndPersistMarker",
     {"Set Variable|$REF$|1", "Set Variable|KEEP$ZEPH$ZEPH$TRUE|2", "Set Variable|TEMP$ZEPH$ZEPH$FALSE|3"},
     {{"REF", "1"}, {"KEEP", "2"}, {"TEMP", "3"}}},
};

class FlowControl : public InterpreterFixture, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(FlowControl, EndsWithExpectedVariables) {
  const FlowCase& c = GetParam();
  const RunOutcome outcome = Run(c.script);
  // ASSERT stops here so variables are not compared after an error; the error text explains the
  // failure.
  ASSERT_EQ(outcome.end, RunEnd::kCompleted) << outcome.errorText;
  EXPECT_EQ(outcome.exitCode, c.exitCode);
  ExpectVariables(c.expected);
}

// Each instance is named after its case, so a failure names the script.
INSTANTIATE_TEST_SUITE_P(Scripts, FlowControl, ::testing::ValuesIn(kFlowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InterpreterFixture, PersistedVariablesAreListedOnce) {
  // Both spellings of KEEP carry TRUE but yield one entry, and OTHER, marked "no", is left out.
  const RunOutcome outcome =
      Run({"Set Variable|KEEP$ZEPH$ZEPH$TRUE|1", "Set Variable|keep$ZEPH$ZEPH$TRUE|2", "Set Variable|OTHER$ZEPH$ZEPH$no|3"});
  EXPECT_EQ(outcome.persistedVariables, std::vector<std::string>{"KEEP"});
}

// Display Dialog belongs to the dialog layer; a stand-in that reports scripted button results
// shows how navigation moves between the dialogs of a wizard loop.
TEST_F(InterpreterFixture, WizardLoopNavigatesByDialogResults) {
  // Answers are used in order; once they run out every dialog answers NEXT.
  std::vector<std::string> results = {"NEXT", "BACK", "NEXT", "NEXT", "NEXT"};
  std::string visited;
  commands.Register("Display Dialog", [&](CommandContext& c) {
    visited += c.Raw(1);
    const std::string result = results.empty() ? "NEXT" : results.front();
    if (!results.empty()) results.erase(results.begin());
    c.Run().SetWizardResult(result);
  });
  Run({"Set Variable|A|", "Wizard Loop", "Display Dialog|1", "Comment|between", "Display Dialog|2", "Display Dialog|3",
       "End", "Set Variable|A|after"});
  // 1 NEXT, 2 BACK returns to 1 past the Comment, 1 NEXT, 2 NEXT, 3 NEXT leaves the loop at End:
  // "12123".
  EXPECT_EQ(visited, "12123");
  ExpectVariables({{"A", "after"}});
}

TEST_F(InterpreterFixture, WizardLoopBackFromFirstDialogAndCancelLeaveTheLoop) {
  // BACK from the first dialog and CANCEL both leave the loop at once, and the run goes on after
  // End.
  for (const std::string first : {"BACK", "CANCEL"}) {
    std::string visited;
    std::string answer = first;
    // A fresh table drops the previous round's Display Dialog, whose second registration would
    // throw, so the interpreter's commands are registered again before it.
    commands = CommandTable();
    RegisterInterpreterCommands(commands);
    commands.Register("Display Dialog", [&](CommandContext& c) {
      visited += c.Raw(1);
      c.Run().SetWizardResult(answer);
    });
    Run({"Wizard Loop", "Display Dialog|1", "Display Dialog|2", "End", "Set Variable|A|after"});
    EXPECT_EQ(visited, "1") << first;
    ExpectVariables({{"A", "after"}});
  }
}

}  // namespace
}  // namespace vantrel::script::testing
