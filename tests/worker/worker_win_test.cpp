// The interactive wait on the Windows run host: while the main thread waits for a worker its
// timers fire, and each synchronised call of the worker wakes the wait at once instead of waiting
// out a time slice.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "vantrel/script/command_context.h"
#include "vantrel/script/testing/test_script.h"
#include "vantrel/script/variable_manager.h"
#include "vantrel/script/win/windows_run_host.h"

namespace vantrel::script {
namespace {

using namespace std::chrono_literals;

class WindowsWorkerWait : public ::testing::Test {
 protected:
  WindowsWorkerWait() { environment.silent = false; }

  WaitResult Wait(WorkerThread& worker) {
    ScriptRun run(script, store, host, environment);
    return worker.Wait(run);
  }

  CompiledScript script = testing::MakeScript(std::vector<std::string>{});
  TVariableManager store;
  win::WindowsRunHost host;
  RunEnvironment environment;
};

int gTimerTicks = 0;

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++gTimerTicks; }

TEST_F(WindowsWorkerWait, TheMainThreadsTimersFireWhileItWaits) {
  WorkerThread worker(host, store);
  worker.Start([](WorkerChannel&) { std::this_thread::sleep_for(400ms); });
  gTimerTicks = 0;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &CountTick);
  ASSERT_NE(timer, 0u);
  const WaitResult result = Wait(worker);
  ::KillTimer(nullptr, timer);
  EXPECT_TRUE(result.finished);
  EXPECT_GE(gTimerTicks, 2);
}

TEST_F(WindowsWorkerWait, EachSynchronisedCallWakesTheWait) {
  constexpr int kCalls = 20;
  const DWORD mainThread = ::GetCurrentThreadId();
  std::atomic<int> onMain{0};
  WorkerThread worker(host, store);
  worker.Start([&](WorkerChannel& channel) {
    for (int i = 0; i < kCalls; ++i) {
      std::this_thread::sleep_for(5ms);
      (void)channel.Synchronize([&] {
        if (::GetCurrentThreadId() == mainThread) ++onMain;
      });
    }
  });
  const auto start = std::chrono::steady_clock::now();
  const WaitResult result = Wait(worker);
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(onMain.load(), kCalls);
  // Waiting out the 250 ms slices would take 5 seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
}

}  // namespace
}  // namespace vantrel::script
