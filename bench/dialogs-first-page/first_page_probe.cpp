// Starts a program and measures the time from process creation until its first page is on screen
// and drawn: a visible top-level window of that process whose caption starts with the given text,
// with at least one control, and no part of it or its controls still waiting to be painted. Then
// presses the page's button with the given text so that the program ends, and waits for it.
//
//   first_page_probe OUT_FILE CAPTION_PREFIX BUTTON_TEXT PROGRAM [arguments...]
//
// Appends the seconds to OUT_FILE (one line per run). Exit code 0, or 1 when no page appeared
// within 60 s.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string TextOf(HWND window) {
  char text[512] = {};
  ::SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                        nullptr);
  return text;
}

std::string Quote(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string out = "\"";
  for (char c : argument) out += c == '"' ? std::string("\\\"") : std::string(1, c);
  return out + "\"";
}

struct Search {
  DWORD processId;
  std::string prefix;
  HWND found = nullptr;
};

BOOL CALLBACK FindPage(HWND window, LPARAM parameter) {
  auto* s = reinterpret_cast<Search*>(parameter);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != s->processId || !::IsWindowVisible(window)) return TRUE;
  char caption[512] = {};
  // For a window of another process GetWindowText reads the caption without waiting for it.
  if (::GetWindowTextA(window, caption, sizeof caption) > 0 && std::string(caption).rfind(s->prefix, 0) == 0) {
    s->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK AddChild(HWND child, LPARAM parameter) {
  reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(child);
  return TRUE;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> out;
  ::EnumChildWindows(parent, AddChild, reinterpret_cast<LPARAM>(&out));
  return out;
}

// Visible, with controls, and nothing left to paint.
bool Drawn(HWND page) {
  if (!::IsWindowVisible(page) || ::GetUpdateRect(page, nullptr, FALSE)) return false;
  const auto children = Children(page);
  if (children.empty()) return false;
  for (HWND child : children) {
    if (::IsWindowVisible(child) && ::GetUpdateRect(child, nullptr, FALSE)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: first_page_probe OUT_FILE CAPTION_PREFIX BUTTON_TEXT PROGRAM [arguments...]\n");
    return 2;
  }
  std::string commandLine = Quote(argv[4]);
  for (int i = 5; i < argc; ++i) commandLine += " " + Quote(argv[i]);

  LARGE_INTEGER frequency{}, start{}, now{};
  ::QueryPerformanceFrequency(&frequency);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ::QueryPerformanceCounter(&start);
  if (!::CreateProcessA(argv[4], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    std::fprintf(stderr, "cannot start %s: error %lu\n", argv[4], ::GetLastError());
    return 1;
  }

  Search search{process.dwProcessId, argv[2]};
  double seconds = -1;
  for (;;) {
    ::QueryPerformanceCounter(&now);
    const double elapsed = double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    if (elapsed > 60) break;
    search.found = nullptr;
    ::EnumWindows(FindPage, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr && Drawn(search.found)) {
      seconds = elapsed;
      break;
    }
    if (::WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) break;
  }

  if (seconds >= 0) {
    if (FILE* out = std::fopen(argv[1], "a")) {
      std::fprintf(out, "%.4f\n", seconds);
      std::fclose(out);
    }
    for (HWND child : Children(search.found)) {
      if (TextOf(child) == argv[3]) {
        ::PostMessageA(child, BM_CLICK, 0, 0);
        break;
      }
    }
  }
  if (::WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) ::TerminateProcess(process.hProcess, 99);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  if (seconds < 0) {
    std::fprintf(stderr, "no page starting with '%s' appeared\n", argv[2]);
    return 1;
  }
  return 0;
}
