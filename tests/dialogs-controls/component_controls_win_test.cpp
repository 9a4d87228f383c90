// The tree view and check-list box as the component operations see them, and the hidden main
// window's node images and component-state menu, as real windows.
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <map>

#include "control_test_window.h"
#include "vantrel/dialogs/win/main_window.h"
#include "vantrel/msi/component_list.h"

namespace vantrel::dialogs::win {
namespace {

using testing::Object;
using testing::TestDialog;

// Builds the main window with a visibleWindow service that answers a null handle. Each test keeps
// it alive for the whole case, because the tree view is checked to share its node image list.
std::unique_ptr<MainWindow> MakeMainWindow() {
  MainWindowServices services;
  services.visibleWindow = [] { return static_cast<HWND>(nullptr); };
  return MainWindow::Create(std::move(services));
}

// Three components, with only Program defined as selected. The backslash in "Program\\Help" puts
// Help under Program, as the Items text "Program\r\n\tHelp\r\nTools" checked below shows.
// Reset({}) runs first so the list starts empty.
msi::ComponentList Components() {
  msi::ComponentList components;
  components.Reset({});
  components.Define("Program", true, "");
  components.Define("Program\\Help", false, "");
  components.Define("Tools", false, "");
  return components;
}

// Counts how often each watched event fired. operator[] goes through the map's operator[], so an
// event that never fired reads 0.
struct EventCounter {
  std::map<ComponentEvent, int> counts;
  void Watch(Component& component, std::initializer_list<ComponentEvent> events) {
    for (ComponentEvent event : events) component.SetHandler(event, [this, event] { ++counts[event]; });
  }
  int operator[](ComponentEvent event) { return counts[event]; }
};

// Asks the tree control itself through TVM_GETITEMA with only TVIF_SELECTEDIMAGE in the mask, so
// only iSelectedImage is filled. This gives the image the control really holds, not what the
// wrapper's NodeImage reports.
int SelectedImage(HWND tree, HTREEITEM node) {
  TVITEMA item{};
  item.mask = TVIF_SELECTEDIMAGE;
  item.hItem = node;
  ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return item.iSelectedImage;
}

// A point on the node's icon, found by hit-testing leftwards from its text.
POINT IconPoint(HWND tree, HTREEITEM node) {
  RECT text{};
  TreeView_GetItemRect(tree, node, &text, TRUE);
  // Scans leftwards from one pixel left of the label at its vertical middle. It returns the first
  // x, the icon's rightmost pixel, where the hit test reports this node with TVHT_ONITEMICON. If
  // no such x is found down to 0, the test fails without stopping and gets 0,0.
  for (int x = text.left - 1; x >= 0; --x) {
    TVHITTESTINFO hit{};
    hit.pt = POINT{x, (text.top + text.bottom) / 2};
    if (TreeView_HitTest(tree, &hit) == node && (hit.flags & TVHT_ONITEMICON) != 0) return hit.pt;
  }
  ADD_FAILURE() << "no icon left of the node's text";
  return POINT{0, 0};
}

// The button messages are posted, not sent, so they reach the tree through the queue like real
// input. Pump then dispatches them before Click returns.
void Click(HWND window, POINT at) {
  ::PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ::PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  TestDialog::Pump();
}

// The main window's list holds two node images of width kNodeImageWidth. The tree view uses that
// same list for both its normal and its state images.
TEST(ComponentControls, TreeViewHoldsTheComponentTree) {
  const auto main = MakeMainWindow();
  ASSERT_NE(main->NodeImages(), nullptr);
  EXPECT_EQ(ComponentNodeImages(), main->NodeImages());
  EXPECT_EQ(::ImageList_GetImageCount(main->NodeImages()), 2);
  int width = 0;
  int height = 0;
  ::ImageList_GetIconSize(main->NodeImages(), &width, &height);
  EXPECT_EQ(width, kNodeImageWidth);

  TestDialog dialog;
  EventCounter seen;
  WinComponent& component = dialog.Add(Object("TTreeView", "t"));
  seen.Watch(component, {ComponentEvent::kChange});
  msi::ComponentTree* tree = component.AsComponentTree();
  ASSERT_NE(tree, nullptr);
  msi::ComponentList components = Components();
  components.FillTree(*tree);
  tree->ExpandAllAndSelectFirst();

  const HWND window = component.Handle();
  EXPECT_EQ(TreeView_GetImageList(window, TVSIL_NORMAL), main->NodeImages());
  EXPECT_EQ(TreeView_GetImageList(window, TVSIL_STATE), main->NodeImages());
  EXPECT_EQ(component.Property("Items"), "Program\r\n\tHelp\r\nTools");
  EXPECT_EQ(component.Property("SelectedPath"), "Program");
  const HTREEITEM program = TreeView_GetRoot(window);
  const HTREEITEM help = TreeView_GetChild(window, program);
  EXPECT_NE(TreeView_GetItemState(window, program, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
  EXPECT_EQ(tree->NodeData(reinterpret_cast<msi::TreeNode>(help)), 2);
  EXPECT_EQ(tree->NodeImage(reinterpret_cast<msi::TreeNode>(help)), msi::kImageNotSelected);
  EXPECT_EQ(seen[ComponentEvent::kChange], 0);  // filling and selecting are no user changes

  // Choosing "install entire feature" on the selected Program node also selects its child Help.
  // The new image shows both in the wrapper and in the control.
  components.ApplyMenuItem(*tree, tree->SelectedNode(), msi::ComponentMenuItem::kInstallEntireFeature);
  EXPECT_TRUE(components.Selected("Program\\Help"));
  EXPECT_EQ(tree->NodeImage(reinterpret_cast<msi::TreeNode>(help)), msi::kImageSelected);
  EXPECT_EQ(SelectedImage(window, help), msi::kImageSelected);

  // A TPTShellTree object gives no component tree. Left 300 only moves it clear of the first
  // control.
  EXPECT_EQ(dialog.Add(Object("TPTShellTree", "s", {{"Left", testing::Int(300)}})).AsComponentTree(), nullptr);
}

TEST(ComponentControls, IconClickAndContextMenuKeyAskForTheMenu) {
  const auto main = MakeMainWindow();
  TestDialog dialog;
  EventCounter seen;
  WinComponent& component = dialog.Add(Object("TTreeView", "t"));
  msi::ComponentTree* tree = component.AsComponentTree();
  ASSERT_NE(tree, nullptr);
  msi::ComponentList components = Components();
  components.FillTree(*tree);
  tree->ExpandAllAndSelectFirst();
  // Handlers are attached after filling and selecting, so the counts start from the user actions
  // below.
  seen.Watch(component, {ComponentEvent::kComponentMenu, ComponentEvent::kChange});
  const HWND window = component.Handle();
  const HTREEITEM help = TreeView_GetChild(window, TreeView_GetRoot(window));

  // A click on the label selects without a menu.
  RECT text{};
  TreeView_GetItemRect(window, help, &text, TRUE);
  // Two pixels inside the label's left edge lies on the text, not on the icon.
  Click(window, POINT{text.left + 2, (text.top + text.bottom) / 2});
  EXPECT_EQ(component.Property("SelectedPath"), "Program\\Help");
  EXPECT_EQ(seen[ComponentEvent::kComponentMenu], 0);

  // On the icon: the menu, at the click.
  const HTREEITEM tools = TreeView_GetNextSibling(window, TreeView_GetRoot(window));
  POINT icon = IconPoint(window, tools);
  // A click on the icon both selects Tools and raises the menu event. The anchor it stores is the
  // click point in screen coordinates, which is why the point is converted before the comparison.
  Click(window, icon);
  EXPECT_EQ(seen[ComponentEvent::kComponentMenu], 1);
  EXPECT_EQ(component.Property("SelectedPath"), "Tools");
  ::ClientToScreen(window, &icon);
  const std::optional<POINT> clicked = ComponentMenuAnchor(component);
  ASSERT_TRUE(clicked.has_value());
  EXPECT_EQ(clicked->x, icon.x);
  EXPECT_EQ(clicked->y, icon.y);

  // The context-menu key: below the selected node.
  ::SendMessageA(window, WM_KEYUP, VK_APPS, 0);
  // The context-menu key on WM_KEYUP raises the second menu event. Here the anchor is the
  // bottom-left corner of the selected node's label, in screen coordinates.
  EXPECT_EQ(seen[ComponentEvent::kComponentMenu], 2);
  RECT selected{};
  TreeView_GetItemRect(window, TreeView_GetSelection(window), &selected, TRUE);
  POINT below{selected.left, selected.bottom};
  ::ClientToScreen(window, &below);
  const std::optional<POINT> keyed = ComponentMenuAnchor(component);
  ASSERT_TRUE(keyed.has_value());
  EXPECT_EQ(keyed->x, below.x);
  EXPECT_EQ(keyed->y, below.y);
}

// Answers the menu from another thread, as the user would: reads its captions, then presses keys.
class MenuAnswer {
 public:
  // The worker thread polls up to 500 times, 10 ms apart (about five seconds), for a visible
  // window of the menu's window class. If none appears it returns without pressing anything.
  explicit MenuAnswer(std::vector<WPARAM> keys)
      : thread_([this, keys] {
          HWND menu = nullptr;
          for (int i = 0; i < 500 && menu == nullptr; ++i) {
            menu = ::FindWindowA("#32768", nullptr);
            if (menu == nullptr || !::IsWindowVisible(menu)) {
              menu = nullptr;
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
          }
          if (menu == nullptr) return;
          constexpr UINT kGetMenu = 0x01E1;  // MN_GETHMENU
          // Reads each caption by position; the separator reads as an empty string. All captions
          // are gathered before any key is posted, so once the menu closes the list is complete.
          if (HMENU handle = reinterpret_cast<HMENU>(::SendMessageA(menu, kGetMenu, 0, 0))) {
            for (int i = 0; i < ::GetMenuItemCount(handle); ++i) {
              char text[128] = {};
              ::GetMenuStringA(handle, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
              captions.push_back(text);
            }
          }
          // The keys go to the menu window, whose modal loop runs on the test thread inside
          // ShowComponentMenu.
          for (WPARAM key : keys) ::PostMessageA(menu, WM_KEYDOWN, key, 0);
        }) {}
  // Joining here means each MenuAnswer's thread has finished before the next case shows the menu
  // again.
  ~MenuAnswer() { thread_.join(); }
  MenuAnswer(const MenuAnswer&) = delete;
  MenuAnswer& operator=(const MenuAnswer&) = delete;

  std::vector<std::string> captions;

 private:
  std::thread thread_;
};

TEST(ComponentControls, MenuShowsTheMessageTableCaptionsAndAnswersTheChoice) {
  const auto main = MakeMainWindow();
  TestDialog dialog;
  WinComponent& component = dialog.Add(Object("TTreeView", "t"));
  msi::ComponentTree* tree = component.AsComponentTree();
  ASSERT_NE(tree, nullptr);
  msi::ComponentList components = Components();
  components.FillTree(*tree);
  tree->ExpandAllAndSelectFirst();
  ::SendMessageA(component.Handle(), WM_KEYUP, VK_APPS, 0);  // places the menu below the node

  // Plays a message table: slots 112, 113 and 114 give captions and any other slot gives "?". No
  // "?" appears in the captions, so the menu reads only those three slots.
  const auto french = [](std::size_t slot) -> std::string {
    return slot == 112 ? "Sera &installé" : slot == 113 ? "&Toute la fonction" : slot == 114 ? "&Indisponible" : "?";
  };
  struct Case {
    std::vector<WPARAM> keys;
    msi::ComponentMenuItem chosen;
  };
  // The menu opens with nothing highlighted. Down then Enter picks the first item; Down Down Enter
  // picks the second; Up wraps to the last item (unavailable); Escape gives kNone.
  const Case cases[] = {
      {{VK_DOWN, VK_RETURN}, msi::ComponentMenuItem::kInstall},
      {{VK_DOWN, VK_DOWN, VK_RETURN}, msi::ComponentMenuItem::kInstallEntireFeature},
      {{VK_UP, VK_RETURN}, msi::ComponentMenuItem::kEntireUnavailable},
      {{VK_ESCAPE}, msi::ComponentMenuItem::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.chosen));
    std::vector<std::string> captions;
    msi::ComponentMenuItem chosen{};
    {
      MenuAnswer answer(c.keys);
      chosen = main->ShowComponentMenu(component, french);
      captions = answer.captions;
    }
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(captions, (std::vector<std::string>{"Sera &installé", "&Toute la fonction", "", "&Indisponible"}));
  }
  // Without a message table, the English captions.
  MenuAnswer answer({VK_ESCAPE});
  // With an empty message table the menu still opens, and Escape yields kNone.
  EXPECT_EQ(main->ShowComponentMenu(component, {}), msi::ComponentMenuItem::kNone);
}

TEST(ComponentControls, CheckListBoxHoldsTheComponentCheckList) {
  TestDialog dialog;
  EventCounter seen;
  WinComponent& component = dialog.Add(Object("TCheckListBox", "k"));
  seen.Watch(component, {ComponentEvent::kClickCheck, ComponentEvent::kClick});
  msi::ComponentCheckList* list = component.AsComponentCheckList();
  ASSERT_NE(list, nullptr);
  msi::ComponentList components = Components();
  // Marks Tools as not chosen before filling, so only Program starts checked.
  components.SetChoice("Tools", false);
  components.FillCheckList(*list);
  EXPECT_EQ(component.Property("Items"), "Program\r\nTools");
  EXPECT_EQ(component.Property("CheckedItems"), "Program");

  // The user ticks Tools with the space bar; the locked component springs back without a second event.
  ASSERT_TRUE(component.SetProperty("ItemIndex", "1"));
  ::SendMessageA(component.Handle(), WM_KEYDOWN, VK_SPACE, 0);
  ::SendMessageA(component.Handle(), WM_KEYUP, VK_SPACE, 0);
  TestDialog::Pump();
  // A single space press toggles the check once, so the control shows item 1 checked.
  // ApplyCheckList then puts it back, and that programmatic reset raises no further kClickCheck.
  EXPECT_EQ(seen[ComponentEvent::kClickCheck], 1);
  EXPECT_TRUE(list->ItemChecked(1));
  components.ApplyCheckList(*list);
  TestDialog::Pump();
  EXPECT_FALSE(list->ItemChecked(1));
  EXPECT_EQ(component.Property("CheckedItems"), "Program");
  EXPECT_EQ(seen[ComponentEvent::kClickCheck], 1);
}

}  // namespace
}  // namespace vantrel::dialogs::win
