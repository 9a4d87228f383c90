// TCheckListBox as a list view with check boxes (one column, no header: the system's own check
// list look), and TPTShellList as a list view of one folder's folders and files.
#include <algorithm>

#include "extended_component.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {
namespace {

// A report-view list with one column, no header and single selection. It is the shared base of the
// check list and the shell list.
class ListViewComponent : public ExtendedComponent {
 public:
  using ExtendedComponent::ExtendedComponent;

 protected:
  // This calls ExtendedComponent::Create itself, so a subclass's Create calls CreateList in its
  // place and not the base Create.
  HWND CreateList(const CreateContext& context, DWORD extendedListStyle) {
    ExtendedComponent::Create(context);
    HWND window = CreateChild(context, WC_LISTVIEWA,
                              WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                                  LVS_SHOWSELALWAYS,
                              WS_EX_CLIENTEDGE);
    if (window == nullptr) return nullptr;
    // Full-row select and double buffering are always added to the caller's extended style.
    ListView_SetExtendedListViewStyle(window, extendedListStyle | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    RECT client{};
    ::GetClientRect(window, &client);
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH;
    // The one column fills the client width minus a vertical scroll bar's width, so no horizontal
    // bar appears when the vertical one does. Example: 200 px client, 17 px scroll bar, column 183
    // px.
    column.cx = client.right - client.left - ::GetSystemMetrics(SM_CXVSCROLL);
    ::SendMessageA(window, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    return window;
  }

  int Count() const { return static_cast<int>(::SendMessageA(Handle(), LVM_GETITEMCOUNT, 0, 0)); }

  // The fixed 1024-byte buffer cuts longer texts to 1023 characters. LVM_GETITEMTEXTA returns the
  // count copied, and a negative count is clamped to 0.
  std::string ItemText(int index) const {
    char buffer[1024] = {};
    LVITEMA item{};
    item.iSubItem = 0;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    const LRESULT length =
        ::SendMessageA(Handle(), LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return std::string(buffer, static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
  }

  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    for (int i = 0; i < Count(); ++i) items.push_back(ItemText(i));
    return items;
  }

  // filling_ is set around the delete and the inserts, so the LVN_ITEMCHANGED notifications they
  // cause are ignored by the subclasses' OnNotify. Items are inserted at index i, which keeps the
  // given order.
  void SetItems(const std::vector<std::string>& items) {
    if (Handle() == nullptr) return;
    filling_ = true;
    ::SendMessageA(Handle(), WM_SETREDRAW, FALSE, 0);
    ::SendMessageA(Handle(), LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
      LVITEMA item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      item.pszText = const_cast<char*>(items[i].c_str());
      ::SendMessageA(Handle(), LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    ::SendMessageA(Handle(), WM_SETREDRAW, TRUE, 0);
    filling_ = false;
  }

  // Searches from the start (-1) for the first selected item; the result is -1 when none is
  // selected. With LVS_SINGLESEL at most one item can be selected.
  int ItemIndex() const {
    return static_cast<int>(::SendMessageA(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }

  void SelectIndex(long long index) {
    if (Handle() == nullptr) return;
    filling_ = true;
    // Index -1 applies the state change to every item, so selection and focus are cleared
    // everywhere first. An out-of-range index leaves nothing selected. Under filling_, a selection
    // made this way fires no Click or Change.
    ListView_SetItemState(Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (index >= 0 && index < Count()) {
      ListView_SetItemState(Handle(), static_cast<int>(index), LVIS_SELECTED | LVIS_FOCUSED,
                            LVIS_SELECTED | LVIS_FOCUSED);
      ListView_EnsureVisible(Handle(), static_cast<int>(index), FALSE);
    }
    filling_ = false;
  }

  // True while the component itself changes the list: those changes are not the user's.
  bool filling_ = false;
};

// A check-list box is also a component check list (msi::ComponentCheckList): a role-1 list shows
// the top-level components, checked when selected. Its changes here are the engine's, not clicks.
class CheckListBoxComponent : public ListViewComponent, public msi::ComponentCheckList {
 public:
  // ItemIndex "-1" means no selection; CheckedItems lists item texts, not indexes.
  explicit CheckListBoxComponent(const FormObject& object) : ListViewComponent(object) {
    DefineDefault(prop::kItems, "");
    DefineDefault(prop::kItemIndex, "-1");
    DefineDefault(prop::kCheckedItems, "");
  }

  // Order matters: checks are matched by item text, so they need the items, and the index is
  // clamped against the item count.
  void Create(const CreateContext& context) override {
    if (CreateList(context, LVS_EX_CHECKBOXES) == nullptr) return;
    SetItems(SplitLines(StoredText(prop::kItems)));
    SetChecked(SplitLines(StoredText(prop::kCheckedItems)));
    SelectIndex(StoredInteger(prop::kItemIndex, -1));
  }

  // The component check-list interface is offered only once the window exists.
  msi::ComponentCheckList* AsComponentCheckList() override { return Handle() != nullptr ? this : nullptr; }

  void ClearItems() override { SetItems({}); }

  // Appends at the end (iItem = Count()) and sets the check after the insert. filling_ keeps both
  // steps from firing events.
  void AddItem(std::string_view text, bool checked) override {
    filling_ = true;
    const std::string caption(text);
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = Count();
    item.pszText = const_cast<char*>(caption.c_str());
    const auto index = static_cast<int>(::SendMessageA(Handle(), LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    if (index >= 0) ListView_SetCheckState(Handle(), index, checked ? TRUE : FALSE);
    filling_ = false;
  }

  // A failed count query (negative) is reported as 0 items.
  std::size_t ItemCount() const override { return static_cast<std::size_t>(std::max(Count(), 0)); }
  std::string ItemText(std::size_t item) const override { return ListViewComponent::ItemText(static_cast<int>(item)); }
  bool ItemChecked(std::size_t item) const override {
    return ListView_GetCheckState(Handle(), static_cast<int>(item)) != FALSE;
  }

  void SetItemChecked(std::size_t item, bool checked) override {
    filling_ = true;
    ListView_SetCheckState(Handle(), static_cast<int>(item), checked ? TRUE : FALSE);
    filling_ = false;
  }

  std::optional<std::string> Property(std::string_view name) const override {
    if (Handle() != nullptr) {
      if (script::IEquals(name, prop::kItems)) return JoinLines(Items());
      if (script::IEquals(name, prop::kItemIndex)) return std::to_string(ItemIndex());
      if (script::IEquals(name, prop::kCheckedItems)) return JoinLines(Checked());
    }
    return ListViewComponent::Property(name);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, prop::kItems)) {
      Store(name, text);
      // The checked texts are taken before the items are replaced and applied again afterwards.
      // Example: items A, B, C with B checked, then Items set to "B\nD", gives B checked and D
      // unchecked. The stored CheckedItems text is left as it was.
      const std::vector<std::string> checked = Handle() != nullptr ? Checked() : std::vector<std::string>();
      SetItems(SplitLines(text));
      SetChecked(checked);
      return true;
    }
    if (script::IEquals(name, prop::kItemIndex)) {
      const auto index = ParseInteger(text);
      if (!index) return false;
      Store(name, std::to_string(*index));
      SelectIndex(*index);
      return true;
    }
    if (script::IEquals(name, prop::kCheckedItems)) {
      Store(name, text);
      SetChecked(SplitLines(text));
      return true;
    }
    return ListViewComponent::SetProperty(name, text);
  }

  // The change is ignored while filling_ is set, when no state changed, or when iItem is negative
  // (a change to every item). XOR of the old and new states gives the bits that flipped.
  bool OnNotify(const NMHDR& header, LRESULT& result) override {
    if (header.code != LVN_ITEMCHANGED) return false;
    result = 0;
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    if (filling_ || (change.uChanged & LVIF_STATE) == 0 || change.iItem < 0) return true;
    const UINT changed = change.uNewState ^ change.uOldState;
    // An item's first state image (when it is inserted) is no check by the user.
    if ((changed & LVIS_STATEIMAGEMASK) != 0 && (change.uOldState & LVIS_STATEIMAGEMASK) != 0) {
      Fire(ComponentEvent::kClickCheck);
    }
    // Click fires only when an item becomes selected, not when it loses the selection.
    if ((changed & LVIS_SELECTED) != 0 && (change.uNewState & LVIS_SELECTED) != 0) Fire(ComponentEvent::kClick);
    return true;
  }

 private:
  // Texts of checked items in list order; an item text that appears twice is listed once for each
  // checked item.
  std::vector<std::string> Checked() const {
    std::vector<std::string> checked;
    for (int i = 0; i < Count(); ++i) {
      if (ListView_GetCheckState(Handle(), i)) checked.push_back(ItemText(i));
    }
    return checked;
  }

  // Each item is checked exactly when its text is in the list. The match is case-sensitive, unlike
  // the list box's IEquals. Unlisted items are unchecked, so an empty list unchecks everything.
  void SetChecked(const std::vector<std::string>& texts) {
    if (Handle() == nullptr) return;
    filling_ = true;
    for (int i = 0; i < Count(); ++i) {
      const std::string item = ItemText(i);
      const bool check = std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t == item; });
      ListView_SetCheckState(Handle(), i, check ? TRUE : FALSE);
    }
    filling_ = false;
  }
};

// Path is the folder shown; SelectedPath the full path of the selected entry. Opening a folder
// (double click or Enter) shows it and reports kFolderChanged.
class ShellListComponent : public ListViewComponent {
 public:
  // Path starts at the current folder.
  explicit ShellListComponent(const FormObject& object) : ListViewComponent(object) {
    DefineDefault("Path", CurrentFolder());
    DefineDefault("SelectedPath", "");
    DefineDefault("HideSelection", "True");
  }

  // No extended style beyond the full-row and double-buffer styles that CreateList always adds.
  void Create(const CreateContext& context) override {
    if (CreateList(context, 0) == nullptr) return;
    Fill();
  }

  // Example: Path "C:\Data" with the folder line "Logs\" selected gives the stored Path through
  // WithBackslash followed by "Logs", because EntryName drops the folder marker.
  std::optional<std::string> Property(std::string_view name) const override {
    if (Handle() != nullptr && script::IEquals(name, "SelectedPath")) {
      const int index = ItemIndex();
      return index < 0 ? std::string() : WithBackslash(StoredText("Path")) + EntryName(index);
    }
    return ListViewComponent::Property(name);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, "Path")) {
      // Path is not checked for existence before the list is rebuilt.
      Store(name, WithoutBackslash(std::string(text)));
      Fill();
      return true;
    }
    // The text is stored in its canonical form from BoolText. True removes LVS_SHOWSELALWAYS from
    // the live window, so the selection is hidden when the list loses focus.
    if (script::IEquals(name, "HideSelection")) {
      const auto value = ParseBool(text);
      if (!value) return false;
      Store(name, BoolText(*value));
      if (Handle() != nullptr) {
        const LONG_PTR style = ::GetWindowLongPtrA(Handle(), GWL_STYLE);
        ::SetWindowLongPtrA(Handle(), GWL_STYLE, *value ? style & ~LVS_SHOWSELALWAYS : style | LVS_SHOWSELALWAYS);
      }
      return true;
    }
    return ListViewComponent::SetProperty(name, text);
  }

  bool OnNotify(const NMHDR& header, LRESULT& result) override {
    // result is set to 0 for every code, including those returned as unhandled.
    result = 0;
    if (header.code == LVN_ITEMCHANGED) {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      // Change fires only for a user change from unselected to selected.
      if (!filling_ && (change.uChanged & LVIF_STATE) != 0 && (change.uNewState & LVIS_SELECTED) != 0 &&
          (change.uOldState & LVIS_SELECTED) == 0) {
        Fire(ComponentEvent::kChange);
      }
      return true;
    }
    // Folders fill indexes 0 to folderCount_-1, so only they can be opened. Example: 3 folders and
    // 5 files; index 2 opens, index 3 (the first file) does nothing.
    if (header.code == NM_DBLCLK || header.code == LVN_ITEMACTIVATE) {
      const int index = ItemIndex();
      if (index < 0 || static_cast<std::size_t>(index) >= folderCount_) return true;
      // The new Path is built from the old one and the folder name; Fill then clears the
      // selection.
      Store("Path", WithBackslash(StoredText("Path")) + EntryName(index));
      Fill();
      Fire(ComponentEvent::kFolderChanged);
      return true;
    }
    return false;
  }

 private:
  std::string EntryName(int index) const {
    std::string text = ItemText(index);
    // Only folder rows end with the marker backslash, so only they have it removed.
    if (static_cast<std::size_t>(index) < folderCount_ && !text.empty() && text.back() == '\\') text.pop_back();
    return text;
  }

  void Fill() {
    const FolderEntries entries = ListFolder(StoredText("Path"));
    std::vector<std::string> lines;
    // Folders first, marked with a backslash so that they do not read as files.
    for (const std::string& folder : entries.folders) lines.push_back(folder + "\\");
    lines.insert(lines.end(), entries.files.begin(), entries.files.end());
    // folderCount_ is the boundary between folder rows and file rows. It is set before SetItems,
    // so it already matches the new rows.
    folderCount_ = entries.folders.size();
    SetItems(lines);
  }

  std::size_t folderCount_ = 0;
};

}  // namespace

std::unique_ptr<WinComponent> MakeCheckListBox(const FormObject& object) {
  return std::make_unique<CheckListBoxComponent>(object);
}
std::unique_ptr<WinComponent> MakeShellList(const FormObject& object) {
  return std::make_unique<ShellListComponent>(object);
}

}  // namespace vantrel::dialogs::win
