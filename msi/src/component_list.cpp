#include "vantrel/msi/component_list.h"

#include "vantrel/script/command_context.h"

namespace vantrel::msi {

void ComponentList::Reset(const std::vector<std::string>& compiledSizeTable) {
  lists_ = {};
  baseline_ = 0;
  lists_.sizeTable = compiledSizeTable;
}

void ComponentList::Define(std::string_view, bool, std::string_view, std::string_view) {}
void ComponentList::Delete(std::string_view) {}
bool ComponentList::Selected(std::string_view) const { return false; }
void ComponentList::SetSelected(std::string_view, bool) {}
std::int64_t ComponentList::Size(std::string_view) const { return 0; }
bool ComponentList::SetSize(std::string_view, std::string_view) { return false; }
std::int64_t ComponentList::SelectedTotal() const { return 0; }
void ComponentList::SetChoice(std::string_view, bool) {}
void ComponentList::SetVisibility(std::string_view, bool) {}
bool ComponentList::Exists(std::string_view) const { return false; }
bool ComponentList::Deleted(std::string_view) const { return false; }
bool ComponentList::Hidden(std::string_view) const { return false; }
bool ComponentList::Locked(std::string_view) const { return false; }
std::string ComponentList::Description(std::string_view) const { return {}; }
std::optional<std::size_t> ComponentList::IndexOf(std::string_view) const { return std::nullopt; }
void ComponentList::FillTree(ComponentTree&) const {}
void ComponentList::FillCheckList(ComponentCheckList&) const {}
void ComponentList::ApplyCheckList(ComponentCheckList&) {}
void ComponentList::SetNodeSelection(ComponentTree&, TreeNode, bool, bool) {}
void ComponentList::ApplyMenuItem(ComponentTree&, TreeNode, ComponentMenuItem) {}
std::optional<std::string> ComponentList::ComponentOfNode(const ComponentTree&, TreeNode) const { return std::nullopt; }

ComponentList& ComponentsOf(script::ScriptRun& run) { return run.Extensions().Get<ComponentList>(); }

}  // namespace vantrel::msi
