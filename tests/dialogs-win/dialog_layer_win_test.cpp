// The dialog layer: modal displays and how they end, placement from page to page, hiding, and
// the registry of loaded pages.
#include <windows.h>

#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_page.h"
#include "vantrel/dialogs/definition_classes.h"
#include "vantrel/dialogs/dialog_rules.h"
#include "vantrel/dialogs/win/dialog_layer.h"
#include "vantrel/platform/file_io.h"
#include "vantrel/testing/scratch_folder.h"

namespace vantrel::dialogs::win {
namespace {

using namespace test_page;  // NOLINT: the page builders
using ::testing::ContainerEq;
using ::testing::ElementsAre;

// Runs an action once, from the message loop of this thread, after a short delay: what a user
// does while the modal display waits.
std::function<void()> pendingAction;
void CALLBACK RunPendingAction(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  std::function<void()> action = std::move(pendingAction);
  pendingAction = nullptr;
  if (action) action();
}
void Later(std::function<void()> action) {
  pendingAction = std::move(action);
  ::SetTimer(nullptr, 0, 100, &RunPendingAction);
}

HWND ControlOf(DialogForm& dialog, const char* name) {
  return reinterpret_cast<HWND>(dialog.FindComponent(name)->NativeHandle());
}

// Role handlers as the engine attaches them: Next ends the display with 6, Cancel with a custom
// result.
void AttachRoles(DialogForm& dialog) {
  dialog.FindComponent("btnNext")->SetHandler(ComponentEvent::kClick, [&dialog] { dialog.result = 6; });
  dialog.FindComponent("btnCancel")->SetHandler(ComponentEvent::kClick, [&dialog] {
    dialog.result = 8;
    dialog.customResult = "BTNCANCEL";
  });
}

TEST(DialogLayer, ModalDisplayEndsWithTheResultTheClickSets) {
  char before[MAX_PATH] = {};
  ::GetCurrentDirectoryA(sizeof before, before);
  auto layer = DialogLayer::Create("C:\\windows");
  HWND window = layer->LoadDefinition("4", TestPage("Modal page"), "modal.dfm", {});
  DialogForm& dialog = *layer->FindDialog("4");
  AttachRoles(dialog);
  const struct Case {
    const char* button;
    int code;
    const char* customText;
  } cases[] = {{"btnNext", 6, ""}, {"btnCancel", 8, "BTNCANCEL"}, {"btnNext", 6, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Later([&] { ::PostMessageA(ControlOf(dialog, c.button), BM_CLICK, 0, 0); });
    const ShowOutcome outcome = layer->ShowDialog("4", true);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.customText, c.customText);
    EXPECT_EQ(outcome.window, reinterpret_cast<std::intptr_t>(window));
    EXPECT_FALSE(dialog.modeless);
    // The page stays on screen until the next one replaces it.
    EXPECT_TRUE(::IsWindowVisible(window));
  }
  // The display runs in the support folder and gives the working folder back.
  char after[MAX_PATH] = {};
  ::GetCurrentDirectoryA(sizeof after, after);
  EXPECT_STREQ(after, before);
}

TEST(DialogLayer, ModalDisplayEndsAsCancelWhenTheWindowGoesOrTheSessionEnds) {
  auto layer = DialogLayer::Create("C:\\");
  HWND window = layer->LoadDefinition("7", TestPage("Quit page"), "quit.dfm", {});

  Later([] { ::PostQuitMessage(42); });
  EXPECT_EQ(layer->ShowDialog("7", true).code, 2);
  MSG quit{};
  ASSERT_TRUE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT stays for the loop above";
  EXPECT_EQ(quit.wParam, 42u);

  Later([window] { ::DestroyWindow(window); });
  EXPECT_EQ(layer->ShowDialog("7", true).code, 2);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(layer->VisibleWindow(), nullptr);
  // A page whose window is gone, or that was never loaded, shows nothing and does not wait.
  EXPECT_EQ(layer->ShowDialog("7", true).code, 2);
  EXPECT_EQ(layer->ShowDialog("99", true).code, 2);
  EXPECT_EQ(layer->FindDialog("99"), nullptr);
}

TEST(DialogLayer, PagesOfOneSizeKeepThePlaceTheUserGaveTheFirst) {
  auto layer = DialogLayer::Create("C:\\");
  HWND first = layer->LoadDefinition("1", TestPage("First page"), "a.dfm", {});
  HWND second = layer->LoadDefinition("2", TestPage("Second page"), "b.dfm", {});
  HWND larger = layer->LoadDefinition("3", TestPage("Larger page", 500, 360), "c.dfm", {});
  const auto leftTop = [](HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return std::pair{rect.left, rect.top};
  };
  const auto centred = [](HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return std::pair{(::GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left)) / 2,
                     (::GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top)) / 2};
  };

  ASSERT_EQ(layer->ShowDialog("1", false).code, 0);
  EXPECT_EQ(leftTop(first), centred(first));
  ::SetWindowPos(first, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  layer->HideDialog("1");
  EXPECT_FALSE(::IsWindowVisible(first));
  EXPECT_EQ(layer->VisibleWindow(), nullptr);

  ASSERT_EQ(layer->ShowDialog("2", false).code, 0);
  EXPECT_EQ(leftTop(second), (std::pair<LONG, LONG>{30, 40}));
  // The new page is on screen, and the one before it has gone.
  ASSERT_EQ(layer->ShowDialog("3", false).code, 0);
  EXPECT_EQ(leftTop(larger), centred(larger));
  EXPECT_TRUE(::IsWindowVisible(larger));
  EXPECT_FALSE(::IsWindowVisible(second));
  EXPECT_EQ(layer->VisibleWindow(), larger);
  EXPECT_TRUE(layer->FindDialog("2")->closingAllowed);
}

// The page unbound last goes with the page on screen, wherever it was left showing: at the next
// page switch and when the page on screen is hidden.
TEST(DialogLayer, LastUnboundPageIsHiddenWithThePageOnScreen) {
  auto layer = DialogLayer::Create("C:\\");
  HWND first = layer->LoadDefinition("1", TestPage("First page"), "a.dfm", {});
  HWND second = layer->LoadDefinition("2", TestPage("Second page"), "b.dfm", {});
  HWND third = layer->LoadDefinition("3", TestPage("Third page"), "c.dfm", {});
  ASSERT_EQ(layer->ShowDialog("1", false).code, 0);
  ASSERT_EQ(layer->ShowDialog("2", false).code, 0);
  ASSERT_FALSE(::IsWindowVisible(first));

  ::ShowWindow(first, SW_SHOWNA);
  layer->DialogUnbound("1");
  ASSERT_EQ(layer->ShowDialog("3", false).code, 0);
  EXPECT_TRUE(::IsWindowVisible(third));
  EXPECT_FALSE(::IsWindowVisible(second));
  EXPECT_FALSE(::IsWindowVisible(first));

  // Showing the page that was unbound last keeps it on screen.
  layer->DialogUnbound("2");
  ASSERT_EQ(layer->ShowDialog("2", false).code, 0);
  EXPECT_TRUE(::IsWindowVisible(second));
  EXPECT_FALSE(::IsWindowVisible(third));

  ::ShowWindow(first, SW_SHOWNA);
  layer->DialogUnbound("1");
  layer->HideDialog("2");
  EXPECT_FALSE(::IsWindowVisible(second));
  EXPECT_FALSE(::IsWindowVisible(first));
  EXPECT_EQ(layer->VisibleWindow(), nullptr);
}

TEST(DialogLayer, RegistryIsKeyedByUpperCaseNameAndReloadingReplacesTheWindow) {
  auto layer = DialogLayer::Create("C:\\");
  HWND old = layer->LoadDefinition("page", TestPage("Old"), "old.dfm", {"rule one", "rule, two"});
  DialogForm* found = layer->FindDialog("PAGE");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->key, "old.dfm");
  EXPECT_EQ(found->rules, JoinRuleLines({"rule one", "rule, two"}));
  EXPECT_EQ(found->Form().Property("Name"), "") << "the root's name is cleared";

  HWND replacement = layer->LoadDefinition("Page", TestPage("New"), "new.dfm", {});
  EXPECT_NE(replacement, old);
  EXPECT_FALSE(::IsWindow(old));
  EXPECT_EQ(layer->FindDialog("page")->key, "new.dfm");
  EXPECT_EQ(layer->FindDialog("page")->rules, "");

  layer->FreeDialogs();
  EXPECT_FALSE(::IsWindow(replacement));
  EXPECT_EQ(layer->FindDialog("page"), nullptr);
}

TEST(DialogLayer, LoadsDefinitionFilesWithTheirRulesFiles) {
  vantrel::testing::ScratchFolder scratch("dialog-load");
  const std::string folder = scratch.Text();
  Definition definition;
  definition.header.resourceName = "TPOOLTEMPLATE";
  definition.root = TestPage("Loaded page");
  // A file holds definition classes only.
  std::erase_if(definition.root.children, [](const FormObject& child) { return !IsDefinitionClass(child.className); });
  const std::vector<std::uint8_t> bytes = WriteDefinition(definition);
  const auto write = [&](const std::string& name, std::string_view content) {
    platform::WriteWholeFile(folder + name, content);
  };
  write("licence.dfm", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  write("licence.dfm.oruf",
        "IF  (chkAccept.Checked = True)  THEN  btnNext.Enabled := True;\r\n"
        "IF  (chkAccept.Checked = False)  THEN  btnNext.Enabled := False;\r\n");
  write("plain.dfm", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::string damaged(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  damaged[0] = 0x00;
  write("damaged.dfm", damaged);

  auto layer = DialogLayer::Create(folder);
  HWND window = layer->LoadDialog("3", folder + "licence.dfm");
  ASSERT_NE(window, nullptr);
  DialogForm& licence = *layer->FindDialog("3");
  EXPECT_EQ(licence.key, "licence.dfm");
  EXPECT_EQ(licence.rules, JoinRuleLines({"IF  (chkAccept.Checked = True)  THEN  btnNext.Enabled := True;",
                                          "IF  (chkAccept.Checked = False)  THEN  btnNext.Enabled := False;"}));
  EXPECT_EQ(licence.Form().Property("Caption"), "Loaded page");
  EXPECT_EQ(licence.Components().size(), 14u);
  EXPECT_EQ(layer->LoadDialog("5", folder + "plain.dfm") != nullptr, true);
  EXPECT_EQ(layer->FindDialog("5")->rules, "") << "no rules file, no rules";

  // A damaged definition fails with the reader's reason and leaves the loaded page in place.
  EXPECT_THROW(layer->LoadDialog("3", folder + "damaged.dfm"), FormError);
  EXPECT_EQ(layer->FindDialog("3"), &licence);
  EXPECT_TRUE(::IsWindow(window));
  EXPECT_THROW(layer->LoadDialog("6", folder + "missing.dfm"), std::runtime_error);
  EXPECT_EQ(layer->FindDialog("6"), nullptr);
}

}  // namespace
}  // namespace vantrel::dialogs::win
