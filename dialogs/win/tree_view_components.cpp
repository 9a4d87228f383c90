// TTreeView (nodes from the definition) and TPTShellTree (the folders of the drives, opened on
// the way to Path).
#include <algorithm>
#include <cstdint>
#include <span>

#include <windowsx.h>

#include "extended_component.h"
#include "vantrel/dialogs/win/main_window.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {
namespace {

// One line of the Items text: its text without the indent, and the lines nested under it.
struct TreeNode {
  std::string text;
  std::vector<TreeNode> children;
};

// Lines indented with tabs (or blanks) nest under the line above them, as a tree's item editor
// saves them.
std::vector<TreeNode> NodesFromLines(const std::vector<std::string>& lines) {
  std::vector<TreeNode> roots;
  // Stack of open levels, each pairing an indent width with the sibling list that lines of that
  // width join. The bottom entry (indent 0, roots) is never popped.
  std::vector<std::pair<std::size_t, std::vector<TreeNode>*>> levels{{0, &roots}};
  std::vector<std::size_t> depths;
  for (const std::string& line : lines) {
    const std::size_t indent = line.find_first_not_of("\t ");
    // Lines that are empty or hold only tabs and blanks are skipped. A tab and a blank each count
    // as one character of indent.
    if (indent == std::string::npos) continue;
    // Close the levels that are not ancestors of this line.
    while (levels.size() > 1 && levels.back().first > indent) levels.pop_back();
    std::vector<TreeNode>* siblings = levels.back().second;
    // A deeper line nests under the last sibling, and only one level is opened however much deeper
    // it is. For "A", "\tB", "\t\tC", "\tD": B opens level 1 under A, C opens level 2 under B, and
    // D pops level 2 and joins B. A deeper first line has no sibling to nest under, so it joins
    // the current list.
    if (levels.back().first < indent && !siblings->empty()) {
      siblings = &siblings->back().children;
      levels.push_back({indent, siblings});
    }
    siblings->push_back(TreeNode{line.substr(indent), {}});
  }
  return roots;
}

// The reverse of NodesFromLines: one tab per depth, each parent before its children, which is the
// form the Items text uses.
void LinesFromNodes(const std::vector<TreeNode>& nodes, std::size_t depth, std::vector<std::string>& lines) {
  for (const TreeNode& node : nodes) {
    lines.push_back(std::string(depth, '\t') + node.text);
    LinesFromNodes(node.children, depth + 1, lines);
  }
}

// The node records a form designer stores in "Items.Data" / "Items.NodeData": the number of root
// nodes, then per node (depth first) a 32-bit record size and the record, which ends with the
// child count (32 bits), the text length (8 bits) and the text in 8-bit or UTF-16 characters.
class NodeRecordReader {
 public:
  // Only a view of the bytes is kept, so they must outlive the reader.
  explicit NodeRecordReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::optional<std::vector<TreeNode>> Read() {
    const auto count = Int32();
    if (!count) return std::nullopt;
    std::vector<TreeNode> nodes;
    // The whole input must be consumed; bytes left after the last node make the read fail.
    if (!ReadNodes(*count, 0, nodes) || offset_ != bytes_.size()) return std::nullopt;
    return nodes;
  }

 private:
  std::optional<std::int32_t> Int32() {
    // Written as a subtraction so it cannot overflow, which works because offset_ never passes the
    // size.
    if (bytes_.size() - offset_ < 4) return std::nullopt;
    const std::uint32_t value = bytes_[offset_] | (bytes_[offset_ + 1] << 8) | (bytes_[offset_ + 2] << 16) |
                                (static_cast<std::uint32_t>(bytes_[offset_ + 3]) << 24);
    offset_ += 4;
    return static_cast<std::int32_t>(value);
  }

  bool ReadNodes(std::int32_t count, int depth, std::vector<TreeNode>& nodes) {
    // Negative counts fail, and nesting deeper than 32 levels fails, so corrupt data cannot
    // recurse without bound.
    if (count < 0 || depth > 32) return false;
    for (std::int32_t i = 0; i < count; ++i) {
      const auto size = Int32();
      // A record needs at least 5 bytes (child count and text length) and must fit in what
      // remains.
      if (!size || *size < 5 || static_cast<std::size_t>(*size) > bytes_.size() - offset_) return false;
      const std::span<const std::uint8_t> record = bytes_.subspan(offset_, static_cast<std::size_t>(*size));
      // A node's children follow its record in the stream, so the offset moves past the record
      // before they are read.
      offset_ += static_cast<std::size_t>(*size);
      TreeNode node;
      std::int32_t children = 0;
      if (!Decode(record, node.text, children)) return false;
      if (!ReadNodes(children, depth + 1, node.children)) return false;
      nodes.push_back(std::move(node));
    }
    return true;
  }

  // Ignores the record's leading fields and finds the layout from its end. For each text length
  // from 0 upward, it tries 8-bit and then 16-bit characters, and the first fit wins: the byte
  // before the text must equal the length, and the four bytes before that must give a non-negative
  // child count. E.g. a 20-byte record ending in 3,'a','b','c' has at == 16, and its children come
  // from bytes 12 to 15.
  static bool Decode(std::span<const std::uint8_t> record, std::string& text, std::int32_t& children) {
    const std::size_t size = record.size();
    for (std::size_t length = 0; length < 256; ++length) {
      for (std::size_t width : {std::size_t{1}, std::size_t{2}}) {
        // This size check also guarantees at >= 4, so at - 4 stays inside the record.
        if (size < 5 + length * width) continue;
        const std::size_t at = size - 1 - length * width;
        if (record[at] != length) continue;
        children = static_cast<std::int32_t>(record[at - 4] | (record[at - 3] << 8) | (record[at - 2] << 16) |
                                             (static_cast<std::uint32_t>(record[at - 1]) << 24));
        if (children < 0) continue;
        text.clear();
        for (std::size_t c = 0; c < length; ++c) {
          const unsigned code = width == 1 ? record[at + 1 + c] : record[at + 1 + 2 * c] | (record[at + 2 + 2 * c] << 8);
          // Text is kept as 8-bit characters, so any code above 0xFF becomes '?'.
          text += code < 0x100 ? static_cast<char>(code) : '?';
        }
        return true;
      }
    }
    return false;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

// Posted to the tree itself after a click on a node's icon: the click has then finished selecting
// the node, and the menu opens over the node the user sees selected.
constexpr UINT kMenuRequestMessage = WM_APP + 0x61;
// The context-menu key, acted on when it is released.
constexpr UINT kContextMenuKey = VK_APPS;

// A tree view is also a component tree (msi::ComponentTree): role-1 trees get their nodes from the
// run's components, which are the nodes' data, with the hidden main window's node images.
class TreeViewComponent : public ExtendedComponent, public msi::ComponentTree {
 public:
  // Stored node records are tried in order, NodeData before Data. The first that parses completely
  // becomes the Items text as tab-indented lines.
  explicit TreeViewComponent(const FormObject& object) : ExtendedComponent(object) {
    for (std::string_view name : {"Items.NodeData", "Items.Data"}) {
      const std::vector<std::uint8_t>* data = BinaryProperty(object, name);
      if (data == nullptr) continue;
      if (auto nodes = NodeRecordReader(*data).Read()) {
        std::vector<std::string> lines;
        LinesFromNodes(*nodes, 0, lines);
        DefineProperty(prop::kItems, JoinLines(lines));
        break;
      }
    }
    DefineDefault(prop::kItems, "");
    DefineDefault("Selected", "");
    DefineDefault("SelectedPath", "");
    DefineDefault(prop::kReadOnly, "True");
    DefineDefault("HideSelection", "True");
  }

  void Create(const CreateContext& context) override {
    ExtendedComponent::Create(context);
    // HideSelection false shows the selection always, and ReadOnly false allows label editing;
    // both default to True.
    DWORD style = WS_CHILD | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT;
    if (!StoredBoolean("HideSelection", true)) style |= TVS_SHOWSELALWAYS;
    if (!StoredBoolean(prop::kReadOnly, true)) style |= TVS_EDITLABELS;
    HWND window = CreateChild(context, WC_TREEVIEWA, style, WS_EX_CLIENTEDGE);
    if (window == nullptr) return;
    // Subclasses the tree with KeyProc, passing this as reference data, before Fill inserts the
    // nodes.
    keys_.Attach(window, &KeyProc, reinterpret_cast<DWORD_PTR>(this));
    Fill();
  }

  // Only a created tree can serve as a component tree.
  msi::ComponentTree* AsComponentTree() override { return Handle() != nullptr ? this : nullptr; }

  // filling_ is raised so that selection changes caused by deleting the items fire no Change
  // event.
  void ClearNodes() override {
    filling_ = true;
    // The node images serve as normal and as state images.
    if (HIMAGELIST images = ComponentNodeImages()) {
      TreeView_SetImageList(Handle(), images, TVSIL_NORMAL);
      TreeView_SetImageList(Handle(), images, TVSIL_STATE);
    }
    TreeView_DeleteAllItems(Handle());
    filling_ = false;
  }

  // Depth-first order, each parent before its children.
  std::vector<msi::TreeNode> AllNodes() const override {
    std::vector<msi::TreeNode> nodes;
    CollectNodes(TreeView_GetRoot(Handle()), nodes);
    return nodes;
  }

  // 0 stands for the root level. Node handles travel as msi::TreeNode integers and are cast back
  // by Item.
  std::vector<msi::TreeNode> ChildNodes(msi::TreeNode parent) const override {
    std::vector<msi::TreeNode> nodes;
    HTREEITEM node = parent == 0 ? TreeView_GetRoot(Handle()) : TreeView_GetChild(Handle(), Item(parent));
    for (; node != nullptr; node = TreeView_GetNextSibling(Handle(), node)) nodes.push_back(Node(node));
    return nodes;
  }

  msi::TreeNode ParentNode(msi::TreeNode node) const override { return Node(TreeView_GetParent(Handle(), Item(node))); }
  std::string NodeText(msi::TreeNode node) const override { return NodeText(Item(node)); }

  msi::TreeNode AddNode(msi::TreeNode parent, std::string_view text) override {
    filling_ = true;
    HTREEITEM parentItem = parent == 0 ? TVI_ROOT : Item(parent);
    const HTREEITEM node = InsertNode(parentItem, std::string(text), 0, false);
    // The parent was inserted with no children flag, so it is marked here to make its expand
    // button show.
    if (parent != 0) {
      TVITEMA item{};
      item.mask = TVIF_CHILDREN;
      item.hItem = parentItem;
      item.cChildren = 1;
      ::SendMessageA(Handle(), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    filling_ = false;
    return Node(node);
  }

  void SetNodeImage(msi::TreeNode node, int image) override {
    TVITEMA item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = Item(node);
    item.iImage = image;
    // The same image is used whether the node is selected or not.
    item.iSelectedImage = image;
    ::SendMessageA(Handle(), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }

  int NodeImage(msi::TreeNode node) const override {
    TVITEMA item{};
    item.mask = TVIF_IMAGE;
    item.hItem = Item(node);
    ::SendMessageA(Handle(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
  }

  void SetNodeData(msi::TreeNode node, std::int64_t data) override {
    TVITEMA item{};
    item.mask = TVIF_PARAM;
    item.hItem = Item(node);
    item.lParam = static_cast<LPARAM>(data);
    ::SendMessageA(Handle(), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }

  std::int64_t NodeData(msi::TreeNode node) const override { return static_cast<std::int64_t>(NodeData(Item(node))); }
  msi::TreeNode SelectedNode() const override { return Node(TreeView_GetSelection(Handle())); }

  // Expands each node that has children, then selects the first root. Select clears the selection
  // on an empty tree and fires no Change event.
  void ExpandAllAndSelectFirst() override {
    for (msi::TreeNode node : AllNodes()) {
      if (TreeView_GetChild(Handle(), Item(node)) != nullptr) TreeView_Expand(Handle(), Item(node), TVE_EXPAND);
    }
    Select(TreeView_GetRoot(Handle()));
  }

  void Repaint() override { ::InvalidateRect(Handle(), nullptr, TRUE); }

  // Screen point of the menu: set when a click on an icon or the context-menu key asks for it.
  std::optional<POINT> MenuAnchor() const {
    // Nothing is returned while no node is selected. Otherwise the last stored anchor is returned,
    // which is empty until a menu has been requested.
    if (Handle() == nullptr || TreeView_GetSelection(Handle()) == nullptr) return std::nullopt;
    return menuAnchor_;
  }

  // Once the window exists, Items, Selected and SelectedPath are read from it live; before that,
  // and for other names, the stored values answer.
  std::optional<std::string> Property(std::string_view name) const override {
    if (Handle() != nullptr) {
      if (script::IEquals(name, prop::kItems)) {
        std::vector<std::string> lines;
        ReadLines(TreeView_GetRoot(Handle()), 0, lines);
        return JoinLines(lines);
      }
      const HTREEITEM selected = TreeView_GetSelection(Handle());
      if (script::IEquals(name, "Selected")) return selected != nullptr ? NodeText(selected) : std::string();
      // Node texts joined by backslashes from the root down, e.g. "A\B\C".
      if (script::IEquals(name, "SelectedPath")) return selected != nullptr ? NodePath(selected) : std::string();
    }
    return ExtendedComponent::Property(name);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, prop::kItems)) {
      Store(name, text);
      Fill();
      return true;
    }
    if (script::IEquals(name, "Selected")) {
      Store(name, text);
      // Selects the first node, depth first, whose text equals the value exactly. With no match,
      // Select receives null and the selection is cleared.
      if (Handle() != nullptr) Select(Find(TreeView_GetRoot(Handle()), text));
      return true;
    }
    if (script::IEquals(name, "HideSelection")) {
      const auto value = ParseBool(text);
      if (!value) return false;
      // An unparsable value is rejected and nothing changes; a valid one is stored in normal form.
      Store(name, BoolText(*value));
      if (Handle() != nullptr) {
        const LONG_PTR style = ::GetWindowLongPtrA(Handle(), GWL_STYLE);
        ::SetWindowLongPtrA(Handle(), GWL_STYLE, *value ? style & ~TVS_SHOWSELALWAYS : style | TVS_SHOWSELALWAYS);
        ::InvalidateRect(Handle(), nullptr, TRUE);
      }
      return true;
    }
    if (script::IEquals(name, prop::kReadOnly)) {
      const auto value = ParseBool(text);
      if (!value) return false;
      Store(name, BoolText(*value));
      if (Handle() != nullptr) {
        const LONG_PTR style = ::GetWindowLongPtrA(Handle(), GWL_STYLE);
        ::SetWindowLongPtrA(Handle(), GWL_STYLE, *value ? style & ~TVS_EDITLABELS : style | TVS_EDITLABELS);
      }
      return true;
    }
    return ExtendedComponent::SetProperty(name, text);
  }

  bool OnNotify(const NMHDR& header, LRESULT& result) override {
    result = 0;
    switch (header.code) {
      case TVN_SELCHANGEDA:
      case TVN_SELCHANGEDW:
        // Both codes are read through the A structure; only itemNew.hItem is used, and it sits at
        // the same offset in both.
        if (!filling_) OnSelectionChange(reinterpret_cast<const NMTREEVIEWA&>(header).itemNew.hItem);
        return true;
      case TVN_ITEMEXPANDINGA:
      case TVN_ITEMEXPANDINGW:
        OnExpanding(reinterpret_cast<const NMTREEVIEWA&>(header).itemNew.hItem);
        return true;
      case NM_CLICK:
      case NM_RCLICK:
        Fire(ComponentEvent::kMouseUp);
        if (Handle() != nullptr && ClickedOnIcon()) {
          // The button-down point is in client coordinates; it is converted to screen coordinates
          // and packed into lParam, and KeyProc unpacks it with sign extension, so negative screen
          // positions survive.
          POINT at = lastButtonDown_;
          ::ClientToScreen(Handle(), &at);
          ::PostMessageA(Handle(), kMenuRequestMessage, 0, MAKELPARAM(at.x, at.y));
        }
        return true;
      default:
        return false;
    }
  }

 protected:
  // Rebuilds the nodes from the stored Items text and expands every node that has children.
  // filling_ keeps these changes from firing Change.
  virtual void Fill() {
    filling_ = true;
    TreeView_DeleteAllItems(Handle());
    Insert(NodesFromLines(SplitLines(StoredText(prop::kItems))), TVI_ROOT);
    filling_ = false;
  }
  virtual void OnSelectionChange(HTREEITEM) { Fire(ComponentEvent::kChange); }
  virtual void OnExpanding(HTREEITEM) {}

  // mayHaveChildren sets cChildren, so the expand button shows before any child exists; the shell
  // tree loads folders lazily on expansion through this.
  HTREEITEM InsertNode(HTREEITEM parent, const std::string& text, LPARAM data, bool mayHaveChildren) {
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = const_cast<char*>(text.c_str());
    insert.item.lParam = data;
    insert.item.cChildren = mayHaveChildren ? 1 : 0;
    return reinterpret_cast<HTREEITEM>(::SendMessageA(Handle(), TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  }

  std::string NodeText(HTREEITEM node) const {
    // Text longer than the buffer comes back cut to 1023 characters.
    char buffer[1024] = {};
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = node;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    ::SendMessageA(Handle(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return buffer;
  }

  LPARAM NodeData(HTREEITEM node) const {
    TVITEMA item{};
    item.mask = TVIF_PARAM;
    item.hItem = node;
    ::SendMessageA(Handle(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return item.lParam;
  }

  // A selection made by code fires no Change event. EnsureVisible scrolls to the node and expands
  // its ancestors.
  void Select(HTREEITEM node) {
    filling_ = true;
    TreeView_SelectItem(Handle(), node);
    if (node != nullptr) TreeView_EnsureVisible(Handle(), node);
    filling_ = false;
  }

  // Raised around changes made by code; OnNotify passes no selection change on while it is true.
  bool filling_ = false;

 private:
  void Insert(const std::vector<TreeNode>& nodes, HTREEITEM parent) {
    for (const TreeNode& node : nodes) {
      HTREEITEM item = InsertNode(parent, node.text, 0, !node.children.empty());
      Insert(node.children, item);
      // Expanded only after its children are inserted.
      if (!node.children.empty()) TreeView_Expand(Handle(), item, TVE_EXPAND);
    }
  }

  // An msi::TreeNode holds the HTREEITEM value itself, so 0 maps to null and back.
  static HTREEITEM Item(msi::TreeNode node) { return reinterpret_cast<HTREEITEM>(node); }
  static msi::TreeNode Node(HTREEITEM item) { return reinterpret_cast<msi::TreeNode>(item); }

  void CollectNodes(HTREEITEM node, std::vector<msi::TreeNode>& nodes) const {
    for (; node != nullptr; node = TreeView_GetNextSibling(Handle(), node)) {
      nodes.push_back(Node(node));
      CollectNodes(TreeView_GetChild(Handle(), node), nodes);
    }
  }

  bool ClickedOnIcon() const {
    TVHITTESTINFO hit{};
    hit.pt = lastButtonDown_;
    const HTREEITEM node = TreeView_HitTest(Handle(), &hit);
    // Only a hit on the node's icon counts; hits on its text, button or indent do not.
    return node != nullptr && (hit.flags & TVHT_ONITEMICON) != 0;
  }

  // Below the selected node's text, where a menu opened from the keyboard belongs.
  void AnchorBelowSelection() {
    const HTREEITEM node = TreeView_GetSelection(Handle());
    RECT rect{};
    // With TRUE, the rectangle covers only the item's text.
    if (node == nullptr || !TreeView_GetItemRect(Handle(), node, &rect, TRUE)) return;
    POINT at{rect.left, rect.bottom};
    ::ClientToScreen(Handle(), &at);
    menuAnchor_ = at;
  }

  // Reads the live tree back into tab-indented lines, the same form that NodesFromLines parses.
  void ReadLines(HTREEITEM node, std::size_t depth, std::vector<std::string>& lines) const {
    for (; node != nullptr; node = TreeView_GetNextSibling(Handle(), node)) {
      lines.push_back(std::string(depth, '\t') + NodeText(node));
      ReadLines(TreeView_GetChild(Handle(), node), depth + 1, lines);
    }
  }

  std::string NodePath(HTREEITEM node) const {
    std::string path = NodeText(node);
    for (HTREEITEM parent = TreeView_GetParent(Handle(), node); parent != nullptr;
         parent = TreeView_GetParent(Handle(), parent)) {
      path = NodeText(parent) + "\\" + path;
    }
    return path;
  }

  HTREEITEM Find(HTREEITEM node, std::string_view text) const {
    for (; node != nullptr; node = TreeView_GetNextSibling(Handle(), node)) {
      if (NodeText(node) == text) return node;
      if (HTREEITEM found = Find(TreeView_GetChild(Handle(), node), text)) return found;
    }
    return nullptr;
  }

  // Sees every message the tree gets; data is the component that attached it.
  static LRESULT CALLBACK KeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<TreeViewComponent*>(data);
    if (message == kMenuRequestMessage) {
      self->menuAnchor_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      self->Fire(ComponentEvent::kComponentMenu);
      return 0;
    }
    // The click's point, for the click notification that the tree sends once the button is up.
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
      self->lastButtonDown_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    }
    // Default processing runs first, so the Key Up event and the key-opened menu come after the
    // tree has handled the key.
    const LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
    // As the window goes away, the subclass is removed and keys_ is told to forget it.
    if (message == WM_NCDESTROY) {
      ::RemoveWindowSubclass(window, &KeyProc, 1);
      self->keys_.Forget();
    } else if (message == WM_KEYUP) {
      self->Fire(ComponentEvent::kKeyUp);
      // Releasing the context-menu key with a node selected anchors the menu below that node's
      // text and asks for it.
      if (wParam == kContextMenuKey && TreeView_GetSelection(window) != nullptr) {
        self->AnchorBelowSelection();
        self->Fire(ComponentEvent::kComponentMenu);
      }
    }
    return result;
  }

  WindowSubclass keys_;
  // (-1, -1) until the first button press.
  POINT lastButtonDown_{-1, -1};
  std::optional<POINT> menuAnchor_;
};

// Drives at the root; the folders on the way to Path are opened, others open when expanded.
class ShellTreeComponent : public TreeViewComponent {
 public:
  explicit ShellTreeComponent(const FormObject& object) : TreeViewComponent(object) {
    // Path defaults to the current folder.
    DefineDefault("Path", CurrentFolder());
  }

  // Its nodes are folders, never components.
  msi::ComponentTree* AsComponentTree() override { return nullptr; }

  std::optional<std::string> Property(std::string_view name) const override {
    if (Handle() != nullptr && script::IEquals(name, "Path")) {
      const HTREEITEM selected = TreeView_GetSelection(Handle());
      // The selected node's folder answers; with no selection, the stored Path does.
      return selected != nullptr ? PathOf(selected) : StoredText("Path");
    }
    return TreeViewComponent::Property(name);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, "Path")) {
      // Stored without a trailing backslash; Fill adds one back before matching.
      Store(name, WithoutBackslash(std::string(text)));
      if (Handle() != nullptr) Fill();
      return true;
    }
    return TreeViewComponent::SetProperty(name, text);
  }

 protected:
  // Adds one root per drive. On the drive whose root starts Path, it loads and expands each folder
  // down the path. For "C:\Tools\Bin" made "C:\Tools\Bin\", the search from index 3 finds
  // backslashes at 8 and 12, so it looks for "C:\Tools" and then "C:\Tools\Bin". Child paths are
  // compared without regard to case, and a folder that cannot be found stops the descent at the
  // deepest match.
  void Fill() override {
    filling_ = true;
    TreeView_DeleteAllItems(Handle());
    paths_.clear();
    loaded_.clear();
    const std::string path = WithBackslash(StoredText("Path"));
    HTREEITEM selected = nullptr;
    for (char letter : DriveLetters()) {
      const std::string root = std::string(1, script::AsciiUpper(letter)) + ":\\";
      HTREEITEM node = Add(TVI_ROOT, root, root);
      if (!script::IStartsWith(path, root)) continue;
      selected = node;
      // Open each folder on the way down and remember the deepest one found.
      for (std::size_t slash = path.find('\\', 3); slash != std::string::npos; slash = path.find('\\', slash + 1)) {
        LoadChildren(selected);
        TreeView_Expand(Handle(), selected, TVE_EXPAND);
        const std::string wanted = path.substr(0, slash);
        HTREEITEM child = TreeView_GetChild(Handle(), selected);
        while (child != nullptr && !script::IEquals(PathOf(child), wanted)) child = TreeView_GetNextSibling(Handle(), child);
        if (child == nullptr) break;
        selected = child;
      }
    }
    if (selected != nullptr) {
      TreeView_SelectItem(Handle(), selected);
      TreeView_EnsureVisible(Handle(), selected);
    }
    filling_ = false;
  }

  // Only reached for selections that happen while filling_ is down. The folder becomes Path,
  // without its trailing backslash, before Change fires.
  void OnSelectionChange(HTREEITEM node) override {
    if (node == nullptr) return;
    Store("Path", WithoutBackslash(PathOf(node)));
    Fire(ComponentEvent::kChange);
  }

  void OnExpanding(HTREEITEM node) override { LoadChildren(node); }

 private:
  // paths_ and loaded_ run in parallel, and each node's lParam is its index into both. Every
  // folder gets an expand button until it is loaded.
  HTREEITEM Add(HTREEITEM parent, const std::string& text, const std::string& path) {
    paths_.push_back(path);
    loaded_.push_back(false);
    return InsertNode(parent, text, static_cast<LPARAM>(paths_.size() - 1), true);
  }

  std::string PathOf(HTREEITEM node) const {
    const auto index = static_cast<std::size_t>(NodeData(node));
    // An index outside paths_ gives an empty path.
    return index < paths_.size() ? paths_[index] : std::string();
  }

  void LoadChildren(HTREEITEM node) {
    const auto index = static_cast<std::size_t>(NodeData(node));
    // Each folder is listed once. The flag is set before listing, so a folder without subfolders
    // is not listed again.
    if (index >= paths_.size() || loaded_[index]) return;
    loaded_[index] = true;
    const std::string folder = WithBackslash(paths_[index]);
    // Saves filling_ and restores it afterwards, because this runs both inside Fill, where it is
    // already raised, and on a user's expansion.
    const bool filling = filling_;
    filling_ = true;
    for (const std::string& name : ListFolder(folder, "").folders) Add(node, name, folder + name);
    filling_ = filling;
  }

  std::vector<std::string> paths_;
  std::vector<bool> loaded_;
};

}  // namespace

// Only tree components have an anchor; for any other component the result is empty.
std::optional<POINT> ComponentMenuAnchor(const Component& tree) {
  const auto* view = dynamic_cast<const TreeViewComponent*>(&tree);
  return view != nullptr ? view->MenuAnchor() : std::nullopt;
}

std::unique_ptr<WinComponent> MakeTreeView(const FormObject& object) {
  return std::make_unique<TreeViewComponent>(object);
}
std::unique_ptr<WinComponent> MakeShellTree(const FormObject& object) {
  return std::make_unique<ShellTreeComponent>(object);
}

}  // namespace vantrel::dialogs::win
