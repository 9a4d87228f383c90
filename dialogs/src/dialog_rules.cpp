#include "vantrel/dialogs/dialog_rules.h"

#include <algorithm>
#include <optional>

#include "vantrel/script/ascii.h"

namespace vantrel::dialogs {

namespace {

constexpr std::string_view kEquals = " = ";
constexpr std::string_view kNotEquals = " <> ";
constexpr std::string_view kThen = ")  THEN  ";
constexpr std::string_view kAssign = " := ";
constexpr std::size_t kPrefixLength = 4;  // "if ("

// The text before the first delimiter, which is removed from rest together with the delimiter.
// A missing delimiter yields an empty piece and leaves rest as it is.
std::string TakeBefore(std::string_view& rest, std::string_view delimiter) {
  const std::size_t at = rest.find(delimiter);
  if (at == std::string_view::npos) return {};
  std::string piece(rest.substr(0, at));
  rest.remove_prefix(at + delimiter.size());
  return piece;
}

bool NeedsQuotes(std::string_view line) {
  if (line.empty() || line.front() == '"') return true;
  for (char c : line) {
    if (c == ',' || c == '"' || static_cast<unsigned char>(c) <= ' ') return true;
  }
  return false;
}

// The value a component's property has now, when text names an existing "Component.Property".
std::optional<std::string> ReferencedValue(const std::vector<Component*>& components, std::string_view text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view componentName = text.substr(0, dot);
  for (Component* component : components) {
    if (script::IEquals(component->Name(), componentName)) return component->Property(text.substr(dot + 1));
  }
  return std::nullopt;
}

std::string Resolve(const std::vector<Component*>& components, const std::string& text) {
  std::optional<std::string> value = ReferencedValue(components, text);
  return value ? std::move(*value) : text;
}

Component* Find(const std::vector<Component*>& components, std::string_view name) {
  for (Component* component : components) {
    if (script::IEquals(component->Name(), name)) return component;
  }
  return nullptr;
}

// Main thread only, like every dialog.
int nestedEvaluations = 0;

}  // namespace

DialogRule ParseDialogRule(std::string_view line) {
  DialogRule rule;
  std::string_view rest = line.substr(std::min(line.size(), kPrefixLength));
  rule.negated = rest.find(kNotEquals) != std::string_view::npos;
  rule.sourceComponent = TakeBefore(rest, ".");
  rule.sourceProperty = TakeBefore(rest, rule.negated ? kNotEquals : kEquals);
  rule.compareValue = TakeBefore(rest, kThen);
  rule.targetComponent = TakeBefore(rest, ".");
  rule.targetProperty = TakeBefore(rest, kAssign);
  rule.newValue = TakeBefore(rest, ";");
  return rule;
}

std::string JoinRuleLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += ',';
    const std::string& line = lines[i];
    if (!NeedsQuotes(line)) {
      joined += line;
      continue;
    }
    joined += '"';
    for (char c : line) {
      if (c == '"') joined += '"';
      joined += c;
    }
    joined += '"';
  }
  return joined;
}

std::vector<std::string> SplitRuleLines(std::string_view rules) {
  std::vector<std::string> lines;
  if (rules.empty()) return lines;
  std::string line;
  std::size_t i = 0;
  while (true) {
    if (i < rules.size() && rules[i] == '"') {
      // Quoted: up to the closing quote, a doubled quote standing for one.
      for (++i; i < rules.size(); ++i) {
        if (rules[i] != '"') {
          line += rules[i];
        } else if (i + 1 < rules.size() && rules[i + 1] == '"') {
          line += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    }
    // Unquoted text, or whatever follows a closing quote, runs to the next comma.
    while (i < rules.size() && rules[i] != ',') line += rules[i++];
    lines.push_back(std::move(line));
    line.clear();
    if (i >= rules.size()) break;
    ++i;  // the comma
  }
  return lines;
}

void EvaluateDialogRules(DialogForm& dialog) {
  if (nestedEvaluations >= kMaxNestedRuleEvaluations) return;
  ++nestedEvaluations;
  struct Leave {
    ~Leave() { --nestedEvaluations; }
  } leave;

  const std::vector<Component*> components = dialog.Components();
  // Split once: a rule may change controls, never the rules text itself.
  for (const std::string& line : SplitRuleLines(dialog.rules)) {
    const DialogRule rule = ParseDialogRule(line);
    const std::string compareValue = Resolve(components, rule.compareValue);
    std::string current;
    if (Component* source = Find(components, rule.sourceComponent)) {
      current = source->Property(rule.sourceProperty).value_or("");
    }
    if ((current == compareValue) == rule.negated) continue;
    Component* target = Find(components, rule.targetComponent);
    if (target == nullptr) continue;
    // A value the property cannot take leaves it as it is, as a missing property does.
    (void)target->SetProperty(rule.targetProperty, Resolve(components, rule.newValue));
  }
}

}  // namespace vantrel::dialogs
