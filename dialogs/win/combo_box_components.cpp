// TComboBox and the combo boxes that pick a filter, a drive or a folder.
#include <algorithm>

#include "extended_component.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {
namespace {

// Height of the dropped-down list, at 96 pixels per inch.
constexpr int kDropDownHeight = 200;

class ComboBoxComponent : public ExtendedComponent {
 public:
  explicit ComboBoxComponent(const FormObject& object, bool listOnly = false)
      : ExtendedComponent(object), listOnly_(listOnly) {
    DefineDefault(prop::kItems, "");
    DefineDefault(prop::kItemIndex, "-1");
    DefineDefault(prop::kText, "");
    DefineDefault(prop::kStyle, listOnly ? "csDropDownList" : "csDropDown");
    DefineDefault("Sorted", "False");
  }

  void Create(const CreateContext& context) override {
    ExtendedComponent::Create(context);
    DWORD style = WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL | CBS_HASSTRINGS;
    const std::string kind = StoredText(prop::kStyle);
    // Owner-draw kinds get a plain drop-down list: no owner-draw flag is ever set here.
    if (listOnly_ || kind == "csDropDownList" || kind == "csOwnerDrawFixed" || kind == "csOwnerDrawVariable") {
      style |= CBS_DROPDOWNLIST;
    } else if (kind == "csSimple") {
      style |= CBS_SIMPLE;
    } else {
      style |= CBS_DROPDOWN;
    }
    // With Sorted the window orders the items as they are added, so an index refers to the sorted
    // order, not to the line order of the Items text.
    if (StoredBoolean("Sorted", false)) style |= CBS_SORT;
    HWND window = CreateChild(context, "COMBOBOX", style);
    // Without a window nothing is filled, and the stored values stay as they are.
    if (window == nullptr) return;
    // The definition's height is the closed box; the window's height is that of the open list.
    if (kind != "csSimple") {
      // At 144 dots per inch the window gets the closed height plus MulDiv(200, 144, 96) = 300
      // pixels for the list. A simple box keeps its height, since its list is always part of it.
      const RECT bounds = ScaledBounds(context.dpi);
      ::SetWindowPos(window, nullptr, 0, 0, bounds.right - bounds.left,
                     bounds.bottom - bounds.top + ::MulDiv(kDropDownHeight, context.dpi, 96),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Fill is virtual, so each subclass puts its own list into the new window here.
    Fill();
  }

  // With a window the three list properties come from the window, so the user's edits show;
  // without one, and for every other name, the stored text answers.
  std::optional<std::string> Property(std::string_view name) const override {
    if (Handle() != nullptr) {
      if (script::IEquals(name, prop::kItems)) return JoinLines(Items());
      if (script::IEquals(name, prop::kItemIndex)) return std::to_string(ItemIndex());
      if (script::IEquals(name, prop::kText)) return WindowText(Handle());
    }
    return ExtendedComponent::Property(name);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, prop::kItems)) {
      Store(name, text);
      // Resetting the list also empties the edit field, so an editable box gets its text back
      // afterwards; a drop-down list gets none.
      const std::string kept = Handle() != nullptr ? WindowText(Handle()) : std::string();
      SetItems(SplitLines(text));
      if (!ListOnly() && Handle() != nullptr) ::SetWindowTextA(Handle(), kept.c_str());
      return true;
    }
    if (script::IEquals(name, prop::kItemIndex)) {
      const auto index = ParseInteger(text);
      // Text that is not a whole number is refused and nothing is stored.
      if (!index) return false;
      Store(name, std::to_string(*index));
      // An index outside the list is stored as given but clears the selection in the window.
      SelectIndex(*index);
      return true;
    }
    if (script::IEquals(name, prop::kText)) {
      Store(name, text);
      SetText(std::string(text));
      return true;
    }
    return ExtendedComponent::SetProperty(name, text);
  }

  // Returns true only for the two notifications handled here; any other code is reported as not
  // handled.
  bool OnCommand(UINT notifyCode) override {
    if (notifyCode == CBN_SELCHANGE) {
      // The edit part still shows the old text while the notification runs.
      const int index = ItemIndex();
      // Copying the chosen item into the edit field lets the click and change handlers read the
      // new Text. A drop-down list shows the item itself, so it is skipped.
      if (!ListOnly() && index >= 0) ::SetWindowTextA(Handle(), ItemText(index).c_str());
      OnSelectionChange();
      return true;
    }
    if (notifyCode == CBN_EDITCHANGE) {
      Fire(ComponentEvent::kChange);
      return true;
    }
    return false;
  }

 protected:
  // The stored ItemIndex wins over the stored Text: with ItemIndex 2 and Text "x", item 2 is
  // selected and the text is ignored. Only with a negative index is the text set.
  virtual void Fill() {
    SetItems(SplitLines(StoredText(prop::kItems)));
    const long long index = StoredInteger(prop::kItemIndex, -1);
    if (index >= 0) {
      SelectIndex(index);
    } else {
      SetText(StoredText(prop::kText));
    }
  }
  virtual void OnSelectionChange() {
    Fire(ComponentEvent::kClick);
    Fire(ComponentEvent::kChange);
  }

  // Reads the live window style rather than listOnly_, so a box made a drop-down list by its Style
  // counts too. The low two style bits hold the combo kind, and 3 is the drop-down list. Without a
  // window the answer is false.
  bool ListOnly() const {
    return Handle() != nullptr && (::GetWindowLongPtrA(Handle(), GWL_STYLE) & 3) == CBS_DROPDOWNLIST;
  }

  std::string ItemText(int index) const {
    // A bad index gives CB_ERR and an empty item gives 0; both return an empty string. The length
    // excludes the terminating zero, hence the extra byte, which the resize drops again.
    const LRESULT length = ::SendMessageA(Handle(), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR || length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT copied =
        ::SendMessageA(Handle(), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(copied, 0)));
    return text;
  }

  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    const int count = static_cast<int>(::SendMessageA(Handle(), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) items.push_back(ItemText(i));
    return items;
  }

  // Replaces the whole list in the given order. Without a window nothing happens.
  void SetItems(const std::vector<std::string>& items) {
    if (Handle() == nullptr) return;
    ::SendMessageA(Handle(), CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) ::SendMessageA(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }

  int ItemIndex() const {
    const LRESULT index = ::SendMessageA(Handle(), CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? -1 : static_cast<int>(index);
  }

  void SelectIndex(long long index) {
    if (Handle() == nullptr) return;
    const int count = static_cast<int>(::SendMessageA(Handle(), CB_GETCOUNT, 0, 0));
    // Anything below -1 or past the last item becomes -1, which CB_SETCURSEL takes as clearing the
    // selection: with 3 items, index 3 clears it.
    if (index < -1 || index >= count) index = -1;
    ::SendMessageA(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }

  // A drop-down list can only show one of its items: the first equal to the text ignoring case.
  void SetText(const std::string& text) {
    if (Handle() == nullptr) return;
    if (!ListOnly()) {
      ::SetWindowTextA(Handle(), text.c_str());
      return;
    }
    // Whole items are compared, so "c:" matches "C:" but not "c:\". No match clears the selection.
    const std::vector<std::string> items = Items();
    const auto found = std::find_if(items.begin(), items.end(), [&](const std::string& item) { return script::IEquals(item, text); });
    SelectIndex(found == items.end() ? -1 : found - items.begin());
  }

 private:
  bool listOnly_;
};

// Filter is "Description|*.ext;*.ext2|..." as a file dialog takes it; the box lists the
// descriptions and Mask is the masks of the selected one.
class FilterComboBoxComponent : public ComboBoxComponent {
 public:
  // A filter box is always a drop-down list of the filter's descriptions.
  explicit FilterComboBoxComponent(const FormObject& object) : ComboBoxComponent(object, true) {
    DefineDefault("Filter", "All files (*.*)|*.*");
    DefineDefault("Mask", "*.*");
  }

  std::optional<std::string> Property(std::string_view name) const override {
    // The mask of the selected description; with nothing selected, or no window, the stored Mask
    // text.
    if (Handle() != nullptr && script::IEquals(name, "Mask")) {
      const int index = ItemIndex();
      return index >= 0 && static_cast<std::size_t>(index) < masks_.size() ? masks_[static_cast<std::size_t>(index)]
                                                                           : StoredText("Mask");
    }
    return ComboBoxComponent::Property(name);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, "Filter")) {
      Store(name, text);
      // A new filter rebuilds the list and selects its first entry again.
      Fill();
      return true;
    }
    return ComboBoxComponent::SetProperty(name, text);
  }

 protected:
  void Fill() override {
    std::vector<std::string> descriptions;
    masks_.clear();
    const std::string filter = StoredText("Filter");
    std::size_t start = 0;
    // Each turn takes one description and the mask after it: "Text (*.txt)|*.txt|All|*.*" gives
    // descriptions "Text (*.txt)" and "All" with masks "*.txt" and "*.*". A last description
    // without a mask gets "*.*". An empty Filter gives an empty list and no selection.
    while (start < filter.size()) {
      std::size_t bar = filter.find('|', start);
      if (bar == std::string::npos) bar = filter.size();
      std::size_t next = filter.find('|', bar + 1);
      if (next == std::string::npos) next = filter.size();
      descriptions.push_back(filter.substr(start, bar - start));
      masks_.push_back(bar < filter.size() ? filter.substr(bar + 1, next - bar - 1) : std::string("*.*"));
      start = next + 1;
    }
    SetItems(descriptions);
    SelectIndex(descriptions.empty() ? -1 : 0);
  }

 private:
  // Parallel to the list items: masks_[i] is the mask of item i. Each Fill rebuilds it, even
  // before the window exists.
  std::vector<std::string> masks_;
};

// The drives present as "c:"; Drive is the selected letter.
class DriveComboBoxComponent : public ComboBoxComponent {
 public:
  explicit DriveComboBoxComponent(const FormObject& object) : ComboBoxComponent(object, true) {
    const std::string current = CurrentFolder();
    // The drive of the working folder in lower case: "D:\work" gives "d". With no working folder,
    // "c".
    DefineDefault("Drive", current.empty() ? "c" : std::string(1, script::AsciiLower(current.front())));
  }

  std::optional<std::string> Property(std::string_view name) const override {
    if (Handle() != nullptr && script::IEquals(name, "Drive")) {
      // The selected item reads like "d:", so its first letter is the drive; an empty box falls
      // back to the stored letter.
      const std::string text = WindowText(Handle());
      return text.empty() ? StoredText("Drive") : text.substr(0, 1);
    }
    return ComboBoxComponent::Property(name);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, "Drive")) {
      if (text.empty()) return false;
      // Only the first character counts, lower-cased: "E:\data" stores "e". A drive not in the
      // list clears the selection but stays stored. Empty text is refused.
      const std::string letter(1, script::AsciiLower(text.front()));
      Store(name, letter);
      SetText(letter + ":");
      return true;
    }
    return ComboBoxComponent::SetProperty(name, text);
  }

 protected:
  void Fill() override {
    std::vector<std::string> drives;
    for (char letter : DriveLetters()) drives.push_back(std::string(1, letter) + ":");
    SetItems(drives);
    // The items are "a:", "c:" and so on for each drive present; SetText matches the stored letter
    // ignoring case.
    SetText(StoredText("Drive") + ":");
  }
  void OnSelectionChange() override {
    // The window now shows the chosen item, so its first letter is the new drive. Only Change
    // fires here, no Click.
    Store("Drive", WindowText(Handle()).substr(0, 1));
    Fire(ComponentEvent::kChange);
  }
};

// The drives and the folders from the root down to Path, the way an address box shows them.
class ShellComboComponent : public ComboBoxComponent {
 public:
  explicit ShellComboComponent(const FormObject& object) : ComboBoxComponent(object, true) {
    DefineDefault("Path", CurrentFolder());
  }

  std::optional<std::string> Property(std::string_view name) const override {
    if (Handle() != nullptr && script::IEquals(name, "Path")) {
      // The path behind the selected line; with no selection, as for a Path on no listed drive,
      // the stored text.
      const int index = ItemIndex();
      return index >= 0 && static_cast<std::size_t>(index) < paths_.size() ? paths_[static_cast<std::size_t>(index)]
                                                                           : StoredText("Path");
    }
    return ComboBoxComponent::Property(name);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, "Path")) {
      // A trailing backslash is dropped except on a root: "C:\Work\" is stored as "C:\Work", while
      // "C:\" stays.
      Store(name, WithoutBackslash(std::string(text)));
      Fill();
      return true;
    }
    return ComboBoxComponent::SetProperty(name, text);
  }

 protected:
  // With drives a, c and d and Path "C:\Work\Docs" the lines are "A:\", "C:\", "  Work", "
  // Docs" and "D:\"; paths_ holds the full path of each line, and "Docs" at index 3 is selected.
  void Fill() override {
    paths_.clear();
    std::vector<std::string> lines;
    const std::string path = StoredText("Path");
    int selected = -1;
    for (char letter : DriveLetters()) {
      const std::string root = std::string(1, script::AsciiUpper(letter)) + ":\\";
      lines.push_back(root);
      paths_.push_back(root);
      // Only the drive whose letter and colon start Path gets its folders; the letter is compared
      // in lower case.
      if (path.size() < 2 || script::AsciiLower(path.front()) != letter || path[1] != ':') continue;
      selected = static_cast<int>(lines.size()) - 1;
      // The folders below this drive's root on the way to the path.
      const std::string full = WithBackslash(path);
      int depth = 1;
      // Backslashes from index 3 on lie past the root, so each one closes a folder name, and the
      // one WithBackslash adds closes the last. Each level is indented two more spaces.
      for (std::size_t slash = full.find('\\', 3); slash != std::string::npos; slash = full.find('\\', slash + 1)) {
        const std::string folder = full.substr(0, slash);
        lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + folder.substr(folder.rfind('\\') + 1));
        paths_.push_back(folder);
        selected = static_cast<int>(lines.size()) - 1;
        ++depth;
      }
    }
    SetItems(lines);
    // Stays -1 when Path is on no listed drive, which leaves nothing selected.
    SelectIndex(selected);
  }
  void OnSelectionChange() override {
    const int index = ItemIndex();
    // Only the stored Path changes; the list keeps its lines until Path is set again.
    if (index >= 0 && static_cast<std::size_t>(index) < paths_.size()) Store("Path", paths_[static_cast<std::size_t>(index)]);
    Fire(ComponentEvent::kChange);
  }

 private:
  // Parallel to the lines: paths_[i] is the full path that line i shows.
  std::vector<std::string> paths_;
};

}  // namespace

// An editable drop-down by default; its Style property can make it a list or a simple box.
std::unique_ptr<WinComponent> MakeComboBox(const FormObject& object) {
  return std::make_unique<ComboBoxComponent>(object);
}
std::unique_ptr<WinComponent> MakeFilterComboBox(const FormObject& object) {
  return std::make_unique<FilterComboBoxComponent>(object);
}
std::unique_ptr<WinComponent> MakeDriveComboBox(const FormObject& object) {
  return std::make_unique<DriveComboBoxComponent>(object);
}
std::unique_ptr<WinComponent> MakeShellCombo(const FormObject& object) {
  return std::make_unique<ShellComboComponent>(object);
}

}  // namespace vantrel::dialogs::win
