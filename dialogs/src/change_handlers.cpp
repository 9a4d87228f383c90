// The dialog window's change handlers: each user change writes the control's value into its
// bound variable at once (the handler's name is the assignment context), then refreshes what
// depends on it.

#include <array>
#include <charconv>

#include "binding_internal.h"
#include "vantrel/dialogs/dialog_rules.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::dialogs {

namespace {

// Pairs a handler with its published name; RunHandler also passes that name to WriteVariable as
// the assignment context.
struct NamedHandler {
  Handler handler;
  std::string_view name;
};

// HandlerName and FindHandler scan this table in order; an enumerator not listed here has an empty
// name and cannot be found by name.
constexpr std::array<NamedHandler, 32> kHandlers{{
    {Handler::kLabel1Click, "Label1Click"},
    {Handler::kGlowLabel1Click, "GlowLabel1Click"},
    {Handler::kButton1Click, "Button1Click"},
    {Handler::kAeroBackButton1Click, "AeroBackButton1Click"},
    {Handler::kAeroButton1Click, "AeroButton1Click"},
    {Handler::kAeroPngButton1Click, "AeroPngButton1Click"},
    {Handler::kBitBtn1Click, "BitBtn1Click"},
    {Handler::kSpeedButton1Click, "SpeedButton1Click"},
    {Handler::kImage1Click, "Image1Click"},
    {Handler::kShape1MouseUp, "Shape1MouseUp"},
    {Handler::kRzBmpButton1Click, "RzBmpButton1Click"},
    {Handler::kEdit1Change, "Edit1Change"},
    {Handler::kMaskEdit1Change, "MaskEdit1Change"},
    {Handler::kMaskEdit1KeyUp, "MaskEdit1KeyUp"},
    {Handler::kCheckBox1Click, "CheckBox1Click"},
    {Handler::kRadioButton1Click, "RadioButton1Click"},
    {Handler::kListBox1Click, "ListBox1Click"},
    {Handler::kComboBox1Click, "ComboBox1Click"},
    {Handler::kComboBox1Change, "ComboBox1Change"},
    {Handler::kTrackBar1Change, "TrackBar1Change"},
    {Handler::kCheckListBox1Click, "CheckListBox1Click"},
    {Handler::kCheckListBox1ClickCheck, "CheckListBox1ClickCheck"},
    {Handler::kTreeView1Change, "TreeView1Change"},
    {Handler::kFileListBox1Change, "FileListBox1Change"},
    {Handler::kDirectoryListBox1Change, "DirectoryListBox1Change"},
    {Handler::kDriveComboBox1Change, "DriveComboBox1Change"},
    {Handler::kPTShellTree1Change, "PTShellTree1Change"},
    {Handler::kPTShellList1Change, "PTShellList1Change"},
    {Handler::kPTShellList1FolderChanged, "PTShellList1FolderChanged"},
    {Handler::kPTShellCombo1Change, "PTShellCombo1Change"},
    {Handler::kRichEdit1Change, "RichEdit1Change"},
    {Handler::kMemo1Change, "Memo1Change"},
}};

// The whole property must parse as a decimal int; an absent, partly numeric ("12px") or
// out-of-range value gives the fallback.
int NumberProperty(const Component& component, std::string_view name, int fallback) {
  const std::string text = PropertyText(component, name);
  int value = fallback;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return fallback;
  return value;
}

// Only "True", in any letter case, counts as checked; any other text, an absent property included,
// gives the false text.
std::string_view CheckedText(const Component& component) {
  return script::BoolText(script::IEquals(PropertyText(component, prop::kChecked), "True"));
}

// The text of the selected item of a list, empty when none is selected.
std::string SelectedItem(const Component& component) {
  // Items holds one item per line; an ItemIndex of -1, an unparsable one, or one past the last
  // line gives empty text, e.g. index 2 with Items "a\nb".
  const int index = NumberProperty(component, prop::kItemIndex, -1);
  const std::vector<std::string> items = SplitLines(PropertyText(component, prop::kItems));
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return {};
  return items[static_cast<std::size_t>(index)];
}

// The folder controls: write, mirrors, role 1 moves the target folder edits, rules.
void FolderControlChanged(DialogForm& dialog, DialogEnvironment& environment, Component& sender,
                          std::string_view context, const std::optional<std::string>& value, std::string_view folder) {
  // An empty optional skips only the write; mirrors and rules still run, and a role-1 control also
  // moves the target edits to a non-empty folder, which reruns their change handler.
  if (value) WriteVariable(environment, BoundVariable(sender), *value, context);
  SyncMirrorControls(dialog, environment);
  if (RoleOf(sender) == 1 && !folder.empty()) ApplyTargetFolder(dialog, environment, folder);
  EvaluateDialogRules(dialog);
}

}  // namespace

// A handler missing from the table yields an empty name.
std::string_view HandlerName(Handler handler) {
  for (const NamedHandler& entry : kHandlers) {
    if (entry.handler == handler) return entry.name;
  }
  return {};
}

// The match ignores case and the first match wins; handler is left untouched when the answer is
// false.
bool FindHandler(std::string_view name, Handler& handler) {
  for (const NamedHandler& entry : kHandlers) {
    if (script::IEquals(entry.name, name)) {
      handler = entry.handler;
      return true;
    }
  }
  return false;
}

void RunHandler(Handler handler, DialogForm& dialog, DialogEnvironment& environment, Component& sender) {
  // While an EventSuppression guard lives no handler runs, so property sets made inside the guard
  // neither write variables nor evaluate rules.
  if (EventsSuppressed()) return;
  const std::string_view context = HandlerName(handler);
  // Empty when the control has no Hint; WriteVariable then does nothing, while the refreshes and
  // rules still run.
  const std::string variable = BoundVariable(sender);
  switch (handler) {
    case Handler::kLabel1Click:
    case Handler::kGlowLabel1Click:
    case Handler::kButton1Click:
    case Handler::kAeroBackButton1Click:
    case Handler::kAeroButton1Click:
    case Handler::kAeroPngButton1Click:
    case Handler::kBitBtn1Click:
    case Handler::kSpeedButton1Click:
    case Handler::kImage1Click:
    case Handler::kShape1MouseUp:
    case Handler::kRzBmpButton1Click:
      // Button-like handlers write nothing themselves; RunButtonRole sets the dialog result from
      // the Tag and uses this handler's name as the context when it writes the cancel flag.
      RunButtonRole(dialog, environment, sender, context);
      return;

    case Handler::kEdit1Change: {
      const std::string text = PropertyText(sender, prop::kText);
      WriteVariable(environment, variable, text, context);
      RefreshInfoTexts(dialog, environment);
      SyncMirrorControls(dialog, environment);
      EvaluateDialogRules(dialog);
      // A positive MaxLength that the text has reached moves focus on, e.g. MaxLength 4 with text
      // "1234"; 0 or an unparsable value means no limit.
      const int maxLength = NumberProperty(sender, prop::kMaxLength, 0);
      if (maxLength > 0 && text.size() >= static_cast<std::size_t>(maxLength)) sender.FocusNextInTabOrder();
      return;
    }
    case Handler::kMaskEdit1Change:
      WriteVariable(environment, variable, PropertyText(sender, prop::kText), context);
      RefreshInfoTexts(dialog, environment);
      SyncMirrorControls(dialog, environment);
      EvaluateDialogRules(dialog);
      return;
    case Handler::kMaskEdit1KeyUp:
      // A mask edit selects the position the next key fills; nothing selected means the caret has
      // passed the last one.
      if (NumberProperty(sender, prop::kSelLength, -1) == 0) sender.FocusNextInTabOrder();
      return;

    case Handler::kCheckBox1Click:
      WriteVariable(environment, variable, CheckedText(sender), context);
      EvaluateDialogRules(dialog);
      return;
    case Handler::kRadioButton1Click:
      // Checking one radio button unchecks its group without a click of its own.
      for (Component* component : BindableComponents(dialog)) {
        if (!component->Is("TRzRadioButton")) continue;
        WriteVariable(environment, BoundVariable(*component), CheckedText(*component), context);
      }
      EvaluateDialogRules(dialog);
      return;
    case Handler::kListBox1Click: {
      // A multi-select list reports all selected items; only when that property is absent is the
      // single selected line written.
      std::optional<std::string> selected = sender.Property(prop::kSelectedItems);
      WriteVariable(environment, variable, selected ? *selected : SelectedItem(sender), context);
      EvaluateDialogRules(dialog);
      return;
    }
    case Handler::kComboBox1Click:
    case Handler::kComboBox1Change:
      WriteVariable(environment, variable, PropertyText(sender, prop::kText), context);
      EvaluateDialogRules(dialog);
      return;
    case Handler::kTrackBar1Change:
      // An unparsable Position is written as "0".
      WriteVariable(environment, variable, std::to_string(NumberProperty(sender, prop::kPosition, 0)), context);
      EvaluateDialogRules(dialog);
      return;

    case Handler::kCheckListBox1Click: {
      // ItemIndex -1 means the click landed on no item; nothing changes then and rules are not
      // evaluated.
      const bool selected = NumberProperty(sender, prop::kItemIndex, -1) >= 0;
      if (RoleOf(sender) == 1 && selected) {
        // For a role-1 list the selected line is the component key whose information texts are
        // shown.
        dialog.currentComponentKey = SelectedItem(sender);
        RefreshInfoTexts(dialog, environment);
      }
      if (selected) EvaluateDialogRules(dialog);
      return;
    }
    case Handler::kCheckListBox1ClickCheck:
      // Role-1 lists hold the run's components, so a tick changes the component selection instead
      // of a variable.
      if (RoleOf(sender) == 1) {
        ApplyComponentCheckList(environment, sender);
        RefreshInfoTexts(dialog, environment);
      } else {
        WriteVariable(environment, variable, PropertyText(sender, prop::kCheckedItems), context);
      }
      EvaluateDialogRules(dialog);
      return;
    case Handler::kTreeView1Change: {
      const std::string selected = PropertyText(sender, prop::kSelected);
      // An empty selection leaves the variable as it was, but a role-1 tree's current key still
      // follows SelectedPath.
      if (!selected.empty()) WriteVariable(environment, variable, selected, context);
      if (RoleOf(sender) == 1) {
        dialog.currentComponentKey = PropertyText(sender, prop::kSelectedPath);
        RefreshInfoTexts(dialog, environment);
      }
      EvaluateDialogRules(dialog);
      return;
    }

    case Handler::kFileListBox1Change: {
      const std::string file = PropertyText(sender, prop::kFileName);
      // The file's parent folder moves the target edits: "C:\a\b.txt" moves them to "C:\a".
      FolderControlChanged(dialog, environment, sender, context, file, ParentFolder(file));
      return;
    }
    case Handler::kDirectoryListBox1Change: {
      const std::string folder = PropertyText(sender, prop::kDirectory);
      FolderControlChanged(dialog, environment, sender, context, folder, folder);
      return;
    }
    case Handler::kDriveComboBox1Change: {
      const std::string drive = PropertyText(sender, prop::kDrive);
      // Only the first character of Drive is used: "d:" gives "d:\", which is both the written
      // value and, for role 1, the new target folder.
      const std::string root = drive.empty() ? std::string() : drive.substr(0, 1) + ":\\";
      FolderControlChanged(dialog, environment, sender, context, root, root);
      return;
    }
    case Handler::kPTShellTree1Change:
    case Handler::kPTShellCombo1Change: {
      const std::string folder = PropertyText(sender, prop::kPath);
      FolderControlChanged(dialog, environment, sender, context, folder, folder);
      return;
    }
    case Handler::kPTShellList1Change: {
      // Only a selected file is a value; selecting a folder is a step towards one.
      const std::string selected = PropertyText(sender, prop::kSelectedPath);
      std::optional<std::string> value;
      // A path the environment reports as a folder is not written, though Path still moves the
      // target edits; with no directoryExists callback, every non-empty selection counts as a
      // file.
      if (!selected.empty() && !DirectoryExists(environment, selected)) value = selected;
      FolderControlChanged(dialog, environment, sender, context, value, PropertyText(sender, prop::kPath));
      return;
    }
    case Handler::kPTShellList1FolderChanged: {
      const std::string folder = PropertyText(sender, prop::kPath);
      std::optional<std::string> value;
      // An empty path writes nothing but still syncs the mirrors and evaluates the rules.
      if (!folder.empty()) value = folder;
      FolderControlChanged(dialog, environment, sender, context, value, folder);
      return;
    }

    case Handler::kRichEdit1Change:
    case Handler::kMemo1Change:
      // Line breaks are turned into text by NewlineToText before storing; unlike the edit
      // handlers, this one does not sync mirrors.
      WriteVariable(environment, variable, script::NewlineToText(PropertyText(sender, prop::kText)), context);
      RefreshInfoTexts(dialog, environment);
      EvaluateDialogRules(dialog);
      return;
  }
}

}  // namespace vantrel::dialogs
