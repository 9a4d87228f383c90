// The poll timer of the dialog windows: it ticks once a second for the page on screen only, never
// inside its own tick, and keeps going after a tick that failed. The product information box
// pauses the taskbar button while it is open.
#include <windows.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "message_pump.h"
#include "test_page.h"
#include "vantrel/dialogs/win/dialog_layer.h"

namespace vantrel::dialogs::win {
namespace {

using namespace std::chrono_literals;
using namespace test_page;  // NOLINT: the page builders
using test_pump::PumpFor;
using ::testing::ElementsAre;

TEST(PollTimer, TicksForThePageOnScreenOnlyNeverInsideItselfAndAfterAFailedTick) {
  auto layer = DialogLayer::Create("C:\\");
  (void)layer->LoadDefinition("1", TestPage("Polled page"), "polled.dfm", {});
  int ticks = 0;
  int depth = 0;
  int deepest = 0;
  DialogLayer::WindowHandlers handlers;
  handlers.pollTimer = [&] {
    ++ticks;
    deepest = std::max(deepest, ++depth);
    if (ticks == 1) {
      // Longer than the interval, with the messages flowing: a timer left running would tick again
      // in here.
      PumpFor(1300ms);
      --depth;
      throw std::runtime_error("a tick that fails");
    }
    --depth;
  };
  layer->SetWindowHandlers(std::move(handlers));

  PumpFor(1300ms);
  EXPECT_EQ(ticks, 0) << "a loaded page that was never shown polls nothing";

  ASSERT_EQ(layer->ShowDialog("1", false).code, 0);
  PumpFor(4500ms);
  EXPECT_GE(ticks, 2) << "the timer goes on after a tick that failed";
  EXPECT_EQ(deepest, 1);
  layer->HideDialog("1");
  const int afterHiding = ticks;
  PumpFor(1300ms);
  EXPECT_EQ(ticks, afterHiding) << "a hidden page polls nothing";
}

TEST(ProductInformation, PausesTheTaskbarButtonWhileTheBoxIsOpen) {
  auto layer = DialogLayer::Create("C:\\");
  HWND window = layer->LoadDefinition("1", TestPage("Page with a menu"), "menu.dfm", {});
  std::mutex mutex;
  std::vector<bool> attention;
  DialogLayer::WindowHandlers handlers;
  handlers.taskbarAttention = [&](bool on) {
    const std::lock_guard lock(mutex);
    attention.push_back(on);
  };
  layer->SetWindowHandlers(std::move(handlers));
  ASSERT_EQ(layer->ShowDialog("1", false).code, 0);

  std::vector<bool> whileOpen;
  HWND box = nullptr;
  std::thread driver([&] {
    for (int i = 0; i < 200 && box == nullptr; ++i) {
      ::Sleep(50);
      box = ::FindWindowA("#32770", "Vantrel Wizard");
    }
    if (box == nullptr) return;
    {
      const std::lock_guard lock(mutex);
      whileOpen = attention;
    }
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  });
  ::SendMessageA(window, WM_SYSCOMMAND, 1025, 0);
  driver.join();
  ASSERT_NE(box, nullptr);
  EXPECT_THAT(whileOpen, ElementsAre(true));
  EXPECT_THAT(attention, ElementsAre(true, false));
}

}  // namespace
}  // namespace vantrel::dialogs::win
