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
// The rules file's lines as the dialog keeps them: joined with ",".
std::string JoinRuleLines(const std::vector<std::string>& lines);
// Evaluates every rule of dialog.rules in order against the components the dialog owns.
void EvaluateDialogRules(DialogForm& dialog);

}  // namespace vantrel::dialogs
