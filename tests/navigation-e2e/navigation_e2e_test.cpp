// The standard wizard of examples/wizard in a real setup.exe, walked as a user walks it: forwards
// and back past the read-me page it skips, the moved first page found where it was left, the
// license read and accepted, a folder typed; then the modeless progress page while the native
// engine installs, with its question box, its moving bar and status line, the cancel question
// answered No (the install goes on) and Yes (it stops and undoes everything). A second setup
// whose first page has Back enabled ends its loop with BACK.
//
// The script is the example's own, with lines added that write what the script saw into a result
// file; the product gets a bulk of data files so that its install lasts long enough to be watched.

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../dialogs-e2e/page_driver.h"
#include "../launcher/window_driver.h"
#include "vantrel/e2e/e2e.h"

namespace vantrel::dialogs_e2e {
namespace {

using e2e::fs::path;
using launcher::testing::FindProcessWindow;
using launcher::testing::MessageBoxView;
using launcher::testing::ReadMessageBox;
using launcher::testing::RunningProgram;

constexpr char kTitle[] = "Wizard Example";
constexpr char kRegistryKey[] = "Software\\Orbelle Samples\\Wizard Example";
constexpr DWORD kExitCancel = 1602;
// Enough files that the install runs for many of the progress page's one-second polls: most of
// an install's time goes on the files, not their bytes (10 s on an idle machine, more when busy).
constexpr int kBulkFolders = 60;
constexpr int kBulkFilesPerFolder = 200;
constexpr std::size_t kBulkFileSize = 32 * 1024;

std::string ReadText(const path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Insert(std::string& text, std::string_view before, const std::string& lines) {
  const std::size_t at = text.find(before);
  if (at == std::string::npos) throw std::runtime_error("the example's script has no '" + std::string(before) + "'");
  text.insert(at, lines);
}

void Replace(std::string& text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("the example has no '" + std::string(from) + "'");
  text.replace(at, from.size(), to);
}

std::string WriteLine(const path& resultFile, const std::string& variable) {
  return "command: Write to Text File\n| " + resultFile.string() + "\n| " + variable + "=$" + variable + "$\n| FALSE\n";
}

// The product's bulk: data\bulk\gNN\partNNN.bin, written straight to the project's folder.
void WriteBulk(const path& project) {
  char name[64];
  for (int g = 0; g < kBulkFolders; ++g) {
    std::snprintf(name, sizeof name, "g%d", 100 + g);
    const path folder = project / "data" / "bulk" / name;
    e2e::fs::create_directories(folder);
    for (int i = 0; i < kBulkFilesPerFolder; ++i) {
      std::snprintf(name, sizeof name, "file %d of folder %d\r\n", i, g);
      const std::string line = name;
      std::string bytes;
      while (bytes.size() < kBulkFileSize) bytes += line;
      std::snprintf(name, sizeof name, "part%d.bin", 1000 + i);
      std::ofstream out(folder / name, std::ios::binary);
      out << bytes;
      if (!out) throw std::runtime_error("cannot write the bulk data");
    }
  }
}

struct ProjectOptions {
  bool bulk = false;             // the data files that make the install last
  bool backOnFirstPage = false;  // the welcome page's Back enabled
};

struct Project {
  std::string script;
  std::map<std::string, std::string> files;  // payload/ and data/
};

// The example as it ships; its script writes the result file after the loop, before the first
// install command and at the end.
Project ExampleProject(const path& resultFile, const ProjectOptions& options) {
  const path example = path(VANTREL_EXAMPLES_DIR) / "wizard";
  std::map<std::string, std::string> files;
  for (const auto& entry : e2e::fs::recursive_directory_iterator(example)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = e2e::fs::relative(entry.path(), example).generic_string();
    if (relative.starts_with("payload/") || relative.starts_with("data/")) files[relative] = ReadText(entry.path());
  }
  std::string script = ReadText(example / "wizard.vsc");
  Insert(script, "# Anything but Next on the last page", WriteLine(resultFile, "BUTTON"));
  Insert(script, "command: Install Files", WriteLine(resultFile, "INSTALLGUIDE"));
  Insert(script, "command: Terminate with Exit Code\n| $EXITCODE$", WriteLine(resultFile, "RESULT"));
  if (options.bulk) {
    Replace(script, "file: readme.txt\n", "file: readme.txt\nfolder: bulk -> bulk\n");
  }
  if (options.backOnFirstPage) {
    std::string& welcome = files.at("payload/welcome.dfm");
    Replace(welcome, "    Caption = '< &Back'\n    Enabled = False\n", "    Caption = '< &Back'\n");
  }
  return {script, files};
}

std::string Caption(const std::string& page) { return std::string(kTitle) + " Setup - " + page; }

RECT WindowRect(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

bool SamePlace(const RECT& a, const RECT& b) { return a.left == b.left && a.top == b.top; }

std::string Where(const RECT& r) { return std::to_string(r.left) + "," + std::to_string(r.top); }

HWND ChildOfClass(HWND parent, std::string_view className) {
  for (HWND child : ChildWindows(parent)) {
    if (ClassNameOf(child).find(className) != std::string::npos) return child;
  }
  return nullptr;
}

// The page's status line: the control right above the bar, aligned with it.
HWND StatusLineAbove(HWND page, HWND bar) {
  const RECT barRect = WindowRect(bar);
  for (HWND child : ChildWindows(page)) {
    const RECT r = WindowRect(child);
    if (child != bar && r.left == barRect.left && r.bottom <= barRect.top && barRect.top - r.bottom < 16) return child;
  }
  return nullptr;
}

// A message box of the process whose text is the text (boxes of other questions are left alone).
HWND WaitForBox(DWORD pid, std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        found = nullptr;
        for (HWND window : VisibleWindows(pid)) {
          if (ClassNameOf(window) == "#32770" && ReadMessageBox(window).text == text) found = window;
        }
        return found != nullptr;
      },
      limit);
  return found;
}

void Answer(HWND box, std::string_view button) {
  HWND control = ControlWithText(box, button);
  if (control == nullptr) throw std::runtime_error("the box has no button " + std::string(button));
  Press(control);
}

bool RegistryKeyAnywhere() {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (auto view : {e2e::RegistryView::k32, e2e::RegistryView::k64}) {
      if (e2e::RegistryKeyExists(root, kRegistryKey, view)) return true;
    }
  }
  return false;
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> FolderContent(const path& folder) {
  std::map<std::string, std::string> content;
  if (!e2e::fs::exists(folder)) return content;
  for (const auto& entry : e2e::fs::recursive_directory_iterator(folder)) {
    const std::string name = e2e::fs::relative(entry.path(), folder).generic_string();
    content[name] = entry.is_regular_file() ? ReadText(entry.path()) : "(folder)";
  }
  return content;
}

class WizardWalk : public ::testing::Test {
 protected:
  WizardWalk() : scratch_("navigation-e2e") {}

  path Build(const std::string& name, const ProjectOptions& options) {
    const Project example = ExampleProject(ResultFile(), options);
    const path project = e2e::WriteProject(scratch_ / (name + "-project"), example.script, example.files);
    if (options.bulk) WriteBulk(project);
    return e2e::BuildSetupFolder(project, scratch_ / (name + "-setup"));
  }
  path ResultFile() const { return scratch_ / "result.txt"; }
  std::string Result() const { return e2e::ReadFileBytes(ResultFile()).value_or("(no result file)"); }

  e2e::ScratchFolder scratch_;
};

TEST_F(WizardWalk, ForwardsBackInstallCancelledAndUndone) {
  const path setup = Build("walk", {.bulk = true});
  // The folder the user types already holds a file of their own: the undo must leave it alone.
  const path target = scratch_ / "Typed Target";
  e2e::WriteFileBytes(target / "notes.txt", "the user's own notes");
  const auto before = FolderContent(target);
  ASSERT_FALSE(RegistryKeyAnywhere()) << "the product's key is there before the run";

  RunningProgram program(setup.string(), {"/l=" + (scratch_ / "walk.log").string()});
  const DWORD pid = program.ProcessId();
  std::set<std::string> captionsSeen;
  auto noteCaptions = [&] {
    for (HWND window : VisibleWindows(pid)) captionsSeen.insert(TextOf(window));
  };

  // Welcome, moved away from the centre by the user.
  HWND welcome = WaitForPage(pid, Caption("Welcome"));
  ASSERT_NE(welcome, nullptr) << "no welcome page";
  ::SetWindowPos(welcome, nullptr, 37, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(WaitUntil([&] { return SamePlace(WindowRect(welcome), RECT{37, 41, 0, 0}); }))
      << "the page did not move: " << Where(WindowRect(welcome));
  const RECT moved = WindowRect(welcome);
  HWND next = ControlWithText(welcome, "&Next >");
  ASSERT_NE(next, nullptr);
  Press(next);

  // Next passes over the read-me page; the license page takes the moved page's place.
  HWND license = WaitForPage(pid, Caption("License Agreement"));
  ASSERT_NE(license, nullptr) << "no license page after Next";
  noteCaptions();
  EXPECT_TRUE(SamePlace(WindowRect(license), moved)) << "at " << Where(WindowRect(license));
  HWND back = ControlWithText(license, "< &Back");
  ASSERT_NE(back, nullptr);
  Press(back);

  // Back passes over it again, and the first page is where the user left it.
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(welcome) && !::IsWindowVisible(license); }))
      << "Back did not return to the welcome page";
  welcome = WaitForPage(pid, Caption("Welcome"));
  ASSERT_NE(welcome, nullptr);
  noteCaptions();
  EXPECT_TRUE(SamePlace(WindowRect(welcome), moved)) << "at " << Where(WindowRect(welcome));
  next = ControlWithText(welcome, "&Next >");
  ASSERT_NE(next, nullptr);
  Press(next);

  // License: read to the end, accept.
  license = WaitForPage(pid, Caption("License Agreement"));
  ASSERT_NE(license, nullptr);
  noteCaptions();
  HWND memo = ControlStartingWith(license, "SAMPLE SOFTWARE LICENSE AGREEMENT");
  HWND accept = ControlWithText(license, "I &accept the terms of the license agreement");
  ASSERT_NE(memo, nullptr);
  ASSERT_NE(accept, nullptr);
  ScrollToEnd(memo);
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(accept) != FALSE; }));
  ::SendMessageA(accept, BM_CLICK, 0, 0);
  next = ControlWithText(license, "&Next >");
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(next) != FALSE; }));
  Press(next);

  // Destination: the user types the folder.
  HWND folderPage = WaitForPage(pid, Caption("Destination Folder"));
  ASSERT_NE(folderPage, nullptr);
  noteCaptions();
  HWND folder = ControlWithText(folderPage, "C:\\Program Files\\Wizard Example");
  ASSERT_NE(folder, nullptr) << "no edit showing the default folder";
  TypeInto(folder, target.string());
  next = ControlWithText(folderPage, "&Next >");
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(next) != FALSE; }));
  Press(next);

  HWND ready = WaitForPage(pid, Caption("Ready to Install"));
  ASSERT_NE(ready, nullptr);
  noteCaptions();
  EXPECT_NE(ControlWithText(ready, target.string()), nullptr) << "the ready page does not show the typed folder";
  HWND install = ControlWithText(ready, "&Install");
  ASSERT_NE(install, nullptr);
  Press(install);

  // The progress page is modeless: the script's question box belongs to it.
  HWND progress = WaitForPage(pid, Caption("Installing"));
  ASSERT_NE(progress, nullptr) << "no progress page";
  HWND question = WaitForBox(pid, std::string("Do you also want to install the ") + kTitle + " user guide?");
  ASSERT_NE(question, nullptr) << "no question box";
  const MessageBoxView asked = ReadMessageBox(question);
  EXPECT_EQ(asked.owner, progress) << "the box does not belong to the progress page";
  EXPECT_EQ(asked.caption, std::string(kTitle) + " Setup");
  EXPECT_THAT(asked.buttons, ::testing::ElementsAre("&Yes", "&No"));
  Answer(question, "&No");

  // The bar and the status line follow the install.
  HWND bar = ChildOfClass(progress, "progress");
  ASSERT_NE(bar, nullptr) << "no progress bar on the page";
  HWND status = StatusLineAbove(progress, bar);
  ASSERT_NE(status, nullptr) << "no status line above the bar";
  auto position = [&] { return static_cast<int>(::SendMessageA(bar, PBM_GETPOS, 0, 0)); };
  std::set<int> positions;
  std::set<std::string> statuses;
  ASSERT_TRUE(WaitUntil(
      [&] {
        positions.insert(position());
        statuses.insert(TextOf(status));
        return positions.size() >= 3 && statuses.size() >= 2 && position() > 0;
      },
      std::chrono::seconds(60)))
      << "the page did not move: positions " << ::testing::PrintToString(positions) << ", texts "
      << ::testing::PrintToString(statuses);

  EXPECT_TRUE(RegistryKeyAnywhere()) << "the product's key is not there while its files are installed";

  // Cancel, No: the install goes on and Cancel stays usable.
  HWND cancel = ControlWithText(progress, "Cancel");
  ASSERT_NE(cancel, nullptr);
  Press(cancel);
  HWND confirm = WaitForBox(pid, "Are you sure you want to cancel?");
  ASSERT_NE(confirm, nullptr) << "Cancel did not ask";
  EXPECT_EQ(ReadMessageBox(confirm).owner, progress);
  Answer(confirm, "&No");
  const int afterNo = position();
  EXPECT_TRUE(WaitUntil([&] { return position() > afterNo; }, std::chrono::seconds(30)))
      << "the install stopped after No at " << afterNo;
  EXPECT_TRUE(::IsWindowEnabled(cancel)) << "No left Cancel disabled";

  // Cancel, Yes: the install stops, is undone, the engine says so, and the run ends there.
  Press(cancel);
  confirm = WaitForBox(pid, "Are you sure you want to cancel?");
  ASSERT_NE(confirm, nullptr) << "the second Cancel did not ask";
  Answer(confirm, "&Yes");
  const auto answered = std::chrono::steady_clock::now();
  HWND cancelled = WaitForBox(pid, "Setup cancelled", std::chrono::seconds(60));
  ASSERT_NE(cancelled, nullptr) << "no box saying the setup was cancelled";
  // The box comes as soon as the install has stopped: the cancel reached it within moments.
  EXPECT_LT(std::chrono::steady_clock::now() - answered, std::chrono::seconds(5));
  Answer(cancelled, "OK");

  const auto code = program.Wait(std::chrono::seconds(120));
  ASSERT_TRUE(code.has_value()) << "the setup did not end";
  EXPECT_EQ(*code, kExitCancel);
  EXPECT_EQ(Result(), "BUTTON=NEXT\r\nINSTALLGUIDE=NO\r\n");
  EXPECT_THAT(captionsSeen, ::testing::Not(::testing::Contains(::testing::StartsWith(Caption("Read Me")))))
      << "the skipped page was shown";
  EXPECT_EQ(FolderContent(target), before) << "the undo left the folder changed";
  EXPECT_FALSE(RegistryKeyAnywhere()) << "the undo left the product's key, written before the files";
}

TEST_F(WizardWalk, BackOnTheFirstPageEndsTheLoopWithBack) {
  const path setup = Build("back", {.backOnFirstPage = true});
  RunningProgram program(setup.string(), {"/l=" + (scratch_ / "back.log").string()});
  HWND welcome = WaitForPage(program.ProcessId(), Caption("Welcome"));
  ASSERT_NE(welcome, nullptr) << "no welcome page";
  HWND back = ControlWithText(welcome, "< &Back");
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(::IsWindowEnabled(back));
  Press(back);
  const auto code = program.Wait(std::chrono::seconds(60));
  ASSERT_TRUE(code.has_value()) << "the setup did not end";
  EXPECT_EQ(*code, kExitCancel);
  EXPECT_EQ(Result(), "BUTTON=BACK\r\n");
}

}  // namespace
}  // namespace vantrel::dialogs_e2e
