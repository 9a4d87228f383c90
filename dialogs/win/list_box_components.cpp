// TListBox and the list boxes filled from the file system (TFileListBox, TDirectoryListBox).
#include <algorithm>

#include "extended_component.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {
namespace {

// Wraps a LISTBOX control. Each property is stored as text first and pushed into the control only
// while a window exists, so values set before Create are replayed by Fill once the window is made.
class ListBoxComponent : public ExtendedComponent {
 public:
  // ItemIndex "-1" means no selection. MultiSelect and Sorted are read only in Create, because
  // they become window styles and are not changed afterwards.
  explicit ListBoxComponent(const FormObject& object) : ExtendedComponent(object) {
    DefineDefault(prop::kItems, "");
    DefineDefault(prop::kItemIndex, "-1");
    DefineDefault("MultiSelect", "False");
    DefineDefault("Sorted", "False");
    DefineDefault(prop::kSelectedItems, "");
  }

  void Create(const CreateContext& context) override {
    ExtendedComponent::Create(context);
    DWORD style = WS_CHILD | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS;
    // LBS_EXTENDEDSEL gives shift/ctrl range selection. LBS_SORT makes LB_ADDSTRING insert in
    // sorted order, so every index refers to the sorted position and not to the order in the
    // stored Items text.
    if (StoredBoolean("MultiSelect", false)) style |= LBS_EXTENDEDSEL;
    if (StoredBoolean("Sorted", false)) style |= LBS_SORT;
    // If the child window is not created, Fill is skipped and each setter that checks Handle()
    // only stores its text.
    if (CreateChild(context, "LISTBOX", style, WS_EX_CLIENTEDGE) == nullptr) return;
    Fill();
  }

  // While the window exists, these three are read from the control, so they reflect the user's
  // clicks and not the last stored text.
  std::optional<std::string> Property(std::string_view name) const override {
    if (Handle() != nullptr) {
      if (script::IEquals(name, prop::kItems)) return JoinLines(Items());
      if (script::IEquals(name, prop::kItemIndex)) return std::to_string(ItemIndex());
      if (script::IEquals(name, prop::kSelectedItems)) return JoinLines(SelectedItems());
    }
    return ExtendedComponent::Property(name);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, prop::kItems)) {
      // Stored before it is applied, so a list with no window yet still gets these items from Fill
      // when it is created.
      Store(name, text);
      SetItems(SplitLines(text));
      return true;
    }
    if (script::IEquals(name, prop::kItemIndex)) {
      // Text that is not an integer is refused and nothing is stored. An out-of-range number is
      // stored as given, but SelectIndex turns it into no selection.
      const auto index = ParseInteger(text);
      if (!index) return false;
      Store(name, std::to_string(*index));
      SelectIndex(static_cast<int>(*index));
      return true;
    }
    if (script::IEquals(name, prop::kSelectedItems)) {
      Store(name, text);
      SelectTexts(SplitLines(text));
      return true;
    }
    return ExtendedComponent::SetProperty(name, text);
  }

  // Codes other than selection change and double click return false and are left to the caller.
  bool OnCommand(UINT notifyCode) override {
    if (notifyCode == LBN_SELCHANGE) {
      OnSelectionChange();
      return true;
    }
    if (notifyCode == LBN_DBLCLK) {
      OnOpen();
      return true;
    }
    return false;
  }

 protected:
  // Items must go in before the index, because SelectIndex clamps against the current item count.
  virtual void Fill() { SetItems(SplitLines(StoredText(prop::kItems))); SelectIndex(StoredInteger(prop::kItemIndex, -1)); }
  virtual void OnSelectionChange() { Fire(ComponentEvent::kClick); }
  virtual void OnOpen() {}

  bool Multi() const { return (::GetWindowLongPtrA(Handle(), GWL_STYLE) & LBS_EXTENDEDSEL) != 0; }

  // LB_GETTEXTLEN excludes the terminator, so one extra byte is allocated for the null that
  // LB_GETTEXT writes; the string is then cut to the count actually copied. Example: "abc" gives
  // length 3, a 4-byte buffer, copied 3, result "abc". An invalid index or empty item gives "".
  std::string ItemText(int index) const {
    const LRESULT length = ::SendMessageA(Handle(), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR || length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT copied =
        ::SendMessageA(Handle(), LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(copied, 0)));
    return text;
  }

  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    const int count = static_cast<int>(::SendMessageA(Handle(), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) items.push_back(ItemText(i));
    return items;
  }

  // Redraw is switched off while the list is emptied and refilled, then turned back on and the
  // whole control invalidated so it repaints once. Replacing the contents also drops any
  // selection.
  void SetItems(const std::vector<std::string>& items) {
    if (Handle() == nullptr) return;
    ::SendMessageA(Handle(), WM_SETREDRAW, FALSE, 0);
    ::SendMessageA(Handle(), LB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) ::SendMessageA(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    ::SendMessageA(Handle(), WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(Handle(), nullptr, TRUE);
  }

  // Example with multi-select: items 0 to 4, items 1 and 3 selected. With the caret on 3 the
  // result is 3; with the caret on 2 (not selected) it falls back to 1, the lowest selected index.
  int ItemIndex() const {
    if (Multi()) {
      // With several selected, the item with the focus rectangle, as long as it is selected.
      const int caret = static_cast<int>(::SendMessageA(Handle(), LB_GETCARETINDEX, 0, 0));
      if (caret >= 0 && ::SendMessageA(Handle(), LB_GETSEL, static_cast<WPARAM>(caret), 0) > 0) return caret;
      const std::vector<int> selected = SelectedIndexes();
      return selected.empty() ? -1 : selected.front();
    }
    const LRESULT index = ::SendMessageA(Handle(), LB_GETCURSEL, 0, 0);
    return index == LB_ERR ? -1 : static_cast<int>(index);
  }

  void SelectIndex(long long index) {
    if (Handle() == nullptr) return;
    const int count = static_cast<int>(::SendMessageA(Handle(), LB_GETCOUNT, 0, 0));
    // Anything outside -1 to count-1 becomes -1, which clears the selection. Example: with 3
    // items, index 5 gives -1.
    if (index < -1 || index >= count) index = -1;
    // In multi-select mode every item is deselected first (LB_SETSEL with -1), then the one item
    // is selected and given the caret, so ItemIndex reports it.
    if (Multi()) {
      ::SendMessageA(Handle(), LB_SETSEL, FALSE, -1);
      if (index >= 0) {
        ::SendMessageA(Handle(), LB_SETSEL, TRUE, static_cast<LPARAM>(index));
        ::SendMessageA(Handle(), LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
      }
    } else {
      ::SendMessageA(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
  }

  // Single-select mode reuses ItemIndex; multi-select mode polls each item, so the indexes come
  // back in ascending order.
  std::vector<int> SelectedIndexes() const {
    std::vector<int> indexes;
    if (!Multi()) {
      const int index = ItemIndex();
      if (index >= 0) indexes.push_back(index);
      return indexes;
    }
    const int count = static_cast<int>(::SendMessageA(Handle(), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      if (::SendMessageA(Handle(), LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) indexes.push_back(i);
    }
    return indexes;
  }

  std::vector<std::string> SelectedItems() const {
    std::vector<std::string> texts;
    for (int index : SelectedIndexes()) texts.push_back(ItemText(index));
    return texts;
  }

  // Texts are matched case-insensitively against the current items. In single-select mode the
  // first match is selected and the method stops; in multi-select mode every match is selected
  // (duplicates included) and the caret goes to the first one.
  void SelectTexts(const std::vector<std::string>& texts) {
    if (Handle() == nullptr) return;
    const std::vector<std::string> items = Items();
    bool first = true;
    if (Multi()) ::SendMessageA(Handle(), LB_SETSEL, FALSE, -1);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const bool wanted = std::any_of(texts.begin(), texts.end(),
                                      [&](const std::string& text) { return script::IEquals(text, items[i]); });
      if (!wanted) continue;
      if (!Multi()) {
        SelectIndex(static_cast<long long>(i));
        return;
      }
      ::SendMessageA(Handle(), LB_SETSEL, TRUE, static_cast<LPARAM>(i));
      if (first) ::SendMessageA(Handle(), LB_SETCARETINDEX, i, FALSE);
      first = false;
    }
    // first is still true only when no item matched, and in that case single-select mode clears
    // the selection. In multi-select mode the deselect-all above has already done the same.
    if (!Multi() && first) SelectIndex(-1);
  }
};

// The files of one folder that match a mask. FileName is the selected file's full path; giving
// it a folder (or a file) applies that folder, as a file path typed into a file dialog would.
class FileListBoxComponent : public ListBoxComponent {
 public:
  // Directory starts at the current folder and Mask matches every file.
  explicit FileListBoxComponent(const FormObject& object) : ListBoxComponent(object) {
    DefineDefault("Directory", CurrentFolder());
    DefineDefault("Mask", "*.*");
    DefineDefault("FileName", "");
  }

  // Read back from the live selection: the stored Directory passed through WithBackslash, followed
  // by the selected item's text, or "" when nothing is selected.
  std::optional<std::string> Property(std::string_view name) const override {
    if (Handle() != nullptr && script::IEquals(name, "FileName")) {
      const int index = ItemIndex();
      return index < 0 ? std::string() : WithBackslash(StoredText("Directory")) + ItemText(index);
    }
    return ListBoxComponent::Property(name);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, "Directory")) {
      // Directory is not checked for existence here, unlike in the directory list. The list is
      // rebuilt right away.
      Store(name, WithoutBackslash(std::string(text)));
      Fill();
      return true;
    }
    if (script::IEquals(name, "Mask")) {
      Store(name, text);
      Fill();
      return true;
    }
    // An existing folder becomes the Directory. Otherwise, if the parent folder exists, that
    // parent becomes the Directory and the rest of the path after the parent's length is selected
    // by text. The text is stored in every case, even when neither folder exists.
    if (script::IEquals(name, "FileName")) {
      const std::string path(text);
      if (FolderExists(path)) {
        Store("Directory", WithoutBackslash(path));
        Fill();
      } else if (const std::string folder = ParentFolder(path); FolderExists(folder)) {
        Store("Directory", WithoutBackslash(folder));
        Fill();
        SelectTexts({path.substr(folder.size())});
      }
      Store(name, text);
      return true;
    }
    return ListBoxComponent::SetProperty(name, text);
  }

 protected:
  // Replaces the base Fill, so the stored Items and ItemIndex are ignored and the list starts with
  // no selection. An empty Mask falls back to "*.*".
  void Fill() override {
    const std::string mask = StoredText("Mask");
    SetItems(ListFolder(StoredText("Directory"), mask.empty() ? "*.*" : mask).files);
  }
  void OnSelectionChange() override {
    Fire(ComponentEvent::kClick);
    Fire(ComponentEvent::kChange);
  }
};

// The folders from the drive root down to Directory, then Directory's sub-folders, each level
// indented. Opening an entry (double click) makes it the directory.
class DirectoryListBoxComponent : public ListBoxComponent {
 public:
  // Only Directory is defined here; the items are always built from the file system.
  explicit DirectoryListBoxComponent(const FormObject& object) : ListBoxComponent(object) {
    DefineDefault("Directory", CurrentFolder());
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, "Directory")) {
      // A folder that does not exist is refused and nothing is stored.
      if (!FolderExists(std::string(text))) return false;
      Store(name, WithoutBackslash(std::string(text)));
      Fill();
      return true;
    }
    return ListBoxComponent::SetProperty(name, text);
  }

  bool OnCommand(UINT notifyCode) override {
    if (notifyCode == LBN_SELCHANGE) return true;  // only opening an entry changes the directory
    return ListBoxComponent::OnCommand(notifyCode);
  }

 protected:
  // Each backslash in the directory ends one ancestor prefix. For the string "C:\A\B\", the
  // backslashes at 2, 4 and 6 give "C:\", "C:\A\" and "C:\A\B\". Depth 0 shows the whole prefix;
  // deeper levels show the part after ParentFolder without its final backslash, indented two
  // spaces per level.
  void Fill() override {
    paths_.clear();
    std::vector<std::string> lines;
    const std::string directory = WithBackslash(StoredText("Directory"));
    std::size_t depth = 0;
    for (std::size_t slash = directory.find('\\'); slash != std::string::npos; slash = directory.find('\\', slash + 1)) {
      const std::string path = directory.substr(0, slash + 1);
      const std::string name = depth == 0 ? path : path.substr(ParentFolder(path).size(), path.size() - ParentFolder(path).size() - 1);
      lines.push_back(std::string(depth * 2, ' ') + name);
      paths_.push_back(WithoutBackslash(path));
      ++depth;
    }
    // The last ancestor line is Directory itself, and that is the line selected after the fill.
    const std::size_t current = lines.empty() ? 0 : lines.size() - 1;
    // Sub-folders are indented one level deeper than Directory. Their paths join the
    // backslash-ended directory and the folder name.
    for (const std::string& folder : ListFolder(directory, "").folders) {
      lines.push_back(std::string(depth * 2, ' ') + folder);
      paths_.push_back(directory + folder);
    }
    SetItems(lines);
    if (!lines.empty()) SelectIndex(static_cast<long long>(current));
  }

  // The index is checked against paths_ so that a stale list cannot read past the end. The opened
  // path is not checked for existence before it is stored.
  void OnOpen() override {
    const int index = ItemIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= paths_.size()) return;
    Store("Directory", paths_[static_cast<std::size_t>(index)]);
    Fill();
    Fire(ComponentEvent::kChange);
  }

 private:
  // The full path of each list line, at the same index as the line, so that OnOpen can map a
  // double-clicked line back to its folder.
  std::vector<std::string> paths_;
};

}  // namespace

// Each factory returns a component that has no window until Create is called on it.
std::unique_ptr<WinComponent> MakeListBox(const FormObject& object) {
  return std::make_unique<ListBoxComponent>(object);
}
std::unique_ptr<WinComponent> MakeFileListBox(const FormObject& object) {
  return std::make_unique<FileListBoxComponent>(object);
}
std::unique_ptr<WinComponent> MakeDirectoryListBox(const FormObject& object) {
  return std::make_unique<DirectoryListBoxComponent>(object);
}

}  // namespace vantrel::dialogs::win
