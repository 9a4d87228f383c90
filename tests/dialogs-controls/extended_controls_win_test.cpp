// The extended dialog controls made from definition objects into a window: what the engine reads
// and writes through properties is what the live control holds, and user actions on the control
// reach the engine as events.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control_test_window.h"
#include "vantrel/dialogs/definition_classes.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {
namespace {

using testing::Binary;
using testing::Bool;
using testing::Ident;
using testing::Int;
using testing::Lines;
using testing::Object;
using testing::Str;
using testing::TestDialog;

// Reads the window's registered class name into a zeroed 64-byte buffer, so a longer name comes
// back cut to 63 characters and a failed call yields an empty string.
std::string ClassOf(HWND window) {
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

// Each class in kDefinitionClasses is added under the name "c" plus its class name, so every
// component's Name property can be checked against the name it was given.
TEST(ExtendedControls, EveryDefinitionClassIsMadeAndCreated) {
  // The window class each of these classes shows; empty for the windowless ones. Classes not
  // listed belong to the basic set and are only made here.
  const std::map<std::string, std::string> windowClasses = {
      {"TMemo", "Edit"},           {"TRichEdit", "RICHEDIT50W"},   {"TListBox", "ListBox"},
      {"TComboBox", "ComboBox"},   {"TCheckListBox", "SysListView32"}, {"TTreeView", "SysTreeView32"},
      {"TFileListBox", "ListBox"}, {"TDirectoryListBox", "ListBox"}, {"TDriveComboBox", "ComboBox"},
      {"TFilterComboBox", "ComboBox"}, {"TPTShellTree", "SysTreeView32"}, {"TPTShellList", "SysListView32"},
      {"TPTShellCombo", "ComboBox"}, {"TPageControl", "SysTabControl32"}, {"TTabSheet", "VantrelTabSheet"},
      {"TProgressBar", "msctls_progress32"}, {"TGauge", "msctls_progress32"}, {"TTrackBar", "msctls_trackbar32"},
      {"TUpDown", "msctls_updown32"}, {"THTMLViewer", "Static"},   {"TFlashFrame", "Static"},
      {"TImage", ""},              {"TAeroPngImage", ""},          {"TShape", ""},
      {"TAnimate", ""},            {"TRzFormShape", ""},           {"TVistaGlass", ""},
  };
  TestDialog dialog;
  // One dialog holds every component, so each class is also created next to all the classes before
  // it.
  for (std::string_view className : kDefinitionClasses) {
    SCOPED_TRACE(std::string(className));
    WinComponent& component = dialog.Add(Object(std::string(className), "c" + std::string(className)));
    EXPECT_EQ(component.ClassName(), className);
    EXPECT_EQ(component.Property("Name"), "c" + std::string(className));
    const auto expected = windowClasses.find(std::string(className));
    // A class missing from the map gets only the class-name and Name checks; its handle is not
    // looked at.
    if (expected == windowClasses.end()) continue;
    // An empty window class in the map means the component must have no handle at all, rather than
    // a hidden window.
    if (expected->second.empty()) {
      EXPECT_EQ(component.Handle(), nullptr);
    } else {
      ASSERT_NE(component.Handle(), nullptr);
      // Window class names match without regard to case, so "Edit" here accepts a control
      // registered as "EDIT".
      EXPECT_STRCASEEQ(ClassOf(component.Handle()).c_str(), expected->second.c_str());
      // Each windowed control must be a direct child of the dialog window, even for classes that
      // can hold other components.
      EXPECT_EQ(::GetParent(component.Handle()), dialog.Window());
    }
  }
  TestDialog::Pump();
}

// One property written and read back through the component, then changed on the control itself
// the way a user would, and read again.
struct RoundTrip {
  const char* label;
  // The definition object the control is built from; the test reads its initial items from here.
  FormObject object;
  const char* property;
  // Text handed to SetProperty; readBack can differ from it where the control turns it into its
  // own form.
  const char* written;
  const char* readBack;
  // Changes the control directly through its window, as a user action would; null when a case has
  // no such step.
  std::function<void(HWND)> poke;
  // What the property must read after poke; it is only read when poke is set.
  const char* afterPoke;
};

TEST(ExtendedControls, PropertiesAreTheLiveControls) {
  const std::vector<RoundTrip> cases = {
      {"list index", Object("TListBox", "l", {{"Items.Strings", Lines({"Alpha", "Beta", "Gamma"})}}), "ItemIndex", "2",
       "2", [](HWND w) { ::SendMessageA(w, LB_SETCURSEL, 0, 0); }, "0"},
      {"list items", Object("TListBox", "l", {{"Items.Strings", Lines({"Alpha"})}}), "Items", "One\r\nTwo", "One\r\nTwo",
       [](HWND w) { ::SendMessageA(w, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Three")); }, "One\r\nTwo\r\nThree"},
      {"multi-select list", Object("TListBox", "l", {{"Items.Strings", Lines({"a", "b", "c"})}, {"MultiSelect", Bool(true)}}),
       "SelectedItems", "C\r\na", "a\r\nc", [](HWND w) { ::SendMessageA(w, LB_SETSEL, TRUE, 1); }, "a\r\nb\r\nc"},
      {"combo text", Object("TComboBox", "c", {{"Items.Strings", Lines({"Red", "Green"})}}), "Text", "Blue", "Blue",
       [](HWND w) { ::SendMessageA(w, CB_SETCURSEL, 1, 0); }, "Green"},
      {"drop-down list text", Object("TComboBox", "c", {{"Items.Strings", Lines({"Red", "Green"})}, {"Style", Ident("csDropDownList")}}),
       "Text", "green", "Green", [](HWND w) { ::SendMessageA(w, CB_SETCURSEL, 0, 0); }, "Red"},
      {"drop-down list unknown text", Object("TComboBox", "c", {{"Items.Strings", Lines({"Red"})}, {"Style", Ident("csDropDownList")}}),
       "Text", "Blue", "", nullptr, nullptr},
      {"combo index", Object("TComboBox", "c", {{"Items.Strings", Lines({"Red", "Green"})}}), "ItemIndex", "1", "1",
       [](HWND w) { ::SendMessageA(w, CB_SETCURSEL, static_cast<WPARAM>(-1), 0); }, "-1"},
      {"check list", Object("TCheckListBox", "k", {{"Items.Strings", Lines({"Docs", "Samples", "Tools"})}}), "CheckedItems",
       "Tools\r\nDocs", "Docs\r\nTools", [](HWND w) { ListView_SetCheckState(w, 0, FALSE); }, "Tools"},
      {"track bar", Object("TTrackBar", "t", {{"Max", Int(20)}}), "Position", "7", "7",
       [](HWND w) { ::SendMessageA(w, TBM_SETPOS, TRUE, 12); }, "12"},
      {"progress bar", Object("TProgressBar", "p"), "Position", "42", "42", [](HWND w) { ::SendMessageA(w, PBM_SETPOS, 64, 0); },
       "64"},
      {"gauge", Object("TGauge", "g", {{"MaxValue", Int(200)}}), "Progress", "150", "150",
       [](HWND w) { ::SendMessageA(w, PBM_DELTAPOS, 10, 0); }, "160"},
      {"up-down", Object("TUpDown", "u", {{"Max", Int(9)}}), "Position", "4", "4",
       [](HWND w) { ::SendMessageA(w, UDM_SETPOS32, 0, 8); }, "8"},
      {"memo lines", Object("TMemo", "m"), "Text", "first\r\nsecond", "first\r\nsecond",
       [](HWND w) { ::SendMessageA(w, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("zero ")); }, "zero first\r\nsecond"},
      {"rich edit lines", Object("TRichEdit", "r"), "Text", "first\r\nsecond", "first\r\nsecond",
       [](HWND w) { ::SetWindowTextA(w, "one\r\ntwo"); }, "one\r\ntwo"},
      {"tree items", Object("TTreeView", "t"), "Items", "Root\r\n\tChild\r\n\t\tLeaf\r\nOther",
       "Root\r\n\tChild\r\n\t\tLeaf\r\nOther", nullptr, nullptr},
      {"memo read-only", Object("TMemo", "m"), "ReadOnly", "True", "True",
       [](HWND w) { ::SendMessageA(w, EM_SETREADONLY, FALSE, 0); }, "False"},
  };
  // Each case gets a fresh dialog, so one case's control cannot affect the next.
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.label);
    TestDialog dialog;
    WinComponent& component = dialog.Add(c.object);
    ASSERT_NE(component.Handle(), nullptr);
    // Every case writes a value the control accepts; a false return stops that case before the
    // reads.
    ASSERT_TRUE(component.SetProperty(c.property, c.written));
    EXPECT_EQ(component.Property(c.property), c.readBack);
    if (c.poke) {
      c.poke(component.Handle());
      EXPECT_EQ(component.Property(c.property), c.afterPoke);
    }
  }
}

// Values in the definition object must already be in the control when Add returns, with no
// SetProperty call in between.
TEST(ExtendedControls, DefinitionValuesReachTheControl) {
  TestDialog dialog;
  WinComponent& list = dialog.Add(Object("TListBox", "l", {{"Items.Strings", Lines({"a", "b"})}, {"ItemIndex", Int(1)}}));
  EXPECT_EQ(::SendMessageA(list.Handle(), LB_GETCURSEL, 0, 0), 1);
  // Position 15 lies between Min 10 and Max 20, so the bar keeps it exactly.
  WinComponent& bar = dialog.Add(Object("TProgressBar", "p", {{"Min", Int(10)}, {"Max", Int(20)}, {"Position", Int(15)}}));
  EXPECT_EQ(::SendMessageA(bar.Handle(), PBM_GETPOS, 0, 0), 15);
  WinComponent& memo = dialog.Add(Object("TMemo", "m", {{"Lines.Strings", Lines({"one", "two"})}, {"ReadOnly", Bool(true)}}));
  EXPECT_EQ(memo.Property("Text"), "one\r\ntwo");
  // ReadOnly from the definition must show up as the ES_READONLY window style, not only as a
  // stored value.
  EXPECT_NE(::GetWindowLongPtrA(memo.Handle(), GWL_STYLE) & ES_READONLY, 0);
  WinComponent& combo = dialog.Add(Object("TComboBox", "c", {{"Items.Strings", Lines({"x", "y"})}, {"Text", Str("typed")}}));
  EXPECT_EQ(combo.Property("Text"), "typed");
  // Properties the definition leaves out still exist for the rules; unknown ones do not.
  WinComponent& track = dialog.Add(Object("TTrackBar", "t"));
  // A TTrackBar defined with no Position still answers with its control's current value, 0.
  EXPECT_EQ(track.Property("Position"), "0");
  // An unknown property name yields no value at all, which is not the same as an empty string.
  EXPECT_EQ(track.Property("NoSuchProperty"), std::nullopt);
  // Text that is not a number is refused for a numeric property, and SetProperty returns false.
  EXPECT_FALSE(track.SetProperty("Position", "seven"));
}

TEST(ExtendedControls, PropertiesTheEngineAssignsExistOnEveryClassThatHasThem) {
  struct Assignment {
    const char* className;
    const char* property;
    const char* text;
  };
  // Each text must be accepted and then read back exactly as written, so no class may reformat
  // these values.
  const Assignment assignments[] = {
      {"TTreeView", "HideSelection", "False"},   {"TPTShellTree", "HideSelection", "False"},
      {"TPTShellList", "HideSelection", "False"}, {"TAnimate", "Active", "True"},
      {"THTMLViewer", "CharSet", "204"},         {"TMemo", "ScrollBars", "ssBoth"},
      {"TRichEdit", "ScrollBars", "ssBoth"},     {"TMemo", "MaxLength", "1048576"},
      {"TGauge", "Progress", "5"},               {"TFileListBox", "Directory", "C:\\"},
      {"TDirectoryListBox", "Directory", "C:\\"}, {"TDriveComboBox", "Drive", "c"},
      {"TPTShellCombo", "Path", "C:\\"},        {"TTreeView", "ReadOnly", "True"},
      {"TCheckListBox", "CheckedItems", ""},     {"TListBox", "SelectedItems", ""},
      {"TImage", "Stretch", "True"},             {"TPageControl", "ActivePage", "none"},
  };
  TestDialog dialog;
  for (const Assignment& assignment : assignments) {
    SCOPED_TRACE(std::string(assignment.className) + "." + assignment.property);
    // Every component is named "c" in the same dialog; the checks only go through the returned
    // reference, never look-up by name.
    WinComponent& component = dialog.Add(Object(assignment.className, "c"));
    EXPECT_TRUE(component.SetProperty(assignment.property, assignment.text));
    EXPECT_EQ(component.Property(assignment.property), assignment.text);
  }
}

struct EventCounter {
  // The number of handler calls for each event; an event that has not fired is absent from the
  // map.
  std::map<ComponentEvent, int> counts;
  void Watch(Component& component, std::initializer_list<ComponentEvent> events) {
    // Each handler keeps a pointer to this counter, so the counter must outlive the component it
    // watches.
    for (ComponentEvent event : events) component.SetHandler(event, [this, event] { ++counts[event]; });
  }
  // Reading an event that never fired adds it to the map with a count of 0.
  int operator[](ComponentEvent event) { return counts[event]; }
};

TEST(ExtendedControls, UserActionsFireEventsAndProgramChangesDoNot) {
  // The counters are declared before the dialog, so they are destroyed after it and no handler is
  // left pointing at a dead counter.
  EventCounter seen;
  EventCounter comboSeen;
  EventCounter listSeen;
  TestDialog dialog;

  WinComponent& checks = dialog.Add(Object("TCheckListBox", "k", {{"Items.Strings", Lines({"a", "b"})}}));
  seen.Watch(checks, {ComponentEvent::kClickCheck, ComponentEvent::kClick});
  // Checks and items set through properties must not fire kClickCheck, as the count below shows.
  ASSERT_TRUE(checks.SetProperty("CheckedItems", "a\r\nb"));
  ASSERT_TRUE(checks.SetProperty("Items", "a\r\nb\r\nc"));
  EXPECT_EQ(seen[ComponentEvent::kClickCheck], 0);
  // The new item list still holds "a" and "b", so their checks carry over to the matching items.
  EXPECT_EQ(checks.Property("CheckedItems"), "a\r\nb");  // kept across a new item list
  // The space bar toggles the focused item's box, as a user does.
  ASSERT_TRUE(checks.SetProperty("ItemIndex", "2"));
  ::SendMessageA(checks.Handle(), WM_KEYDOWN, VK_SPACE, 0);
  ::SendMessageA(checks.Handle(), WM_KEYUP, VK_SPACE, 0);
  TestDialog::Pump();
  EXPECT_EQ(seen[ComponentEvent::kClickCheck], 1);
  EXPECT_EQ(checks.Property("CheckedItems"), "a\r\nb\r\nc");
  ::SendMessageA(checks.Handle(), WM_KEYDOWN, VK_UP, 0);
  // Up from item 2 moves to item 1, which is one kClick.
  EXPECT_EQ(seen[ComponentEvent::kClick], 1);
  EXPECT_EQ(checks.Property("ItemIndex"), "1");

  // Top puts the slider lower in the same dialog than the checklist added above.
  WinComponent& track = dialog.Add(Object("TTrackBar", "t", {{"Top", Int(200)}, {"Height", Int(40)}}));
  seen.Watch(track, {ComponentEvent::kChange});
  ASSERT_TRUE(track.SetProperty("Position", "3"));
  // A position set by the program is not a user move, so kChange stays at 0.
  EXPECT_EQ(seen[ComponentEvent::kChange], 0);
  ::SendMessageA(track.Handle(), WM_KEYDOWN, VK_RIGHT, 0);
  // The right arrow moves the slider one step, from 3 to 4, and fires kChange once.
  EXPECT_EQ(seen[ComponentEvent::kChange], 1);
  EXPECT_EQ(track.Property("Position"), "4");
  ::DestroyWindow(track.Handle());  // the dying slider's position reads 0: no move of the user's
  // Destroying the slider must not fire kChange, even though its position then reads 0.
  EXPECT_EQ(seen[ComponentEvent::kChange], 1);

  WinComponent& combo = dialog.Add(
      Object("TComboBox", "c", {{"Top", Int(260)}, {"Height", Int(21)}, {"Items.Strings", Lines({"one", "two"})}}));
  comboSeen.Watch(combo, {ComponentEvent::kClick, ComponentEvent::kChange});
  // ItemIndex is set before the handlers can count a key, so the counts below start from item 0.
  ASSERT_TRUE(combo.SetProperty("ItemIndex", "0"));
  ::SendMessageA(combo.Handle(), WM_KEYDOWN, VK_DOWN, 0);  // the selection moves without opening the list
  TestDialog::Pump();
  // One Down key from item 0 selects item 1 and fires kClick and kChange once each.
  EXPECT_EQ(comboSeen[ComponentEvent::kClick], 1);
  EXPECT_EQ(comboSeen[ComponentEvent::kChange], 1);
  EXPECT_EQ(combo.Property("Text"), "two");

  WinComponent& list = dialog.Add(Object("TListBox", "l", {{"Top", Int(300)}, {"Items.Strings", Lines({"x", "y"})}}));
  listSeen.Watch(list, {ComponentEvent::kClick});
  ::SendMessageA(list.Handle(), WM_KEYDOWN, VK_DOWN, 0);
  // The list starts with nothing selected, so Down selects the first item, "x", and fires one
  // kClick.
  EXPECT_EQ(listSeen[ComponentEvent::kClick], 1);
  EXPECT_EQ(list.Property("SelectedItems"), "x");
}

// Builds count lines of "licence line N" numbered from 1, each ending in CRLF, including the last.
std::string ManyLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "licence line " + std::to_string(i) + "\r\n";
  return text;
}

TEST(ExtendedControls, ReadOnlyTextsReportScrollingToTheEndOnce) {
  // The same checks run for both the plain edit class and the rich edit class.
  for (const char* className : {"TMemo", "TRichEdit"}) {
    SCOPED_TRACE(className);
    TestDialog dialog;
    // 60 lines in a box 80 high cannot fit, so the vertical bar must appear.
    WinComponent& memo = dialog.Add(Object(className, "licence",
                                           {{"ReadOnly", Bool(true)}, {"ScrollBars", Ident("ssVertical")}, {"Height", Int(80)}}));
    ASSERT_TRUE(memo.SetProperty("Text", ManyLines(60)));
    TestDialog::Pump();
    EXPECT_TRUE(memo.HasVerticalScrollBar());
    int reached = 0;
    // The handler is set only after the text is loaded, so loading cannot count as reaching the
    // end.
    memo.SetHandler(ComponentEvent::kScrolledToEnd, [&] { ++reached; });

    ::SendMessageA(memo.Handle(), WM_KEYDOWN, VK_NEXT, 0);
    ::SendMessageA(memo.Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(reached, 0);
    // MaxLength reads "0" until the end is reached and "2147483647" after, so the property also
    // shows whether the end has been seen.
    EXPECT_EQ(memo.Property("MaxLength"), "0");

    ::SendMessageA(memo.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(memo.Property("MaxLength"), "2147483647");
    ::SendMessageA(memo.Handle(), WM_VSCROLL, SB_TOP, 0);
    ::SendMessageA(memo.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
    // Going back to the top and down again does not report a second time; the event fires once
    // only.
    EXPECT_EQ(reached, 1);

    // Without the handler (the dialog unbound) nothing is watched.
    memo.SetHandler(ComponentEvent::kScrolledToEnd, nullptr);
    // MaxLength is reset to "0" so the next read shows whether anything was still being watched.
    ASSERT_TRUE(memo.SetProperty("MaxLength", "0"));
    ::SendMessageA(memo.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
    // With no handler, reaching the end must leave MaxLength at "0".
    EXPECT_EQ(memo.Property("MaxLength"), "0");
  }
}

TEST(ExtendedControls, ATextThatFitsHasNoScrollBarToWatch) {
  for (const char* className : {"TMemo", "TRichEdit"}) {
    SCOPED_TRACE(className);
    TestDialog dialog;
    WinComponent& memo = dialog.Add(Object(className, "readme", {{"ReadOnly", Bool(true)}, {"ScrollBars", Ident("ssVertical")}}));
    ASSERT_TRUE(memo.SetProperty("Text", "short\r\ntext"));
    TestDialog::Pump();
    // Two short lines fit in the default height, so no bar appears and there is nothing to watch.
    EXPECT_FALSE(memo.HasVerticalScrollBar());
  }
}

TEST(ExtendedControls, MemosShowTheScrollBarsTheirTextNeeds) {
  TestDialog dialog;
  // The definition's ScrollBars does not decide: a bar appears when the lines do not fit.
  WinComponent& memo = dialog.Add(Object("TMemo", "m", {{"ScrollBars", Ident("ssNone")}, {"WordWrap", Bool(false)}}));
  // Keeps only the two scroll-bar style bits, so each check compares against exactly WS_VSCROLL,
  // WS_HSCROLL or neither.
  const auto bars = [&] { return ::GetWindowLongPtrA(memo.Handle(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL); };
  EXPECT_EQ(bars(), 0);
  ASSERT_TRUE(memo.SetProperty("Text", ManyLines(60)));
  // 60 lines overflow vertically but none is too wide, so only the vertical bar appears.
  EXPECT_EQ(bars(), WS_VSCROLL);
  EXPECT_TRUE(memo.HasVerticalScrollBar());
  // One line of 200 "w" with WordWrap off is too wide but two lines fit in height, so only the
  // horizontal bar appears.
  ASSERT_TRUE(memo.SetProperty("Text", "short\r\n" + std::string(200, 'w')));
  EXPECT_EQ(bars(), WS_HSCROLL);
  ASSERT_TRUE(memo.SetProperty("Text", "short"));
  // Text that fits again takes both bars away, so the bars follow the current text and not the
  // largest text so far.
  EXPECT_EQ(bars(), 0);
  // With word wrap a long line wraps instead.
  WinComponent& wrapped = dialog.Add(Object("TMemo", "w", {{"Top", Int(200)}, {"ScrollBars", Ident("ssBoth")}}));
  ASSERT_TRUE(wrapped.SetProperty("Text", std::string(20, 'w')));
  EXPECT_EQ(::GetWindowLongPtrA(wrapped.Handle(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
}

TEST(ExtendedControls, RichEditLoadsRichTextAndPlainFiles) {
  char folder[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, folder);
  const std::string rtfPath = std::string(folder) + "vantrel-controls-licence.rtf";
  const std::string txtPath = std::string(folder) + "vantrel-controls-licence.txt";
  // A small RTF document with a bold word and two paragraph breaks, written in binary so the bytes
  // stay as written.
  std::ofstream(rtfPath, std::ios::binary) << "{\\rtf1\\ansi {\\b Terms}\\par Second line\\par}";
  // Text that opens with a brace but is not an RTF document must load as plain text, braces
  // included.
  std::ofstream(txtPath, std::ios::binary) << "{not rich} plain\r\nnext";
  TestDialog dialog;
  WinComponent& rich = dialog.Add(Object("TRichEdit", "r"));
  // After the RTF loads, the formatting is gone and only the text remains, with each paragraph
  // break read as CRLF.
  ASSERT_TRUE(rich.LoadRichTextFile(rtfPath));
  EXPECT_EQ(rich.Property("Text").value_or("").substr(0, 19), "Terms\r\nSecond line");
  ASSERT_TRUE(rich.LoadRichTextFile(txtPath));
  EXPECT_EQ(rich.Property("Text"), "{not rich} plain\r\nnext");
  // A path that does not exist makes the load return false.
  EXPECT_FALSE(rich.LoadRichTextFile(std::string(folder) + "vantrel-no-such-file.rtf"));
  WinComponent& memo = dialog.Add(Object("TMemo", "m"));
  // A TMemo cannot load a rich-text file even when the file exists, so the call returns false.
  EXPECT_FALSE(memo.LoadRichTextFile(txtPath));
  std::remove(rtfPath.c_str());
  std::remove(txtPath.c_str());
}

// Node records as a form designer stores a tree's items: root count, then per node its size and
// image indexes, data, child count, text length and 8-bit text.
std::vector<std::uint8_t> NodeRecords() {
  std::vector<std::uint8_t> bytes;
  // Appends a 32-bit value least significant byte first; negative values go in as two's
  // complement.
  auto int32 = [&](std::int32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  auto node = [&](const std::string& text, std::int32_t children) {
    // The size is 25 plus the text length: five int32 fields (20 bytes), the child count (4) and
    // the length byte (1), so it covers every byte after the size field.
    int32(25 + static_cast<std::int32_t>(text.size()));
    for (int i = 0; i < 5; ++i) int32(-1);
    int32(children);
    bytes.push_back(static_cast<std::uint8_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  };
  // Two roots; the records list nodes depth-first, so Program's two children come right after it
  // and Extras is the second root.
  int32(2);
  node("Program", 2);
  node("Core", 0);
  node("Help", 0);
  node("Extras", 0);
  return bytes;
}

TEST(ExtendedControls, TreeNodesComeFromTheDefinitionsNodeRecords) {
  TestDialog dialog;
  WinComponent& tree = dialog.Add(Object("TTreeView", "t", {{"Items.Data", Binary(NodeRecords())}}));
  // The tree reads back in the tab-indented form used by the Items property.
  EXPECT_EQ(tree.Property("Items"), "Program\r\n\tCore\r\n\tHelp\r\nExtras");
  // Every node is open and the selection reads as text and as a path.
  HTREEITEM program = TreeView_GetRoot(tree.Handle());
  // The root is checked for TVIS_EXPANDED, so its children are shown without a user opening it.
  EXPECT_NE(TreeView_GetItemState(tree.Handle(), program, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
  ASSERT_TRUE(tree.SetProperty("Selected", "Help"));
  // The selected node's path joins its ancestors' texts with backslashes, from the root down.
  EXPECT_EQ(tree.Property("SelectedPath"), "Program\\Help");

  std::vector<std::uint8_t> truncated = NodeRecords();
  // Cutting three bytes leaves "Extras" incomplete; the result is an empty tree, not the nodes
  // that did parse.
  truncated.resize(truncated.size() - 3);
  WinComponent& damaged = dialog.Add(Object("TTreeView", "d", {{"Items.Data", Binary(truncated)}}));
  EXPECT_EQ(damaged.Property("Items"), "");
}

TEST(ExtendedControls, PageControlShowsTheActiveSheetOnly) {
  TestDialog dialog;
  // ActivePage names "second" before that sheet exists, so the page control has to apply it once
  // the sheet is added.
  WinComponent& pages = dialog.Add(Object("TPageControl", "pc", {{"ActivePage", Ident("second")}, {"Width", Int(300)}}));
  ASSERT_TRUE(pages.IsContainer());
  // Sheets are added with the page control's handle as parent, so they become its children and
  // tabs.
  WinComponent& first = dialog.Add(Object("TTabSheet", "first", {{"Caption", Str("General")}}), pages.Handle());
  WinComponent& second = dialog.Add(Object("TTabSheet", "second", {{"Caption", Str("Advanced")}}), pages.Handle());
  EXPECT_EQ(TabCtrl_GetItemCount(pages.Handle()), 2);
  EXPECT_FALSE(::IsWindowVisible(first.Handle()));
  EXPECT_TRUE(::IsWindowVisible(second.Handle()));
  EXPECT_EQ(pages.Property("ActivePage"), "second");
  // The sheets lie below the tabs, so the tabs stay visible.
  RECT tab{};
  RECT sheet{};
  TabCtrl_GetItemRect(pages.Handle(), 0, &tab);
  ::GetWindowRect(second.Handle(), &sheet);
  ::MapWindowPoints(HWND_DESKTOP, pages.Handle(), reinterpret_cast<POINT*>(&sheet), 2);
  // Both rectangles are in the page control's client coordinates, so the top of the sheet must be
  // at or below the bottom of the first tab.
  EXPECT_GE(sheet.top, tab.bottom);

  // The user picks the first tab.
  TabCtrl_SetCurFocus(pages.Handle(), 0);
  TestDialog::Pump();
  EXPECT_TRUE(::IsWindowVisible(first.Handle()));
  EXPECT_FALSE(::IsWindowVisible(second.Handle()));
  EXPECT_EQ(pages.Property("ActivePage"), "first");

  ASSERT_TRUE(first.SetProperty("TabVisible", "False"));
  // Hiding a sheet's tab removes the tab from the control, so only one is left.
  EXPECT_EQ(TabCtrl_GetItemCount(pages.Handle()), 1);
  ASSERT_TRUE(pages.SetProperty("ActivePage", "second"));
  EXPECT_TRUE(::IsWindowVisible(second.Handle()));
  // With the first tab gone, the second sheet's tab is at index 0.
  EXPECT_EQ(pages.Property("TabIndex"), "0");
}

TEST(ExtendedControls, FileSystemListsShowTheFolder) {
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "vantrel-controls-folder";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ::CreateDirectoryA((folder + "\\Sub").c_str(), nullptr);
  // The ".log" file gives the mask something to leave out.
  std::ofstream(folder + "\\b.txt") << "b";
  std::ofstream(folder + "\\a.txt") << "a";
  std::ofstream(folder + "\\c.log") << "c";

  TestDialog dialog;
  WinComponent& files = dialog.Add(Object("TFileListBox", "f", {{"Mask", Str("*.txt")}}));
  // Setting a full FileName also moves the list to that file's folder.
  ASSERT_TRUE(files.SetProperty("FileName", folder + "\\b.txt"));
  // Only files that match *.txt are listed, in name order, even though b.txt was created first.
  EXPECT_EQ(files.Property("Items"), "a.txt\r\nb.txt");
  EXPECT_EQ(files.Property("FileName"), folder + "\\b.txt");

  WinComponent& folders = dialog.Add(Object("TDirectoryListBox", "d", {{"Top", Int(140)}}));
  ASSERT_TRUE(folders.SetProperty("Directory", folder));
  EXPECT_EQ(folders.Property("Directory"), folder);
  const std::string items = folders.Property("Items").value_or("");
  // The folder's own name appears as a whole line, and its subfolder is listed too.
  EXPECT_NE(items.find("vantrel-controls-folder\r\n"), std::string::npos) << items;
  EXPECT_NE(items.find("Sub"), std::string::npos) << items;
  // A folder that does not exist is refused.
  EXPECT_FALSE(folders.SetProperty("Directory", folder + "\\missing"));
  // Opening a sub-folder (double click) makes it the directory; selecting alone does not.
  int directoryChanges = 0;
  folders.SetHandler(ComponentEvent::kChange, [&] { ++directoryChanges; });
  // The test takes the last entry to be "Sub", the only subfolder.
  const int sub = static_cast<int>(::SendMessageA(folders.Handle(), LB_GETCOUNT, 0, 0)) - 1;
  ::SendMessageA(folders.Handle(), LB_SETCURSEL, static_cast<WPARAM>(sub), 0);
  RECT item{};
  ::SendMessageA(folders.Handle(), LB_GETITEMRECT, static_cast<WPARAM>(sub), reinterpret_cast<LPARAM>(&item));
  ::SendMessageA(folders.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(item.left + 5, item.top + 2));
  ::SendMessageA(folders.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(item.left + 5, item.top + 2));
  TestDialog::Pump();
  // Selecting the entry fires nothing; only the double click opens it, and that fires kChange
  // once.
  EXPECT_EQ(directoryChanges, 1);
  EXPECT_EQ(folders.Property("Directory"), folder + "\\Sub");

  WinComponent& drives = dialog.Add(Object("TDriveComboBox", "v", {{"Top", Int(280)}, {"Height", Int(21)}}));
  ASSERT_TRUE(drives.SetProperty("Drive", "C"));
  // A drive letter given in capitals is shown as lower case with a colon, and Drive reads back as
  // the bare letter.
  EXPECT_EQ(drives.Property("Text"), "c:");
  EXPECT_EQ(drives.Property("Drive"), "c");

  WinComponent& tree = dialog.Add(Object("TPTShellTree", "s", {{"Top", Int(310)}}));
  ASSERT_TRUE(tree.SetProperty("Path", folder));
  EXPECT_TRUE(tree.Property("Path").has_value());
  // The path is compared in lower case, since the shell may report it with different case.
  EXPECT_EQ(script::AsciiToLower(tree.Property("Path").value_or("")), script::AsciiToLower(folder));

  WinComponent& shellList = dialog.Add(Object("TPTShellList", "sl", {{"Left", Int(300)}}));
  ASSERT_TRUE(shellList.SetProperty("Path", folder));
  // The folder holds the subfolder and the three files, and the mask does not apply here.
  EXPECT_EQ(ListView_GetItemCount(shellList.Handle()), 4);  // Sub\, a.txt, b.txt, c.log
  // After a new Path nothing is selected, so the selected path is empty.
  EXPECT_EQ(shellList.Property("SelectedPath"), "");
  // Choosing an entry reports it; opening a folder (Enter) shows it.
  int listChanges = 0;
  int folderChanges = 0;
  shellList.SetHandler(ComponentEvent::kChange, [&] { ++listChanges; });
  shellList.SetHandler(ComponentEvent::kFolderChanged, [&] { ++folderChanges; });
  ::SetFocus(shellList.Handle());
  ::SendMessageA(shellList.Handle(), WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(listChanges, 1);
  // End selects the last entry; choosing an entry fires kChange and gives its full path.
  EXPECT_EQ(shellList.Property("SelectedPath"), folder + "\\c.log");
  ::SendMessageA(shellList.Handle(), WM_KEYDOWN, VK_HOME, 0);
  ::SendMessageA(shellList.Handle(), WM_KEYDOWN, VK_RETURN, 0);
  TestDialog::Pump();
  EXPECT_EQ(folderChanges, 1);
  // Home selects Sub and Enter opens it, which fires kFolderChanged and makes Sub the path.
  EXPECT_EQ(shellList.Property("Path"), folder + "\\Sub");
  // Sub is empty, so the list shows nothing.
  EXPECT_EQ(ListView_GetItemCount(shellList.Handle()), 0);

  WinComponent& filter = dialog.Add(Object("TFilterComboBox", "fc", {{"Left", Int(300)}, {"Top", Int(200)}, {"Height", Int(21)},
                                                                     {"Filter", Str("Text files (*.txt)|*.txt|Logs|*.log;*.old")}}));
  // The Filter string alternates description and mask, split on "|"; the descriptions become the
  // items.
  EXPECT_EQ(filter.Property("Items"), "Text files (*.txt)\r\nLogs");
  EXPECT_EQ(filter.Property("Mask"), "*.txt");
  ASSERT_TRUE(filter.SetProperty("ItemIndex", "1"));
  // Each item carries its own mask, and a mask can list several patterns joined by ";".
  EXPECT_EQ(filter.Property("Mask"), "*.log;*.old");

  for (const char* name : {"\\a.txt", "\\b.txt", "\\c.log"}) std::remove((folder + name).c_str());
  ::RemoveDirectoryA((folder + "\\Sub").c_str());
  ::RemoveDirectoryA(folder.c_str());
}

}  // namespace
}  // namespace vantrel::dialogs::win
