#pragma once
// The two controls that show the setup's components, as the component operations see them: a tree
// of nodes (the component tree) and a list of check boxes (the component check list). The Windows
// toolkit backs them with a tree view and a check-list box; host tests with models in memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::msi {

// A node of a component tree; 0 is no node.
using TreeNode = std::intptr_t;

// Node images: the component is not selected (0) or selected (1), as normal and selected image.
inline constexpr int kImageNotSelected = 0;
inline constexpr int kImageSelected = 1;

class ComponentTree {
 public:
  virtual ~ComponentTree() = default;

  virtual void ClearNodes() = 0;
  // Every node in tree order: depth first, a node before its children, as the tree lists them.
  virtual std::vector<TreeNode> AllNodes() const = 0;
  // Children of a node in order; the root nodes for 0.
  virtual std::vector<TreeNode> ChildNodes(TreeNode parent) const = 0;
  // 0 for a root node.
  virtual TreeNode ParentNode(TreeNode node) const = 0;
  virtual std::string NodeText(TreeNode node) const = 0;
  // Appends a node as the last child of parent (a root node when parent is 0).
  virtual TreeNode AddNode(TreeNode parent, std::string_view text) = 0;
  // Normal and selected image alike.
  virtual void SetNodeImage(TreeNode node, int image) = 0;
  virtual int NodeImage(TreeNode node) const = 0;
  // The component a node stands for: its index + 1; 0 for a node made only as an intermediate level.
  virtual void SetNodeData(TreeNode node, std::int64_t data) = 0;
  virtual std::int64_t NodeData(TreeNode node) const = 0;
  // The node the user selected; 0 for none.
  virtual TreeNode SelectedNode() const = 0;
  // After filling: every node expanded and the first node selected.
  virtual void ExpandAllAndSelectFirst() = 0;
  // Redraws the tree after node images changed.
  virtual void Repaint() {}
};

class ComponentCheckList {
 public:
  virtual ~ComponentCheckList() = default;

  virtual void ClearItems() = 0;
  virtual void AddItem(std::string_view text, bool checked) = 0;
  virtual std::size_t ItemCount() const = 0;
  virtual std::string ItemText(std::size_t item) const = 0;
  virtual bool ItemChecked(std::size_t item) const = 0;
  virtual void SetItemChecked(std::size_t item, bool checked) = 0;
};

}  // namespace vantrel::msi
