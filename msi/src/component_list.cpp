/*
 * Keeps the components as parallel string lists: names, states and descriptions share an index,
 * while deleted, hidden and locked hold names, and the size table holds name and size lines in
 * alternation. Every lookup is case-insensitive and takes the first match. Define adds or
 * refreshes entries, and the queries and SelectedTotal read them back. FillTree and FillCheckList
 * show the list in a ComponentTree or ComponentCheckList, and ApplyCheckList, SetNodeSelection and
 * ApplyMenuItem carry the user's choices back. A tree node finds its component through node data
 * holding index + 1, so data 0 marks a node that stands for no component.
 */
#include "vantrel/msi/component_list.h"

#include <algorithm>

#include "vantrel/script/ascii.h"
#include "vantrel/script/command_context.h"
#include "vantrel/script/mathematics.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::msi {
namespace {

using script::IEquals;

// Returns the index of the first case-insensitive match, so a later duplicate of the same name is
// never reached.
std::optional<std::size_t> FindInList(const std::vector<std::string>& list, std::string_view name) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (IEquals(list[i], name)) return i;
  }
  return std::nullopt;
}

bool InList(const std::vector<std::string>& list, std::string_view name) { return FindInList(list, name).has_value(); }

// Erases only the first match and does nothing when the name is absent.
void RemoveFirst(std::vector<std::string>& list, std::string_view name) {
  if (const auto at = FindInList(list, name)) list.erase(list.begin() + static_cast<std::ptrdiff_t>(*at));
}

// The name or any ancestor (cutting the last "\" level off, repeatedly) is in the list.
bool NameOrAncestorIn(const std::vector<std::string>& list, std::string_view name) {
  while (true) {
    if (InList(list, name)) return true;
    const std::size_t cut = name.rfind('\\');
    if (cut == std::string_view::npos) return false;
    name = name.substr(0, cut);
  }
}

// Keeps every level, empty ones included: "A\B\C" gives three levels, "A\" gives "A" and "", and
// an empty name gives one empty level.
std::vector<std::string_view> SplitLevels(std::string_view name) {
  std::vector<std::string_view> levels;
  std::size_t start = 0;
  while (true) {
    const std::size_t cut = name.find('\\', start);
    levels.push_back(name.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
    if (cut == std::string_view::npos) return levels;
    start = cut + 1;
  }
}

// Takes the first node of that text in the order given; 0 stands for no node.
TreeNode FindNodeByText(const std::vector<TreeNode>& nodes, const ComponentTree& tree, std::string_view text) {
  for (const TreeNode node : nodes) {
    if (IEquals(tree.NodeText(node), text)) return node;
  }
  return 0;
}

std::string_view StateText(bool selected) { return script::BoolText(selected); }

// An index past the end of the state list counts as not selected, so a short list loaded from a
// file reads as unselected.
bool StateAt(const std::vector<std::string>& states, std::size_t index) {
  return index < states.size() && script::IsTrue(states[index]);
}

}  // namespace

// The baseline is cleared along with the lists, and the size table starts again from the compiled
// table.
void ComponentList::Reset(const std::vector<std::string>& compiledSizeTable) {
  lists_ = {};
  baseline_ = 0;
  lists_.sizeTable = compiledSizeTable;
}

// When untranslatedName has a nonzero size, a pair carrying that size under the new name is
// appended first. The check further down then finds the name and adds no "0" pair for it.
void ComponentList::Define(std::string_view name, bool selected, std::string_view description,
                           std::string_view untranslatedName) {
  if (!untranslatedName.empty()) {
    if (const std::int64_t size = Size(untranslatedName); size != 0) {
      lists_.sizeTable.emplace_back(name);
      lists_.sizeTable.push_back(std::to_string(size));
    }
  }
  auto& names = lists_.names;
  std::size_t index = 0;
  // A name defined again keeps its index and is taken off the deleted list, which brings a deleted
  // component back.
  if (const auto existing = IndexOf(name)) {
    index = *existing;
    RemoveFirst(lists_.deleted, name);
  } else {
    index = names.size();
    names.emplace_back(name);
  }
  if (lists_.descriptions.size() <= index) lists_.descriptions.resize(index + 1);
  lists_.descriptions[index] = std::string(description);
  // Every defined name gets a size pair, and "0" is used when the table has none.
  if (!InList(lists_.sizeTable, name)) {
    lists_.sizeTable.emplace_back(name);
    lists_.sizeTable.emplace_back("0");
  }
  // A redefinition keeps the selection it has; a state list that a loaded file left short is
  // padded so states stay parallel to names.
  if (lists_.states.size() <= index) lists_.states.resize(index + 1);
  if (lists_.states[index].empty()) lists_.states[index] = std::string(StateText(selected));
}

void ComponentList::Delete(std::string_view name) {
  // Only known names that are not yet deleted are added, so this adds no duplicate to the deleted
  // list. The name stays in names and keeps its index.
  if (Exists(name) && !Deleted(name)) lists_.deleted.emplace_back(name);
}

bool ComponentList::Selected(std::string_view name) const {
  const auto index = IndexOf(name);
  // A deleted component reads as unselected whatever its state line says.
  return index && !Deleted(name) && StateAt(lists_.states, *index);
}

// An unknown name is ignored; otherwise the state list is padded up to the index first.
void ComponentList::SetSelected(std::string_view name, bool selected) {
  const auto index = IndexOf(name);
  if (!index) return;
  if (lists_.states.size() <= *index) lists_.states.resize(*index + 1);
  lists_.states[*index] = std::string(StateText(selected));
}

std::int64_t ComponentList::Size(std::string_view name) const {
  const auto& table = lists_.sizeTable;
  const auto at = FindInList(table, name);
  // The size is the line after the name's first match. A name on the table's last line, or a size
  // that does not parse, gives 0.
  if (!at || *at + 1 >= table.size()) return 0;
  return script::ParseInt64(table[*at + 1]).value_or(0);
}

// Returns false for text that does not parse or for a name never defined, and changes nothing in
// either case. The value is stored as it prints after parsing.
bool ComponentList::SetSize(std::string_view name, std::string_view sizeText) {
  const auto size = script::ParseInt64(sizeText);
  if (!size || !Exists(name)) return false;
  auto& table = lists_.sizeTable;
  const auto at = FindInList(table, name);
  if (at && *at + 1 < table.size()) {
    table[*at + 1] = std::to_string(*size);
  } else if (at) {
    // The name is the table's last line: its size line is missing, so this one completes the pair.
    table.push_back(std::to_string(*size));
  } else {
    table.emplace_back(name);
    table.push_back(std::to_string(*size));
  }
  return true;
}

// Adds up the sizes of the selected components that are not deleted and subtracts the baseline.
// For example, selected sizes 100 and 50 with a baseline of 30 give 120.
std::int64_t ComponentList::SelectedTotal() const {
  // Sizes come from files and the script: a sum past 64 bits wraps instead of being undefined.
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < lists_.names.size(); ++i) {
    const std::string& name = lists_.names[i];
    if (StateAt(lists_.states, i) && !Deleted(name)) total += static_cast<std::uint64_t>(Size(name));
  }
  // The subtraction is also unsigned, so a total below the baseline comes back negative: a total
  // of 10 with a baseline of 30 gives -20.
  return static_cast<std::int64_t>(total - static_cast<std::uint64_t>(baseline_));
}

// Locking adds only a known name, and only once. Unlocking removes the first entry.
void ComponentList::SetChoice(std::string_view name, bool userMayChoose) {
  if (userMayChoose) {
    RemoveFirst(lists_.locked, name);
  } else if (Exists(name) && !InList(lists_.locked, name)) {
    lists_.locked.emplace_back(name);
  }
}

void ComponentList::SetVisibility(std::string_view name, bool visible) {
  if (visible) {
    RemoveFirst(lists_.hidden, name);
  } else if (Exists(name) && !InList(lists_.hidden, name)) {
    lists_.hidden.emplace_back(name);
  }
}

bool ComponentList::Exists(std::string_view name) const { return IndexOf(name).has_value(); }
bool ComponentList::Deleted(std::string_view name) const { return InList(lists_.deleted, name); }
// Both Hidden and Locked also apply to descendants: hiding "A" hides "A\B" as well.
bool ComponentList::Hidden(std::string_view name) const { return NameOrAncestorIn(lists_.hidden, name); }
bool ComponentList::Locked(std::string_view name) const { return NameOrAncestorIn(lists_.locked, name); }

std::string ComponentList::Description(std::string_view name) const {
  const auto index = IndexOf(name);
  // Returns an empty string for an unknown name or for an index the description list has not
  // reached.
  if (!index || *index >= lists_.descriptions.size()) return {};
  return lists_.descriptions[*index];
}

std::optional<std::size_t> ComponentList::IndexOf(std::string_view name) const {
  return FindInList(lists_.names, name);
}

// Rebuilds the tree from scratch. Each shown name gets a path of nodes with one node per level,
// and a path shares any level whose text already exists. Only the last node of each path gets an
// image and data i + 1. Levels created only as parents keep data 0, so they map to no component.
void ComponentList::FillTree(ComponentTree& tree) const {
  tree.ClearNodes();
  for (std::size_t i = 0; i < lists_.names.size(); ++i) {
    const std::string& name = lists_.names[i];
    if (IEquals(name, kPredefinedComponent) || Deleted(name) || Hidden(name)) continue;
    TreeNode node = 0;
    bool first = true;
    for (const std::string_view level : SplitLevels(name)) {
      // The first level attaches to the first node of that text anywhere in the tree, not only
      // among the roots.
      TreeNode found = FindNodeByText(first ? tree.AllNodes() : tree.ChildNodes(node), tree, level);
      // A level that is missing is created under the node reached so far, or as a root for the
      // first level.
      if (found == 0) found = tree.AddNode(first ? 0 : node, level);
      node = found;
      first = false;
    }
    // Two names that reach the same node case-insensitively share it, and the later one's state
    // and data stay on it.
    tree.SetNodeImage(node, StateAt(lists_.states, i) ? kImageSelected : kImageNotSelected);
    tree.SetNodeData(node, static_cast<std::int64_t>(i) + 1);
  }
}

// The list is flat: names containing "\" are left out. The plain hidden check is therefore enough,
// because a top-level name has no ancestor.
void ComponentList::FillCheckList(ComponentCheckList& list) const {
  list.ClearItems();
  for (std::size_t i = 0; i < lists_.names.size(); ++i) {
    const std::string& name = lists_.names[i];
    if (IEquals(name, kPredefinedComponent) || Deleted(name) || InList(lists_.hidden, name) ||
        name.find('\\') != std::string::npos) {
      continue;
    }
    list.AddItem(name, StateAt(lists_.states, i));
  }
}

// Each item's text works as a case-insensitive prefix, so the item "A" also sets "A\B". Locked
// names are skipped. After every matching name, the item's tick is rewritten from that name's
// state, so the last match decides what the item shows.
void ComponentList::ApplyCheckList(ComponentCheckList& list) {
  for (std::size_t item = 0; item < list.ItemCount(); ++item) {
    const bool checked = list.ItemChecked(item);
    const std::string prefix = list.ItemText(item);
    for (std::size_t i = 0; i < lists_.names.size(); ++i) {
      const std::string& name = lists_.names[i];
      if (!script::IStartsWith(name, prefix)) continue;
      if (!Locked(name)) SetSelected(name, checked);
      // A locked component springs back: the item shows the state the component kept.
      list.SetItemChecked(item, StateAt(lists_.states, i));
    }
  }
}

// A node that maps to a component gets its state and image set, and this happens even when the
// component is locked. Nodes without a component keep their image. In the recursion, a child whose
// component is locked is skipped together with its whole subtree.
void ComponentList::SetNodeSelection(ComponentTree& tree, TreeNode node, bool withSubComponents, bool selected) {
  if (const auto component = ComponentOfNode(tree, node)) {
    SetSelected(*component, selected);
    tree.SetNodeImage(node, selected ? kImageSelected : kImageNotSelected);
  }
  if (!withSubComponents) return;
  for (const TreeNode child : tree.ChildNodes(node)) {
    const auto component = ComponentOfNode(tree, child);
    if (component && Locked(*component)) continue;
    SetNodeSelection(tree, child, true, selected);
  }
}

// Handle 0 is ignored. Both install choices also select every ancestor one by one, without their
// other children, while the "not" choices only clear.
void ComponentList::ApplyMenuItem(ComponentTree& tree, TreeNode node, ComponentMenuItem item) {
  if (node == 0) return;
  const auto selectAncestors = [&] {
    for (TreeNode parent = tree.ParentNode(node); parent != 0; parent = tree.ParentNode(parent)) {
      SetNodeSelection(tree, parent, false, true);
    }
  };
  switch (item) {
    case ComponentMenuItem::kNone:
      return;
    case ComponentMenuItem::kInstall:
      SetNodeSelection(tree, node, false, true);
      selectAncestors();
      return;
    case ComponentMenuItem::kInstallEntireFeature:
      SetNodeSelection(tree, node, true, true);
      selectAncestors();
      return;
    case ComponentMenuItem::kEntireUnavailable:
    case ComponentMenuItem::kNotWithSubComponents:
      SetNodeSelection(tree, node, true, false);
      return;
    case ComponentMenuItem::kNotThisOnly:
      SetNodeSelection(tree, node, false, false);
      return;
  }
}

// Node data is index + 1. Data of 0, a negative value or anything past the name count gives
// nullopt, and data 3 gives names[2].
std::optional<std::string> ComponentList::ComponentOfNode(const ComponentTree& tree, TreeNode node) const {
  if (node == 0) return std::nullopt;
  const std::int64_t data = tree.NodeData(node);
  if (data <= 0 || static_cast<std::uint64_t>(data) > lists_.names.size()) return std::nullopt;
  return lists_.names[static_cast<std::size_t>(data - 1)];
}

// The list belongs to the run and is reached through the run's extensions.
ComponentList& ComponentsOf(script::ScriptRun& run) { return run.Extensions().Get<ComponentList>(); }

}  // namespace vantrel::msi
