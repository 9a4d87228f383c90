// Role-1 component trees and check lists: they show the run's components, the user's ticks go
// back into the component list, and a tree node opens the component-state menu.

#include <optional>
#include <string>

#include "binding_internal.h"
#include "vantrel/dialogs/dialog_rules.h"

namespace vantrel::dialogs {

namespace {

// The name whose lock decides whether the user may change a node: its component, or for a node
// made only as an intermediate level its path (a locked parent locks it as well).
std::string NodeName(const msi::ComponentList& components, const msi::ComponentTree& tree, msi::TreeNode node) {
  if (std::optional<std::string> name = components.ComponentOfNode(tree, node)) return *name;
  std::string path = tree.NodeText(node);
  for (msi::TreeNode parent = tree.ParentNode(node); parent != 0; parent = tree.ParentNode(parent)) {
    path = tree.NodeText(parent) + "\\" + path;
  }
  return path;
}

}  // namespace

bool FillComponentTree(DialogEnvironment& environment, Component& component) {
  msi::ComponentTree* tree = component.AsComponentTree();
  if (environment.components == nullptr || tree == nullptr) return false;
  environment.components->FillTree(*tree);
  tree->ExpandAllAndSelectFirst();
  return true;
}

bool FillComponentCheckList(DialogEnvironment& environment, Component& component) {
  msi::ComponentCheckList* list = component.AsComponentCheckList();
  if (environment.components == nullptr || list == nullptr) return false;
  environment.components->FillCheckList(*list);
  return true;
}

void ApplyComponentCheckList(DialogEnvironment& environment, Component& component) {
  msi::ComponentCheckList* list = component.AsComponentCheckList();
  if (environment.components == nullptr || list == nullptr) return;
  environment.components->ApplyCheckList(*list);
}

void RunComponentMenu(DialogForm& dialog, DialogEnvironment& environment, Component& component) {
  if (EventsSuppressed()) return;
  msi::ComponentList* components = environment.components;
  msi::ComponentTree* tree = component.AsComponentTree();
  if (components == nullptr || tree == nullptr || !environment.componentMenu) return;
  const msi::TreeNode node = tree->SelectedNode();
  if (node == 0 || components->Locked(NodeName(*components, *tree, node))) return;
  const msi::ComponentMenuItem item = environment.componentMenu(dialog, component);
  if (item == msi::ComponentMenuItem::kNone) return;
  components->ApplyMenuItem(*tree, node, item);
  tree->Repaint();
  RefreshInfoTexts(dialog, environment);
  EvaluateDialogRules(dialog);
}

}  // namespace vantrel::dialogs
