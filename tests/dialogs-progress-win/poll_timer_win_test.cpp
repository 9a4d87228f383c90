// The poll timer of the dialog windows: it ticks once a second for the page on screen only, never
// inside its own tick, and keeps going after a tick that failed; with the run's progress display
// behind it, a worker's progress reaches a real bar, status text and the taskbar. The product
// information box pauses the taskbar button while it is open.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <commctrl.h>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "message_pump.h"
#include "test_page.h"
#include "vantrel/dialogs/progress_display.h"
#include "vantrel/dialogs/template_store.h"
#include "vantrel/dialogs/testing/recording_taskbar.h"
#include "vantrel/dialogs/win/dialog_layer.h"
#include "vantrel/script/progress_protocol.h"
#include "vantrel/script/variable_manager.h"
#include "vantrel/testing/box_answerer.h"

namespace vantrel::dialogs::win {
namespace {

using namespace std::chrono_literals;
using namespace test_page;  // NOLINT: the page builders
using test_pump::PumpFor;
using test_pump::PumpUntil;
using ::testing::Contains;
using ::testing::ElementsAre;

// A progress page: the bar and the status text that show the worker's progress (role 1).
FormObject ProgressPage() {
  FormObject root = TestPage("Installing");
  root.children.push_back(Object("TProgressBar", "pbProgress", 16, 200, 300, 17, {{"Tag", Int(1)}}));
  // "Waiting" is the caption the second test expects to see first, before any worker has
  // published.
  root.children.push_back(Object("TStaticText", "lblStatus", 16, 222, 300, 17,
                                 {{"Tag", Int(1)}, {"Caption", Text("Waiting")}, {"AutoSize", Bool(false)}}));
  return root;
}

TEST(PollTimer, TicksForThePageOnScreenOnlyNeverInsideItselfAndAfterAFailedTick) {
  auto layer = DialogLayer::Create("C:\\");
  (void)layer->LoadDefinition("1", TestPage("Polled page"), "polled.dfm", {});
  // ticks counts calls, depth is the nesting level at this moment and deepest is its maximum;
  // deepest staying at 1 shows that no tick ever began inside another.
  int ticks = 0;
  int depth = 0;
  int deepest = 0;
  DialogLayer::WindowHandlers handlers;
  handlers.pollTimer = [&] {
    ++ticks;
    deepest = std::max(deepest, ++depth);
    // Only the first tick pumps for 1300 ms and then throws; a timer still firing during that pump
    // would raise depth to 2.
    if (ticks == 1) {
      // Longer than the interval, with the messages flowing: a timer left running would tick again
      // in here.
      PumpFor(1300ms);
      // depth is lowered before the throw, because the exception skips the decrement at the end of
      // the handler and every later tick would then count one level too deep.
      --depth;
      throw std::runtime_error("a tick that fails");
    }
    --depth;
  };
  layer->SetWindowHandlers(std::move(handlers));

  // 1300 ms is longer than the one-second interval, so a timer started on load would have ticked
  // at least once here.
  PumpFor(1300ms);
  EXPECT_EQ(ticks, 0) << "a loaded page that was never shown polls nothing";

  ASSERT_EQ(layer->ShowDialog("1", false).code, 0);
  // The first tick alone takes about 1300 ms and throws, so within 4500 ms at least one more tick
  // must follow; the check asks for at least 2, not an exact count.
  PumpFor(4500ms);
  EXPECT_GE(ticks, 2) << "the timer goes on after a tick that failed";
  EXPECT_EQ(deepest, 1);
  layer->HideDialog("1");
  // The count is taken after HideDialog returns, so only ticks that come later count against the
  // page.
  const int afterHiding = ticks;
  PumpFor(1300ms);
  EXPECT_EQ(ticks, afterHiding) << "a hidden page polls nothing";
}

TEST(PollTimer, CopiesAPublishingWorkersProgressIntoTheBarTheStatusAndTheTaskbar) {
  // The store starts with each variable the display reads; the worker thread writes it while the
  // pump thread polls it.
  script::TVariableManager store;
  for (const auto& [name, value] :
       std::vector<std::pair<std::string_view, std::string_view>>{{script::kThProgress, "0"},
                                                                  {script::kThMax, "100"},
                                                                  {script::kThMin, "0"},
                                                                  {script::kThProgressText, ""},
                                                                  {script::kThCancelled, "FALSE"},
                                                                  {script::kIsCancelled, "FALSE"},
                                                                  {"PROGRESSMODE", ""},
                                                                  {"CUSTOM_TASKBAR_PROGRESS_ENABLED", "FALSE"}}) {
    store.Set(name, value);
  }
  TemplateStore templates;
  DialogEnvironment environment;
  environment.store = &store;
  environment.templates = &templates;
  environment.supportFolder = "C:\\";
  testing::RecordingTaskbar taskbar;
  auto layer = DialogLayer::Create("C:\\");
  HWND window = layer->LoadDefinition("1", ProgressPage(), "progress.dfm", {});
  DialogForm& page = *layer->FindDialog("1");
  ProgressDisplayServices services;
  services.environment = &environment;
  services.taskbar = &taskbar;
  // The display finds the page and the taskbar window through these callbacks each time it needs
  // them; handleOneMessage does nothing because PumpUntil drives the messages here.
  services.currentDialog = [&] { return layer->CurrentDialog(); };
  services.taskbarWindow = [&] { return reinterpret_cast<std::intptr_t>(layer->VisibleWindow()); };
  services.handleOneMessage = [] {};
  services.tickCount = [] { return static_cast<std::uint32_t>(::GetTickCount()); };
  ProgressDisplay display(std::move(services));
  DialogLayer::WindowHandlers handlers;
  handlers.pollTimer = [&] { display.PollTick(); };
  layer->SetWindowHandlers(std::move(handlers));
  ASSERT_EQ(layer->ShowDialog("1", false).code, 0);
  HWND bar = reinterpret_cast<HWND>(page.FindComponent("pbProgress")->NativeHandle());
  HWND status = reinterpret_cast<HWND>(page.FindComponent("lblStatus")->NativeHandle());

  // Without this flag PollTick copies nothing from the worker's variables.
  display.SetWorkerRunning(true);
  constexpr int kSteps = 5;
  std::atomic<bool> published{false};
  // Five publications 700 ms apart on a range of 0 to 5, with the step as position; with a
  // one-second poll some steps can be skipped, so only three distinct states are asked for below.
  std::thread worker([&] {
    for (int step = 1; step <= kSteps; ++step) {
      script::PublishProgress(store, ::GetTickCount(), "Copying file " + std::to_string(step), 0, kSteps, step);
      ::Sleep(700);
    }
    published = true;
  });
  // What the page shows, each time it changes.
  std::vector<std::pair<LRESULT, std::string>> shown;
  // Each pump pass samples the bar and the status and records a pair only when it differs from the
  // last one. The wait ends once the worker has finished and the bar shows 5.
  const bool lastShown = PumpUntil(
      [&] {
        std::pair<LRESULT, std::string> now{::SendMessageA(bar, PBM_GETPOS, 0, 0), WindowText(status)};
        if (shown.empty() || shown.back() != now) shown.push_back(now);
        return published && now.first == kSteps;
      },
      15s);
  worker.join();
  ASSERT_TRUE(lastShown);
  ASSERT_GE(shown.size(), 3u) << "the page moves while the worker works";
  EXPECT_EQ(shown.front().second, "Waiting");
  EXPECT_EQ(shown.back(), std::make_pair(LRESULT{kSteps}, std::string("Copying file 5")));
  // From the second entry on, every text is one the worker published, and positions never go back.
  for (std::size_t i = 1; i < shown.size(); ++i) {
    EXPECT_GE(shown[i].first, shown[i - 1].first);
    EXPECT_THAT(shown[i].second, ::testing::StartsWith("Copying file "));
  }
  // PBM_GETRANGE with FALSE returns the high limit, which follows the published maximum of 5.
  EXPECT_EQ(::SendMessageA(bar, PBM_GETRANGE, FALSE, 0), kSteps);
  const std::string handle = std::to_string(reinterpret_cast<std::intptr_t>(window));
  const std::vector<std::string> calls = taskbar.Take();
  // The calls name the page's window as a decimal string, because taskbarWindow returns the
  // visible window.
  EXPECT_THAT(calls, Contains("state " + handle + " 2"));
  EXPECT_THAT(calls, Contains("value " + handle + " 5/5"));

  // Once the wait is over the page keeps what it showed.
  display.SetWorkerRunning(false);
  // With the flag cleared, a new position 1 and text must not reach the bar, the status or the
  // taskbar, even across more than one tick.
  script::PublishProgress(store, ::GetTickCount(), "Something else", 0, kSteps, 1);
  PumpFor(1500ms);
  EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), kSteps);
  EXPECT_EQ(WindowText(status), "Copying file 5");
  EXPECT_THAT(taskbar.Take(), ElementsAre());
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
  // The answerer finds the box by its title on another thread, runs the callback and answers IDOK.
  // The mutex is needed because the snapshot of attention is taken on that thread.
  vantrel::testing::BoxAnswerer answerer("Vantrel Wizard", IDOK, [&](HWND) {
    const std::lock_guard lock(mutex);
    whileOpen = attention;
  });
  ::SendMessageA(window, WM_SYSCOMMAND, 1025, 0);
  answerer.Join();
  ASSERT_NE(answerer.Box(), nullptr);
  // While the box was open, only the switch on had been reported; closing it adds the switch off.
  EXPECT_THAT(whileOpen, ElementsAre(true));
  EXPECT_THAT(attention, ElementsAre(true, false));
}

}  // namespace
}  // namespace vantrel::dialogs::win
