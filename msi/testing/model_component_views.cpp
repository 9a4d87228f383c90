/*
 * Holds a component tree and a check list in memory. Node handles are index + 1 into nodes_, with
 * 0 standing for no node and for the root level. Each node keeps its parent and its children in
 * insertion order, and the roots are kept apart. Every handle access goes through At, which throws
 * std::out_of_range for a handle outside 1..count. ClearNodes starts the handles again from 1.
 */
#include "vantrel/msi/testing/model_component_views.h"

#include <stdexcept>

#include "vantrel/script/ascii.h"

namespace vantrel::msi::testing {

const ModelTree::Node& ModelTree::At(TreeNode node) const {
  if (node <= 0 || static_cast<std::size_t>(node) > nodes_.size()) throw std::out_of_range("no such tree node");
  return nodes_[static_cast<std::size_t>(node - 1)];
}

ModelTree::Node& ModelTree::At(TreeNode node) {
  // The non-const overload reuses the const one's range check.
  return const_cast<Node&>(static_cast<const ModelTree&>(*this).At(node));
}

// The selection and the expanded flag are reset as well; the repaint count is kept.
void ModelTree::ClearNodes() {
  nodes_.clear();
  roots_.clear();
  selected_ = 0;
  expanded_ = false;
}

// Visits depth first, each node before its children. Roots A (with child B) and C give A, B, C.
void ModelTree::Walk(TreeNode node, std::vector<TreeNode>& out) const {
  out.push_back(node);
  for (const TreeNode child : At(node).children) Walk(child, out);
}

std::vector<TreeNode> ModelTree::AllNodes() const {
  std::vector<TreeNode> out;
  for (const TreeNode root : roots_) Walk(root, out);
  return out;
}

// Parent 0 gives the roots, and the result is a copy of the list.
std::vector<TreeNode> ModelTree::ChildNodes(TreeNode parent) const { return parent == 0 ? roots_ : At(parent).children; }

TreeNode ModelTree::ParentNode(TreeNode node) const { return At(node).parent; }

std::string ModelTree::NodeText(TreeNode node) const { return At(node).text; }

TreeNode ModelTree::AddNode(TreeNode parent, std::string_view text) {
  // The parent is checked before anything is pushed, so a bad handle leaves the tree unchanged.
  if (parent != 0) At(parent);  // throws for a stale handle
  nodes_.push_back({parent, std::string(text), kImageNotSelected, 0, {}});
  const auto node = static_cast<TreeNode>(nodes_.size());
  (parent == 0 ? roots_ : At(parent).children).push_back(node);
  return node;
}

void ModelTree::SetNodeImage(TreeNode node, int image) { At(node).image = image; }
int ModelTree::NodeImage(TreeNode node) const { return At(node).image; }
void ModelTree::SetNodeData(TreeNode node, std::int64_t data) { At(node).data = data; }
std::int64_t ModelTree::NodeData(TreeNode node) const { return At(node).data; }

void ModelTree::ExpandAllAndSelectFirst() {
  expanded_ = true;
  selected_ = roots_.empty() ? 0 : roots_.front();
}

// Each text matches the first child of that text, case-insensitively. An empty path gives 0.
TreeNode ModelTree::NodeAt(const std::vector<std::string>& path) const {
  TreeNode node = 0;
  for (const std::string& text : path) {
    TreeNode next = 0;
    for (const TreeNode child : ChildNodes(node)) {
      if (script::IEquals(At(child).text, text)) {
        next = child;
        break;
      }
    }
    if (next == 0) return 0;
    node = next;
  }
  return node;
}

std::vector<std::string> ModelTree::Outline() const {
  std::vector<std::string> lines;
  for (const TreeNode node : AllNodes()) {
    std::size_t depth = 0;
    // The depth is the number of parents, so child B of a root is written as "  B [0]".
    for (TreeNode up = At(node).parent; up != 0; up = At(up).parent) ++depth;
    std::string line(depth * 2, ' ');
    line += At(node).text + " [" + std::to_string(At(node).image) + "]";
    if (At(node).data != 0) line += " #" + std::to_string(At(node).data);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> ModelCheckList::Lines() const {
  std::vector<std::string> lines;
  for (const Item& item : items_) lines.push_back((item.checked ? "[x] " : "[ ] ") + item.text);
  return lines;
}

}  // namespace vantrel::msi::testing
