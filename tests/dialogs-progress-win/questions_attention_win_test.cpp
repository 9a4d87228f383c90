// The questions the run's dialogs ask (the cancel question, the folder browser) show the taskbar
// button paused while they are open, and give back the progress mode that was shown before.
#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vantrel/dialogs/testing/fake_dialog.h"
#include "vantrel/launcher/run_dialogs.h"
#include "vantrel/script/variable_manager.h"
#include "vantrel/script/win/windows_run_host.h"

namespace vantrel::launcher {
namespace {

// The first visible dialog box of this process that shows up within a few seconds.
HWND WaitForOwnBox() {
  struct Search {
    HWND found = nullptr;
  } search;
  for (int i = 0; i < 200 && search.found == nullptr; ++i) {
    ::Sleep(50);
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          char className[16] = {};
          ::GetClassNameA(window, className, sizeof className);
          DWORD process = 0;
          ::GetWindowThreadProcessId(window, &process);
          if (lstrcmpA(className, "#32770") != 0 || process != ::GetCurrentProcessId() || !::IsWindowVisible(window)) {
            return TRUE;
          }
          reinterpret_cast<Search*>(data)->found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
  }
  return search.found;
}

TEST(RunDialogsQuestions, ShowTheTaskbarPausedWhileOpenAndRestoreTheModeAfter) {
  script::TVariableManager store;
  store.Set("TITLE", "Product");
  store.Set("ZEPHLOGO", "FALSE");
  script::win::WindowsRunHost host;
  RunDialogs dialogs(store, host, "C:\\windows", false);
  dialogs::DialogEnvironment& environment = *dialogs.Services().environment();
  // Without a window of its own the question has no owner; that changes nothing here.
  dialogs::testing::FakeDialog page("page.dfm", std::vector<dialogs::testing::ComponentSpec>{});

  const struct Case {
    const char* question;
    std::function<void()> ask;
    WPARAM answer;
  } cases[] = {
      {"cancel question", [&] { EXPECT_FALSE(environment.confirmCancel(page)); }, IDNO},
      {"folder browser", [&] { EXPECT_EQ(environment.browseForFolder(page), ""); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    store.Set("PROGRESSMODE", "MARQUEE");
    std::string modeWhileOpen = "<never open>";
    std::thread driver([&] {
      HWND box = WaitForOwnBox();
      if (box == nullptr) return;
      modeWhileOpen = store.Get("PROGRESSMODE");
      ::PostMessageA(box, WM_COMMAND, c.answer, 0);
    });
    c.ask();
    driver.join();
    EXPECT_EQ(modeWhileOpen, "PAUSE");
    EXPECT_EQ(store.Get("PROGRESSMODE"), "MARQUEE");
  }
}

}  // namespace
}  // namespace vantrel::launcher
