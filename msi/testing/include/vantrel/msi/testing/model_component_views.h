#pragma once
// A component tree and a component check list held in memory, for host tests of the component
// operations and of the dialogs that show them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/msi/component_views.h"

namespace vantrel::msi::testing {

class ModelTree : public ComponentTree {
 public:
  void ClearNodes() override;
  std::vector<TreeNode> AllNodes() const override;
  std::vector<TreeNode> ChildNodes(TreeNode parent) const override;
  TreeNode ParentNode(TreeNode node) const override;
  std::string NodeText(TreeNode node) const override;
  TreeNode AddNode(TreeNode parent, std::string_view text) override;
  void SetNodeImage(TreeNode node, int image) override;
  int NodeImage(TreeNode node) const override;
  void SetNodeData(TreeNode node, std::int64_t data) override;
  std::int64_t NodeData(TreeNode node) const override;
  TreeNode SelectedNode() const override { return selected_; }
  void ExpandAllAndSelectFirst() override;
  void Repaint() override { ++repaints_; }

  // What a user does.
  void SelectNode(TreeNode node) { selected_ = node; }
  // The node reached by node texts from the roots ("A", "B" = child B of root A); 0 when none.
  TreeNode NodeAt(const std::vector<std::string>& path) const;
  // The tree as indented lines: two spaces per level, text, then " [image]" and " #data" when data
  // is not 0. "A [1] #1", "  B [0]", ...
  std::vector<std::string> Outline() const;

  bool Expanded() const noexcept { return expanded_; }
  int Repaints() const noexcept { return repaints_; }

 private:
  struct Node {
    TreeNode parent = 0;
    std::string text;
    int image = kImageNotSelected;
    std::int64_t data = 0;
    std::vector<TreeNode> children;
  };
  const Node& At(TreeNode node) const;
  Node& At(TreeNode node);
  void Walk(TreeNode node, std::vector<TreeNode>& out) const;

  std::vector<Node> nodes_;  // node handle = index + 1
  std::vector<TreeNode> roots_;
  TreeNode selected_ = 0;
  bool expanded_ = false;
  int repaints_ = 0;
};

class ModelCheckList : public ComponentCheckList {
 public:
  void ClearItems() override { items_.clear(); }
  void AddItem(std::string_view text, bool checked) override { items_.push_back({std::string(text), checked}); }
  std::size_t ItemCount() const override { return items_.size(); }
  std::string ItemText(std::size_t item) const override { return items_.at(item).text; }
  bool ItemChecked(std::size_t item) const override { return items_.at(item).checked; }
  void SetItemChecked(std::size_t item, bool checked) override { items_.at(item).checked = checked; }

  // The items as "[x] text" or "[ ] text".
  std::vector<std::string> Lines() const;

 private:
  struct Item {
    std::string text;
    bool checked = false;
  };
  std::vector<Item> items_;
};

}  // namespace vantrel::msi::testing
