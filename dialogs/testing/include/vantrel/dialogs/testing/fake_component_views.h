#pragma once
// A tree view and a check-list box whose nodes and items are the component models of msi/testing,
// so that role-1 binding fills them with the run's components and tests read them back.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/dialogs/testing/fake_dialog.h"
#include "vantrel/msi/testing/model_component_views.h"

namespace vantrel::dialogs::testing {

// Selected and SelectedPath follow the model's selected node.
class FakeComponentTree : public FakeComponent {
 public:
  explicit FakeComponentTree(std::string name);

  msi::ComponentTree* AsComponentTree() override { return &model; }
  std::optional<std::string> Property(std::string_view name) const override;

  // What the user does: selects the node at that path (the tree reports a change), or asks for
  // the component-state menu of the selected node.
  void UserSelects(const std::vector<std::string>& path);
  void UserAsksForMenu() { Fire(ComponentEvent::kComponentMenu); }

  msi::testing::ModelTree model;
};

// Items and CheckedItems are the model's.
class FakeComponentCheckList : public FakeComponent {
 public:
  explicit FakeComponentCheckList(std::string name);

  msi::ComponentCheckList* AsComponentCheckList() override { return &model; }
  std::optional<std::string> Property(std::string_view name) const override;

  // What the user does: ticks or unticks an item (the list reports a check change).
  void UserChecks(std::size_t item, bool checked);

  msi::testing::ModelCheckList model;
};

}  // namespace vantrel::dialogs::testing
