/*
 * Component fakes whose selection and check properties are computed from the msi testing models
 * instead of being stored, while every other property name goes to FakeComponent. The user actions
 * change the model first and then fire the event a real control would send, so a handler reads the
 * new state.
 */
#include "vantrel/dialogs/testing/fake_component_views.h"

#include "vantrel/dialogs/dialog_text.h"

namespace vantrel::dialogs::testing {

FakeComponentTree::FakeComponentTree(std::string name) : FakeComponent("TTreeView", std::move(name)) {}

std::optional<std::string> FakeComponentTree::Property(std::string_view name) const {
  const bool selectedText = script::IEquals(name, prop::kSelected);
  // Both names are matched ignoring case.
  if (!selectedText && !script::IEquals(name, prop::kSelectedPath)) return FakeComponent::Property(name);
  msi::TreeNode node = model.SelectedNode();
  // Node 0 means nothing is selected; both properties then read as an empty string rather than as
  // absent.
  if (node == 0) return std::string();
  std::string text = model.NodeText(node);
  if (selectedText) return text;
  // Prefixes each ancestor's text, so node "B" under root "A" gives "A\B".
  for (node = model.ParentNode(node); node != 0; node = model.ParentNode(node)) text = model.NodeText(node) + "\\" + text;
  return text;
}

void FakeComponentTree::UserSelects(const std::vector<std::string>& path) {
  model.SelectNode(model.NodeAt(path));
  Fire(ComponentEvent::kChange);
}

FakeComponentCheckList::FakeComponentCheckList(std::string name) : FakeComponent("TCheckListBox", std::move(name)) {}

std::optional<std::string> FakeComponentCheckList::Property(std::string_view name) const {
  const bool items = script::IEquals(name, prop::kItems);
  if (!items && !script::IEquals(name, prop::kCheckedItems)) return FakeComponent::Property(name);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < model.ItemCount(); ++i) {
    if (items || model.ItemChecked(i)) lines.push_back(model.ItemText(i));
  }
  // Items lists every item, and CheckedItems lists only the ticked ones, in model order.
  return JoinLines(lines);
}

void FakeComponentCheckList::UserChecks(std::size_t item, bool checked) {
  model.SetItemChecked(item, checked);
  Fire(ComponentEvent::kClickCheck);
}

}  // namespace vantrel::dialogs::testing
