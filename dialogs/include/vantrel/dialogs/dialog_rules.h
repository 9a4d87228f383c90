#pragma once
// Dialog rules: "if this control's property has this value then set that control's property",
// one per line of the definition's rules file, evaluated after every change on the page.

#include <string>
#include <string_view>
#include <vector>

#include "vantrel/dialogs/component.h"

namespace vantrel::dialogs {

struct DialogRule {
  bool negated = false;
  std::string sourceComponent;
  std::string sourceProperty;
  std::string compareValue;
  std::string targetComponent;
  std::string targetProperty;
  std::string newValue;
};

// One line of the rules text; pieces that are missing stay empty.
DialogRule ParseDialogRule(std::string_view line);
// The rules file's lines as the dialog keeps them: joined with ",". A line holding a comma, a
// quote, a blank or a control character is written in double quotes (quotes inside doubled), so
// that SplitRuleLines gives back exactly the lines and a value with a comma stays one rule.
std::string JoinRuleLines(const std::vector<std::string>& lines);
// The rule lines of a rules text: split at every comma outside double quotes; a quoted item loses
// its quotes. A text joined plainly with "," splits at each of its commas.
std::vector<std::string> SplitRuleLines(std::string_view rules);
// Evaluates every rule of dialog.rules in order against the components the dialog owns. A rule
// whose assignment makes a control run its change handler may evaluate the rules again inside
// this one; past a few such levels the inner evaluations are skipped, so two rules that keep
// flipping each other's control end rather than exhaust the stack.
void EvaluateDialogRules(DialogForm& dialog);
// Levels of evaluation inside one another before the inner ones are skipped.
inline constexpr int kMaxNestedRuleEvaluations = 8;

}  // namespace vantrel::dialogs
