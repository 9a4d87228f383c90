/*
 * Starts a setup program as a child process, polls the top-level windows for the first visible
 * standard dialog it owns, and records that box's caption, child classes and static texts.
 * RunningProgram owns the process handle and ends a program still running when destroyed. The
 * DialogBox returned carries the window handle that PressButton posts to. When no box appears in
 * time, the process's windows are printed to stderr.
 */
#include "setup_driver.h"

#include <cstdio>
#include <thread>

#include "vantrel/e2e/e2e.h"

namespace vantrel::e2e {

namespace {

std::string ClassOf(HWND window) {
  // GetClassNameA truncates a longer name and keeps the buffer terminated.
  char name[256] = {};
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  const int length = ::GetWindowTextLengthA(window);
  // One extra char holds the terminator; resizing to the count actually copied drops it and any
  // shortfall if the text shrank.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextA(window, text.data(), length + 1)));
  return text;
}

struct Search {
  DWORD processId;
  HWND found = nullptr;
};

// Returning FALSE stops EnumWindows at the first match, so found is the first qualifying window in
// enumeration order.
BOOL CALLBACK FindTopDialog(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<Search*>(parameter);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != search.processId || !::IsWindowVisible(window) || ClassOf(window) != "#32770") return TRUE;
  search.found = window;
  return FALSE;
}

// Every child's class is kept; only Static controls, matched without regard to case, supply texts.
BOOL CALLBACK CollectChild(HWND child, LPARAM parameter) {
  auto& box = *reinterpret_cast<DialogBox*>(parameter);
  const std::string childClass = ClassOf(child);
  box.childClasses.push_back(childClass);
  if (_stricmp(childClass.c_str(), "Static") == 0) box.texts.push_back(TextOf(child));
  return TRUE;
}

// Prints every window of the process, hidden ones included.
BOOL CALLBACK DumpWindow(HWND window, LPARAM processId) {
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != static_cast<DWORD>(processId)) return TRUE;
  std::fprintf(stderr, "window pid %lu visible %d class %s '%s'\n", owner, ::IsWindowVisible(window),
               ClassOf(window).c_str(), TextOf(window).c_str());
  return TRUE;
}

}  // namespace

RunningProgram::RunningProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  // CreateProcessA may write into the command line, hence the non-const buffer.
  std::string commandLine = QuoteArgument(program.string());
  for (const auto& argument : arguments) commandLine += " " + QuoteArgument(argument);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    throw std::runtime_error("cannot start " + program.string() + ", error " + std::to_string(::GetLastError()));
  }
  ::CloseHandle(info.hThread);
  process_.reset(info.hProcess);
  processId_ = info.dwProcessId;
}

RunningProgram::~RunningProgram() {
  // A zero timeout only tests whether the process still runs; a running one is killed with exit
  // code 1 and given 5 s to end.
  if (process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(process_.get(), 1);
    ::WaitForSingleObject(process_.get(), 5000);
  }
}

std::optional<DWORD> RunningProgram::Wait(std::chrono::milliseconds time) {
  // A timeout and a failed wait both give nullopt.
  if (::WaitForSingleObject(process_.get(), static_cast<DWORD>(time.count())) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  ::GetExitCodeProcess(process_.get(), &code);
  return code;
}

bool DialogBox::Has(const std::string& childClass) const {
  for (const auto& c : childClasses) {
    if (_stricmp(c.c_str(), childClass.c_str()) == 0) return true;
  }
  return false;
}

std::string DialogBox::Message() const {
  std::string longest;
  for (const auto& text : texts) {
    // Strictly longer only, so among equal lengths the first text wins.
    if (text.size() > longest.size()) longest = text;
  }
  return longest;
}

std::optional<DialogBox> WaitForDialog(DWORD processId, std::chrono::milliseconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  // Polls every 100 ms until the deadline.
  while (std::chrono::steady_clock::now() < until) {
    Search search{processId};
    ::EnumWindows(FindTopDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      // Let the box finish creating its controls before reading them.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      DialogBox box;
      box.window = search.found;
      box.caption = TextOf(search.found);
      ::EnumChildWindows(search.found, CollectChild, reinterpret_cast<LPARAM>(&box));
      return box;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // What was there instead, for the test log.
  ::EnumWindows(DumpWindow, static_cast<LPARAM>(processId));
  return std::nullopt;
}

void PressButton(const DialogBox& box, int id) {
  // Posted: the box runs its own message loop in the other process.
  ::PostMessageA(box.window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

}  // namespace vantrel::e2e
