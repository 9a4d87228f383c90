// A setup whose page shows the component tree and check list with the information texts: the user
// changes the selection through the component-state menu (a click on a node's icon, the
// context-menu key on the selected node) and reads the description, size, selected total and free
// space follow; the script saves the selection after the page, and the next run loads it into its
// tree and list, where a tick in the list selects a component with its sub-components.

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../dialogs-e2e/page_driver.h"
#include "../launcher/window_driver.h"
#include "vantrel/e2e/e2e.h"

namespace vantrel::components_e2e {
namespace {

using dialogs_e2e::ChildWindows;
using dialogs_e2e::ClassNameOf;
using dialogs_e2e::ControlWithText;
using dialogs_e2e::Press;
using dialogs_e2e::TextOf;
using dialogs_e2e::WaitForPage;
using dialogs_e2e::WaitUntil;
using e2e::fs::path;
using launcher::testing::FindProcessWindow;
using launcher::testing::RunningProgram;

constexpr char kCaption[] = "Parts Setup - Components";

std::string Static(const char* name, int tag, int top, const char* caption) {
  return std::string("  object ") + name + ": TStaticText\n    Tag = " + std::to_string(tag) +
         "\n    Left = 270\n    Top = " + std::to_string(top) +
         "\n    Width = 200\n    Height = 30\n    AutoSize = False\n    Caption = '" + caption + "'\n  end\n";
}

std::string Page() {
  return std::string("object ComponentsPage: TPoolTemplate\n  BorderStyle = bsDialog\n  Caption = '") + kCaption +
         "'\n  ClientHeight = 300\n  ClientWidth = 480\n  Position = poScreenCenter\n"
         "  object Tree: TTreeView\n    Tag = 1\n    Left = 10\n    Top = 10\n    Width = 250\n    Height = 150\n"
         "    TabOrder = 0\n  end\n"
         "  object Parts: TCheckListBox\n    Tag = 1\n    Left = 10\n    Top = 170\n    Width = 250\n"
         "    Height = 80\n    TabOrder = 2\n  end\n" +
         Static("Description", 2, 10, "description") + Static("Size", 3, 50, "size") +
         Static("Total", 4, 90, "total") + Static("Free", 5, 130, "free") + Static("Left", 6, 170, "left") +
         "  object Next: TButton\n    Tag = 1\n    Left = 390\n    Top = 265\n    Width = 75\n    Height = 23\n"
         "    Caption = '&Next >'\n    Default = True\n    TabOrder = 1\n  end\nend\n";
}

std::string Command(const std::string& name, const std::vector<std::string>& parameters) {
  std::string text = "command: " + name + "\n";
  for (const std::string& parameter : parameters) text += parameter.empty() ? "|\n" : "| " + parameter + "\n";
  return text;
}

constexpr std::int64_t kMegabyte = 1048576;

// Both runs: the components (Core 200 MB, selected; its Help 100 MB; Extras 300 MB), the selection
// saved before (when there is one), the page, then the save and the states the script sees.
std::string Script(const std::string& selections, const std::string& result) {
  std::string source = "title: Parts\n";
  source += Command("Define Component", {"Core", "TRUE", "The program$NEWLINE$and its files"}) +
            Command("Define Component", {"Core\\Help", "FALSE", "The manual"}) +
            Command("Define Component", {"Extras", "FALSE", "Samples"}) +
            Command("Set Component Space", {"Core", std::to_string(200 * kMegabyte)}) +
            Command("Set Component Space", {"Core\\Help", std::to_string(100 * kMegabyte)}) +
            Command("Set Component Space", {"Extras", std::to_string(300 * kMegabyte)}) +
            Command("Set Variable", {"TARGETDIR", "C:\\Parts"}) + Command("Load Feature Selections", {selections}) +
            Command("Display Dialog", {"components", "BUTTON", "TRUE", "", "", ""}) +
            Command("Save Feature Selections", {selections});
  for (const char* name : {"Core", "Core\\Help", "Extras"}) {
    source += Command("Get Component State", {name, "STATE"}) +
              Command("Write to Text File", {result, std::string(name) + "=$STATE$", "FALSE"});
  }
  return source;
}

// Memory in the setup's process for the tree view's in/out structures.
class RemoteBuffer {
 public:
  RemoteBuffer(DWORD processId, std::size_t size)
      : process_(::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId)),
        address_(::VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}
  ~RemoteBuffer() {
    ::VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    ::CloseHandle(process_);
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  template <class T>
  void Write(const T& value) {
    ::WriteProcessMemory(process_, address_, &value, sizeof value, nullptr);
  }
  template <class T>
  T Read() const {
    T value{};
    ::ReadProcessMemory(process_, address_, &value, sizeof value, nullptr);
    return value;
  }
  LPARAM Address() const { return reinterpret_cast<LPARAM>(address_); }

 private:
  HANDLE process_;
  void* address_;
};

class ComponentPage {
 public:
  ComponentPage(DWORD processId, HWND page) : processId_(processId), page_(page) {
    for (HWND child : ChildWindows(page)) {
      if (ClassNameOf(child) == WC_TREEVIEWA) tree_ = child;
      if (ClassNameOf(child) == WC_LISTVIEWA) list_ = child;
    }
  }
  HWND Tree() const { return tree_; }
  HWND List() const { return list_; }

  // The check-list box's item is ticked.
  bool Checked(int item) const {
    const auto state = static_cast<UINT>(::SendMessageA(list_, LVM_GETITEMSTATE, item, LVIS_STATEIMAGEMASK));
    return (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
  }
  // The first item of the check list ticked or unticked with the space bar, as a user does.
  void ToggleFirstItem() const {
    ::SendMessageA(list_, WM_KEYDOWN, VK_HOME, 0);
    ::SendMessageA(list_, WM_KEYDOWN, VK_SPACE, 0);
    ::SendMessageA(list_, WM_KEYUP, VK_SPACE, 0);
  }

  HTREEITEM Root(int index) const {
    HTREEITEM node = TreeView_GetRoot(tree_);
    for (int i = 0; i < index && node != nullptr; ++i) node = TreeView_GetNextSibling(tree_, node);
    return node;
  }
  HTREEITEM FirstChild(HTREEITEM node) const { return TreeView_GetChild(tree_, node); }

  RECT TextRect(HTREEITEM node) const {
    RemoteBuffer buffer(processId_, sizeof(RECT));
    // The message takes the node in the first bytes of the rectangle it fills.
    RECT rect{};
    std::memcpy(&rect, &node, sizeof node);
    buffer.Write(rect);
    ::SendMessageA(tree_, TVM_GETITEMRECT, TRUE, buffer.Address());
    return buffer.Read<RECT>();
  }

  // A click on the node's icon (found by hit-testing leftwards from its text), as a mouse would.
  bool ClickIcon(HTREEITEM node) const {
    const RECT text = TextRect(node);
    RemoteBuffer buffer(processId_, sizeof(TVHITTESTINFO));
    for (int x = text.left - 1; x >= 0; --x) {
      TVHITTESTINFO hit{};
      hit.pt = POINT{x, (text.top + text.bottom) / 2};
      buffer.Write(hit);
      const auto found = reinterpret_cast<HTREEITEM>(::SendMessageA(tree_, TVM_HITTEST, 0, buffer.Address()));
      if (found == node && (buffer.Read<TVHITTESTINFO>().flags & TVHT_ONITEMICON) != 0) {
        ::PostMessageA(tree_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hit.pt.x, hit.pt.y));
        ::PostMessageA(tree_, WM_LBUTTONUP, 0, MAKELPARAM(hit.pt.x, hit.pt.y));
        return true;
      }
    }
    return false;
  }

  void ClickLabel(HTREEITEM node) const {
    const RECT text = TextRect(node);
    const LPARAM at = MAKELPARAM(text.left + 2, (text.top + text.bottom) / 2);
    ::PostMessageA(tree_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageA(tree_, WM_LBUTTONUP, 0, at);
  }

  void PressContextMenuKey() const {
    ::PostMessageA(tree_, WM_KEYDOWN, VK_APPS, 0);
    ::PostMessageA(tree_, WM_KEYUP, VK_APPS, 0);
  }

  // Waits for the component-state menu and chooses with the keys.
  bool Choose(const std::vector<WPARAM>& keys) const {
    HWND menu = nullptr;
    if (!WaitUntil([&] { return (menu = FindProcessWindow(processId_, "#32768")) != nullptr; })) return false;
    for (WPARAM key : keys) ::PostMessageA(menu, WM_KEYDOWN, key, 0);
    return WaitUntil([&] { return FindProcessWindow(processId_, "#32768") == nullptr; });
  }

  // The information texts, found by their place on the page (top to bottom).
  std::vector<std::string> InfoTexts() const {
    std::vector<std::pair<LONG, std::string>> texts;
    for (HWND child : ChildWindows(page_)) {
      RECT rect{};
      ::GetWindowRect(child, &rect);
      POINT corner{rect.left, rect.top};
      ::ScreenToClient(page_, &corner);
      if (corner.x >= 260 && corner.y < 250 && ClassNameOf(child) != "Button") texts.emplace_back(corner.y, TextOf(child));
    }
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> out;
    for (const auto& text : texts) out.push_back(text.second);
    return out;
  }

  // Waits until the selected total reads the text.
  bool TotalBecomes(const std::string& total) const {
    return WaitUntil([&] {
      const auto texts = InfoTexts();
      return texts.size() == 5 && texts[2] == total;
    });
  }

 private:
  DWORD processId_;
  HWND page_;
  HWND tree_ = nullptr;
  HWND list_ = nullptr;
};

// "12,345 MB" -> 12345.
std::int64_t Megabytes(std::string text) {
  EXPECT_TRUE(text.ends_with(" MB")) << text;
  std::erase(text, ',');
  return std::atoll(text.c_str());
}

// The room left is the free space minus the selected total (other programs writing to the disk
// between the two reads move it a little).
void ExpectRoomLeft(const std::vector<std::string>& texts, std::int64_t totalMegabytes) {
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_NEAR(static_cast<double>(Megabytes(texts[4])), static_cast<double>(Megabytes(texts[3]) - totalMegabytes), 64)
      << texts[3] << " / " << texts[4];
}

TEST(ComponentsEndToEnd, MenuChoicesChangeTheTextsAndTheSavedSelectionComesBack) {
  e2e::ScratchFolder scratch("components-e2e");
  const std::string selections = (scratch / "selections.dat").string();
  const path result = scratch / "result.txt";
  const path setup = e2e::BuildSetupFolder(
      e2e::WriteProject(scratch / "project", Script(selections, result.string()), {{"payload/components.dfm", Page()}}),
      scratch / "setup");

  {
    RunningProgram program(setup.string(), {"/l=" + (scratch / "first.log").string()});
    HWND page = WaitForPage(program.ProcessId(), kCaption);
    ASSERT_NE(page, nullptr) << "no components page";
    ComponentPage components(program.ProcessId(), page);
    ASSERT_NE(components.Tree(), nullptr);
    // The first component is selected and described.
    ASSERT_TRUE(components.TotalBecomes("204,800 KB"));
    std::vector<std::string> texts = components.InfoTexts();
    EXPECT_EQ(texts[0], "The program\r\nand its files");
    EXPECT_EQ(texts[1], "204,800 KB");
    ExpectRoomLeft(texts, 200);

    // The help through its icon: "Will be installed".
    const HTREEITEM help = components.FirstChild(components.Root(0));
    ASSERT_TRUE(components.ClickIcon(help));
    ASSERT_TRUE(components.Choose({VK_DOWN, VK_RETURN}));
    ASSERT_TRUE(components.TotalBecomes("307,200 KB"));
    texts = components.InfoTexts();
    EXPECT_EQ(texts[0], "The manual");
    EXPECT_EQ(texts[1], "102,400 KB");
    ExpectRoomLeft(texts, 300);

    // Extras through the context-menu key: "Entire feature will be installed".
    components.ClickLabel(components.Root(1));
    ASSERT_TRUE(WaitUntil([&] { return components.InfoTexts().at(0) == "Samples"; }));
    components.PressContextMenuKey();
    ASSERT_TRUE(components.Choose({VK_DOWN, VK_DOWN, VK_RETURN}));
    ASSERT_TRUE(components.TotalBecomes("614,400 KB"));
    ExpectRoomLeft(components.InfoTexts(), 600);

    // Core and its help off: "Entire feature will be unavailable".
    ASSERT_TRUE(components.ClickIcon(components.Root(0)));
    ASSERT_TRUE(components.Choose({VK_UP, VK_RETURN}));
    ASSERT_TRUE(components.TotalBecomes("307,200 KB"));
    ExpectRoomLeft(components.InfoTexts(), 300);

    Press(ControlWithText(page, "&Next >"));
    ASSERT_EQ(program.Wait(), 0u);
  }
  EXPECT_EQ(e2e::ReadFileBytes(result), "Core=FALSE\r\nCore\\Help=FALSE\r\nExtras=TRUE\r\n");
  ASSERT_TRUE(e2e::fs::remove(result));

  // The next run starts from the saved selection.
  RunningProgram program(setup.string(), {"/l=" + (scratch / "second.log").string()});
  HWND page = WaitForPage(program.ProcessId(), kCaption);
  ASSERT_NE(page, nullptr) << "no components page in the second run";
  ComponentPage components(program.ProcessId(), page);
  EXPECT_TRUE(components.TotalBecomes("307,200 KB"));
  ASSERT_NE(components.List(), nullptr);
  EXPECT_FALSE(components.Checked(0));
  EXPECT_TRUE(components.Checked(1));

  // Core ticked in the check list: its help follows.
  components.ToggleFirstItem();
  ASSERT_TRUE(components.TotalBecomes("614,400 KB"));
  EXPECT_TRUE(components.Checked(0));
  ExpectRoomLeft(components.InfoTexts(), 600);
  Press(ControlWithText(page, "&Next >"));
  ASSERT_EQ(program.Wait(), 0u);
  EXPECT_EQ(e2e::ReadFileBytes(result), "Core=TRUE\r\nCore\\Help=TRUE\r\nExtras=TRUE\r\n");
}

}  // namespace
}  // namespace vantrel::components_e2e
