// The dialog rules over any rules text: every line parses into pieces of itself, negated exactly
// when " <> " follows the prefix, a fully delimited rule written back reads the same, the lines
// survive joining and splitting, and evaluation against a small page ends without touching
// anything but the page's own properties.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/dialogs/dialog_rules.h"
#include "vantrel/dialogs/model_component.h"

using namespace vantrel::dialogs;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

class Page : public DialogForm {
 public:
  Page() : form_("TPoolTemplate", "Page") {
    form_.DefineProperty("Caption", "Page");
    Add("TRzCheckBox", "CheckBox1", {{"Checked", "False"}, {"Enabled", "True"}});
    Add("TButton", "Button1", {{"Caption", "&Next"}, {"Enabled", "False"}});
    Add("TEdit", "Edit1", {{"Text", "a, b <> c.d;"}});
    Add("TLabel", "b", {{"Caption", "Edit1.Text"}, {"Font.Style", "[fsBold]"}});
  }
  Component& Form() override { return form_; }
  std::vector<Component*> Components() override {
    std::vector<Component*> all;
    for (const auto& component : components_) all.push_back(component.get());
    return all;
  }

 private:
  void Add(const char* className, const char* name, std::vector<std::pair<const char*, const char*>> properties) {
    auto component = std::make_unique<ModelComponent>(className, name);
    for (const auto& [property, value] : properties) component->DefineProperty(property, value);
    components_.push_back(std::move(component));
  }

  ModelComponent form_;
  std::vector<std::unique_ptr<ModelComponent>> components_;
};

bool Same(const DialogRule& a, const DialogRule& b) {
  return a.negated == b.negated && a.sourceComponent == b.sourceComponent && a.sourceProperty == b.sourceProperty &&
         a.compareValue == b.compareValue && a.targetComponent == b.targetComponent &&
         a.targetProperty == b.targetProperty && a.newValue == b.newValue;
}

void CheckLine(std::string_view line) {
  const DialogRule rule = ParseDialogRule(line);
  const std::string_view rest = line.substr(std::min<std::size_t>(4, line.size()));
  Check(rule.negated == (rest.find(" <> ") != std::string_view::npos));
  for (const std::string* piece : {&rule.sourceComponent, &rule.sourceProperty, &rule.compareValue,
                                   &rule.targetComponent, &rule.targetProperty, &rule.newValue}) {
    Check(piece->size() <= rest.size() && rest.find(*piece) != std::string_view::npos);
  }
  const std::string written = rule.sourceComponent + "." + rule.sourceProperty + (rule.negated ? " <> " : " = ") +
                              rule.compareValue + ")  THEN  " + rule.targetComponent + "." + rule.targetProperty +
                              " := " + rule.newValue + ";";
  // Every delimiter was where the pieces say: the rule written back reads the same.
  if (rest.starts_with(written)) Check(Same(ParseDialogRule("if (" + written), rule));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::vector<std::string> lines = SplitRuleLines(text);
  for (const std::string& line : lines) CheckLine(line);
  Check(SplitRuleLines(JoinRuleLines(lines)) == lines);

  Page page;
  page.rules = std::string(text);
  EvaluateDialogRules(page);
  // Rules assign through existing properties only, and never reach the page itself.
  Check(page.Form().Property("Caption") == "Page");
  for (Component* component : page.Components()) {
    Check(component->Property("Hint").has_value());
    Check(!component->Property("NoSuchProperty").has_value());
  }
  return 0;
}
