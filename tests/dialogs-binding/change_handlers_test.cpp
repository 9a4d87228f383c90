// A user change writes the control's value into its bound variable at once, and what depends on
// the variable follows: mirrors, information texts, rules, the target folder edits.

#include "binding_fixture.h"

namespace vantrel::dialogs {
namespace {

using E = ComponentEvent;

// Each table case builds a dialog whose one control is bound to V, binds it, plays the user's
// change on the fake component and reads V back. The fixed tests follow a change outward: role-1
// lists moving dialog_->currentComponentKey, radio groups, focus moving on at MaxLength, mirrors
// written while events are suppressed, information texts and rules, and the edits that a role-1
// folder control moves. Each test builds its dialog with Dialog before calling Bind.
struct HandlerCase {
  std::string label;
  ComponentSpec component;
  Properties userChanges;  // set as the user would, then the event fires once
  ComponentEvent event;
  std::string expected;    // the bound variable V afterwards
};

class ChangeHandlerTest : public BindingTest, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(ChangeHandlerTest, UserChangeReachesTheBoundVariable) {
  const HandlerCase& c = GetParam();
  // The fake knows these folders, so the directory, drive and shell cases point at places that
  // exist.
  fake_.folders = {"C:\\", "C:\\Apps", "D:\\"};
  ComponentSpec spec = c.component;
  // The Hint names the bound variable: v reaches V, as parts reaches PARTS further down. Appending
  // keeps the case's own properties first.
  spec.properties.emplace_back("Hint", "v");
  Dialog({spec});
  Bind();
  FakeComponent& component = (*this)[spec.name];
  for (std::size_t i = 0; i < c.userChanges.size(); ++i) {
    const auto& [property, text] = c.userChanges[i];
    // Earlier changes are only defined, as state the handler reads, and the last one fires the
    // event once; each listed case has a single change.
    if (i + 1 < c.userChanges.size()) {
      component.DefineProperty(property, text);
    } else {
      component.UserSets(property, text, c.event);
    }
  }
  EXPECT_EQ(Var("V"), c.expected);
}

// Not every result is the text that was set: $v$ refers to V itself and leaves it empty, check
// boxes store TRUE or FALSE, drive d becomes d:\, and line breaks, a trailing one too, become
// $NEWLINE$ markers.
const HandlerCase kHandlers[] = {
    {"Edit", {"TEdit", "Edit1", {}}, {{"Text", "typed"}}, E::kChange, "typed"},
    {"EditSelfReferenceStoresEmpty", {"TEdit", "Edit1", {}}, {{"Text", "$v$"}}, E::kChange, ""},
    {"MaskEdit", {"TMaskEdit", "Mask1", {}}, {{"Text", "12-34"}}, E::kChange, "12-34"},
    {"CheckBoxChecked", {"TRzCheckBox", "Check1", {}}, {{"Checked", "True"}}, E::kClick, "TRUE"},
    {"CheckBoxUnchecked", {"TRzCheckBox", "Check1", {}}, {{"Checked", "False"}}, E::kClick, "FALSE"},
    {"ListBoxSingleSelection",
     {"TListBox", "List1", {{"Items", "A\r\nB"}}},
     {{"SelectedItems", "B"}},
     E::kClick,
     "B"},
    {"ComboBoxChange", {"TComboBox", "Combo1", {}}, {{"Text", "typed"}}, E::kChange, "typed"},
    {"ComboBoxClick", {"TComboBox", "Combo1", {{"Items", "A\r\nB"}}}, {{"Text", "A"}}, E::kClick, "A"},
    {"TrackBar", {"TTrackBar", "Track1", {}}, {{"Position", "8"}}, E::kChange, "8"},
    {"CheckListClickCheck",
     {"TCheckListBox", "Checks1", {{"Items", "A\r\nB\r\nC"}}},
     {{"CheckedItems", "A\r\nC"}},
     E::kClickCheck,
     "A\r\nC"},
    {"TreeViewSelectedNode", {"TTreeView", "Tree1", {}}, {{"Selected", "Leaf"}}, E::kChange, "Leaf"},
    {"FileListSelectedFile", {"TFileListBox", "Files1", {}}, {{"FileName", "C:\\Apps\\a.txt"}}, E::kChange,
     "C:\\Apps\\a.txt"},
    {"DirectoryList", {"TDirectoryListBox", "Dirs1", {}}, {{"Directory", "C:\\Apps"}}, E::kChange, "C:\\Apps"},
    {"DriveCombo", {"TDriveComboBox", "Drive1", {}}, {{"Drive", "d"}}, E::kChange, "d:\\"},
    {"ShellTree", {"TPTShellTree", "Shell1", {}}, {{"Path", "C:\\Apps"}}, E::kChange, "C:\\Apps"},
    {"ShellCombo", {"TPTShellCombo", "Shell1", {}}, {{"Path", "D:\\"}}, E::kChange, "D:\\"},
    {"ShellListSelectedFile", {"TPTShellList", "Shell1", {}}, {{"SelectedPath", "C:\\Apps\\a.txt"}}, E::kChange,
     "C:\\Apps\\a.txt"},
    {"ShellListSelectedFolderIsNoValue", {"TPTShellList", "Shell1", {}}, {{"SelectedPath", "C:\\Apps"}}, E::kChange,
     "<undefined>"},
    {"ShellListFolderChanged", {"TPTShellList", "Shell1", {}}, {{"Path", "C:\\Apps"}}, E::kFolderChanged,
     "C:\\Apps"},
    {"MemoLineBreaksBecomeMarkers", {"TMemo", "Memo1", {}}, {{"Text", "one\r\ntwo"}}, E::kChange, "one$NEWLINE$two"},
    {"RichEdit", {"TRichEdit", "Rich1", {}}, {{"Text", "a\r\n"}}, E::kChange, "a$NEWLINE$"},
};

// Labels become test names, so each must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Handlers, ChangeHandlerTest, ::testing::ValuesIn(kHandlers),
                         [](const auto& info) { return info.param.label; });

// Tag 1 gives both controls role 1. A click with ItemIndex 1 makes the list's second item, Docs,
// current; for the tree the key is the selected path, with its levels joined by a backslash.
TEST_F(BindingTest, Role1ListsChooseTheComponentTheInformationTextsDescribe) {
  Dialog({{"TCheckListBox", "Parts", {{"Tag", "1"}, {"Hint", "parts"}, {"Items", "Core\r\nDocs"}}},
          {"TTreeView", "Tree", {{"Tag", "1"}}}});
  Bind();
  (*this)["Parts"].UserSets("ItemIndex", "1", ComponentEvent::kClick);
  EXPECT_EQ(dialog_->currentComponentKey, "Docs");
  // The component list keeps its checks in the component states, not in the variable.
  (*this)["Parts"].UserSets("CheckedItems", "Docs", ComponentEvent::kClickCheck);
  EXPECT_EQ(Var("PARTS"), "<undefined>");

  (*this)["Tree"].DefineProperty("Selected", "Help");
  (*this)["Tree"].UserSets("SelectedPath", "Docs\\Help", ComponentEvent::kChange);
  EXPECT_EQ(dialog_->currentComponentKey, "Docs\\Help");
}

// One click on RadioB rewrites both A and B from their buttons, so A follows an uncheck that had
// no event of its own; the button without a Hint stores nothing.
TEST_F(BindingTest, RadioButtonClickWritesEveryBoundRadioButton) {
  Set("A", "TRUE");
  Set("B", "FALSE");
  Dialog({{"TRzRadioButton", "RadioA", {{"Hint", "a"}}},
          {"TRzRadioButton", "RadioB", {{"Hint", "b"}}},
          {"TRzRadioButton", "Unbound", {}}});
  Bind();
  // The toolkit unchecks the group's other button without a click of its own.
  (*this)["RadioA"].DefineProperty("Checked", "False");
  (*this)["RadioB"].UserSets("Checked", "True", ComponentEvent::kClick);
  EXPECT_EQ(Var("A"), "FALSE");
  EXPECT_EQ(Var("B"), "TRUE");
}

// With MaxLength 3 an edit moves on at three characters, abc but not ab; a mask edit is checked on
// key-up instead and moves when SelLength is 0, not when it is 1.
TEST_F(BindingTest, FocusMovesOnOnceAFieldIsFull) {
  struct Case {
    std::string className;
    std::string property;
    std::string text;
    ComponentEvent event;
    int moves;
  };
  const Case cases[] = {
      {"TEdit", "Text", "abc", ComponentEvent::kChange, 1},
      {"TEdit", "Text", "ab", ComponentEvent::kChange, 0},
      {"TMaskEdit", "SelLength", "0", ComponentEvent::kKeyUp, 1},
      {"TMaskEdit", "SelLength", "1", ComponentEvent::kKeyUp, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className + " " + c.text);
    Dialog({{c.className, "Field", {{"MaxLength", "3"}}}});
    Bind();
    (*this)["Field"].UserSets(c.property, c.text, c.event);
    EXPECT_EQ((*this)["Field"].focusMoves, c.moves);
  }
  // No maximum length, no limit.
  Dialog({{"TEdit", "Field", {}}});
  Bind();
  (*this)["Field"].UserSets("Text", std::string(500, 'x'), ComponentEvent::kChange);
  EXPECT_EQ((*this)["Field"].focusMoves, 0);
}

// Mirror and Dirs carry Tag 100 and are rewritten from their variables whenever Source changes;
// Mirror shows GREETING with NAME expanded.
TEST_F(BindingTest, TypingUpdatesMirrorsWithoutRunningTheirHandlers) {
  Set("GREETING", "Dear $NAME$");
  fake_.folders = {"C:\\", "C:\\Apps"};
  Dialog({{"TEdit", "Source", {{"Hint", "name"}}},
          {"TEdit", "Mirror", {{"Hint", "greeting"}, {"Tag", "100"}}},
          {"TDirectoryListBox", "Dirs", {{"Hint", "name"}, {"Tag", "100"}, {"Directory", "C:\\"}}}});
  Bind();
  (*this)["Source"].UserSets("Text", "Bob", ComponentEvent::kChange);
  EXPECT_EQ(Text("Mirror", "Text"), "Dear Bob");
  // Had the mirror's own handler run, it would have replaced the reference by its text.
  EXPECT_EQ(Var("GREETING"), "Dear $NAME$");
  EXPECT_EQ(Text("Dirs", "Directory"), "C:\\");  // not a folder

  (*this)["Source"].UserSets("Text", "C:\\\\Apps", ComponentEvent::kChange);
  EXPECT_EQ(Text("Dirs", "Directory"), "C:\\Apps");
  // Events must be back on once the mirrors are written, or later user changes would reach no
  // handler.
  EXPECT_FALSE(EventsSuppressed());
}

// Tag 5 shows the free space for the folder in Target: -1 bytes while Target is empty, then the
// fake's 100 bytes once it holds C:\App.
TEST_F(BindingTest, ChangesRefreshInformationTextsAndRules) {
  fake_.freeBytes = 100;
  fake_.folders = {"C:\\"};
  Dialog({{"TEdit", "Target", {{"Hint", "targetdir"}}},
          {"TStaticText", "Free", {{"Tag", "5"}}},
          {"TButton", "Next", {{"Enabled", "True"}}}});
  // Comparing Target.Text with nothing holds at binding, where Target is empty, so Next starts
  // disabled.
  dialog_->rules = "if (Target.Text = )  THEN  Next.Enabled := False;";
  Bind();
  EXPECT_EQ(Text("Free", "Caption"), "-1 bytes");
  EXPECT_EQ(Text("Next", "Enabled"), "False");
  (*this)["Target"].UserSets("Text", "C:\\App", ComponentEvent::kChange);
  EXPECT_EQ(Text("Free", "Caption"), "100 bytes");
  // Rules are read again on each change, so the replaced rule acts on the next change even though
  // the text is the same.
  dialog_->rules = "if (Target.Text = C:\\App)  THEN  Next.Enabled := True;";
  (*this)["Target"].UserSets("Text", "C:\\App", ComponentEvent::kChange);
  EXPECT_EQ(Text("Next", "Enabled"), "True");
}

TEST_F(BindingTest, Role1FolderControlsMoveTheTargetFolderEdits) {
  fake_.folders = {"C:\\", "C:\\Apps", "D:\\", "D:\\Tools"};
  Set("TARGETDIR", "C:\\Apps\\Vendor\\Product");
  Dialog({{"TDirectoryListBox", "Dirs", {{"Tag", "1"}, {"Hint", "chosen"}}},
          {"TEdit", "Target", {{"Tag", "2"}, {"Hint", "targetdir"}}},
          {"TEdit", "Other", {{"Tag", "3"}, {"Text", "kept"}}}});
  Bind();
  // Recording the target folder first lets the later change swap C:\Apps for D:\Tools in the
  // role-2 edit and keep Vendor\Product after it.
  RememberTargetFolder(*dialog_, fake_.environment);
  (*this)["Dirs"].UserSets("Directory", "D:\\Tools", ComponentEvent::kChange);
  EXPECT_EQ(Var("CHOSEN"), "D:\\Tools");
  EXPECT_EQ(Text("Target", "Text"), "D:\\Tools\\Vendor\\Product");
  // The edit's own handler ran: its variable follows.
  EXPECT_EQ(Var("TARGETDIR"), "D:\\Tools\\Vendor\\Product");
  EXPECT_EQ(Text("Other", "Text"), "kept");
}

}  // namespace
}  // namespace vantrel::dialogs
