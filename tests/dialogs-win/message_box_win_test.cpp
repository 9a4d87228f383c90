// "MessageBox" through the real dialog layer: the box belongs to the modeless page on screen, and
// is shown without owner once that page's window is gone.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_page.h"
#include "vantrel/dialogs/dialog_commands.h"
#include "vantrel/dialogs/win/dialog_layer.h"
#include "vantrel/dialogs/win/owned_message_box.h"
#include "vantrel/script/mscriptexec.h"
#include "vantrel/script/testing/fake_run_host.h"
#include "vantrel/script/testing/test_script.h"

namespace vantrel::dialogs::win {
namespace {

// What the answering thread read from one box: its title, its message and its owner window, which
// is null when the box has no owner.
struct SeenBox {
  std::string caption;
  std::string text;
  HWND owner = nullptr;
};

// Passed to FindMessageBox through the LPARAM: the process to match goes in, and the first
// matching window comes out.
struct BoxSearch {
  DWORD process = 0;
  HWND found = nullptr;
};

// Returns TRUE to keep enumerating past windows that belong to another process, have a class other
// than the standard dialog class "#32770", or are hidden, and returns FALSE at the first match so
// that found holds it.
BOOL CALLBACK FindMessageBox(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<BoxSearch*>(context);
  char className[32] = {};
  ::GetClassNameA(window, className, sizeof className);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process != search.process || std::string(className) != "#32770" || !::IsWindowVisible(window)) return TRUE;
  search.found = window;
  return FALSE;
}

// Answers the message boxes of this process as a user would, in the order given, and notes what
// each box was and whom it belonged to.
class BoxAnswerer {
 public:
  // The thread starts in the body, after answers_, seen_ and stop_ are built, and must already be
  // running when the script starts, because each box blocks the script until it is answered.
  explicit BoxAnswerer(std::vector<int> answers) : answers_(std::move(answers)) {
    thread_ = std::thread([this] { Run(); });
  }
  // stop_ is set before the join so that an unfinished Run leaves its polling loops instead of
  // holding the join until the deadline.
  ~BoxAnswerer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;

  // What was seen, once every box was answered (or the time to wait for them ran out).
  std::vector<SeenBox> Seen() {
    // Joining first means seen_ is read only after the thread has stopped writing it, so a box
    // that never came shows as a shorter vector, up to 20 seconds later.
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  void Run() {
    // A single deadline covers all answers rather than each box.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (const int answer : answers_) {
      BoxSearch search{::GetCurrentProcessId(), nullptr};
      while (!stop_ && search.found == nullptr && std::chrono::steady_clock::now() < deadline) {
        ::EnumWindows(&FindMessageBox, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      // A box that never appears ends the answering, and any later answers are dropped.
      if (search.found == nullptr) return;
      SeenBox box;
      char text[256] = {};
      ::GetWindowTextA(search.found, text, sizeof text);
      box.caption = text;
      ::GetDlgItemTextA(search.found, 0xFFFF, text, sizeof text);
      box.text = text;
      box.owner = ::GetWindow(search.found, GW_OWNER);
      // After the box is noted, the answer is posted as WM_COMMAND, and the thread waits until
      // that box is destroyed so the next search cannot find the same box again.
      seen_.push_back(box);
      ::PostMessageA(search.found, WM_COMMAND, static_cast<WPARAM>(answer), 0);
      while (!stop_ && ::IsWindow(search.found)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::vector<int> answers_;
  std::vector<SeenBox> seen_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(MessageBoxCommand, OwnedByTheModelessPageAndUnownedOnceItIsGone) {
  auto layer = DialogLayer::Create("C:\\");
  HWND page = layer->LoadDefinition("0", test_page::TestPage("Progress page"), "progress.dfm", {});
  ASSERT_NE(page, nullptr);

  script::CommandTable commands;
  script::RegisterInterpreterCommands(commands);
  DialogServices services;
  services.dialogs = [&layer]() -> DialogUi* { return layer.get(); };
  services.messageBox = ShowOwnedMessageBox;
  RegisterDialogCommands(commands, std::move(services));

  const script::CompiledScript compiled = script::testing::MakeScript({
      "Display Dialog|progress|RES|FALSE",
      "MessageBox|Owned box|Keep going?|1|4|FIRST",
      "MessageBox|Unowned box|The page has gone.|3|1|SECOND",
  });
  script::TVariableManager store;
  script::testing::FakeRunHost host;
  script::RunEnvironment environment;
  environment.supportFolder = "C:\\";

  // Built before RunScript, which blocks in each box; IDNO answers the first box and IDOK the
  // second, which gives FIRST "NO" and SECOND "OK".
  BoxAnswerer answerer({IDNO, IDOK});
  // The hook gets the script index, and index 2 falls between the two MessageBox lines (0 is
  // Display Dialog), so the first box has the page as owner and the second finds no window.
  const script::RunOutcome outcome =
      script::RunScript(compiled, store, host, commands, environment, {}, [page](std::size_t programCounter) {
        // The page's window goes while the script still names it as the owner.
        if (programCounter == 2) ::DestroyWindow(page);
        return true;
      });
  ASSERT_EQ(outcome.end, script::RunEnd::kCompleted) << outcome.errorText;
  // The stored handle is the page's HWND written as a decimal integer.
  EXPECT_EQ(store.Get("WINDOWHANDLE"), std::to_string(reinterpret_cast<std::intptr_t>(page)));

  const std::vector<SeenBox> seen = answerer.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].caption, "Owned box");
  EXPECT_EQ(seen[0].text, "Keep going?");
  EXPECT_EQ(seen[0].owner, page);
  EXPECT_EQ(seen[1].caption, "Unowned box");
  EXPECT_EQ(seen[1].owner, nullptr);
  EXPECT_EQ(store.Get("FIRST"), "NO");
  EXPECT_EQ(store.Get("SECOND"), "OK");
  // Both boxes went through services.messageBox, so the fake host saw none.
  EXPECT_TRUE(host.boxes.empty());
}

}  // namespace
}  // namespace vantrel::dialogs::win
