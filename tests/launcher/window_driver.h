/*
 * Lets a test control a program running in another process. RunningProgram owns the child's
 * process and thread handles, and on destruction ends the child if it is still running. The window
 * helpers work by handle: FindProcessWindow enumerates top-level windows filtered by owning
 * process, visibility and class; WaitForProcessWindow polls it; ReadMessageBox and
 * PressFirstButton walk a dialog's descendant controls. CaptureScreen copies the screen into a
 * top-down 32-bit DIB, and SaveScreenshot writes those same pixels out as a BMP file.
 */
#pragma once
// Drives a setup.exe running in another process: start it without waiting, find its windows, read
// and press its message box, take a screenshot of the screen.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "vantrel/e2e/e2e.h"

namespace vantrel::launcher::testing {

class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& arguments) {
    // Each part is quoted so paths and arguments with spaces stay single arguments. data() gives a
    // writable buffer, which CreateProcessA requires for the command line.
    std::string commandLine = e2e::QuoteArgument(program);
    for (const auto& a : arguments) commandLine += " " + e2e::QuoteArgument(a);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &info_)) {
      throw std::runtime_error("cannot start " + program + ", error " + std::to_string(::GetLastError()));
    }
  }
  ~RunningProgram() {
    if (info_.hProcess != nullptr) {
      // A zero timeout only tests whether the child has ended; a child still running is killed
      // with exit code 99.
      if (::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(info_.hProcess, 99);
      ::CloseHandle(info_.hProcess);
      ::CloseHandle(info_.hThread);
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  DWORD ProcessId() const noexcept { return info_.dwProcessId; }
  // The exit code, or nullopt when the program is still running after the wait.
  std::optional<DWORD> Wait(std::chrono::milliseconds limit = std::chrono::seconds(60)) const {
    // Both a timeout and a failed wait give nullopt.
    if (::WaitForSingleObject(info_.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    ::GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION info_{};
};

inline std::string WindowText(HWND window) {
  char text[1024] = {};
  ::SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

inline std::string ClassOf(HWND window) {
  char name[128] = {};
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

// A visible top-level window of the process with this class ("#32770" for message boxes).
inline HWND FindProcessWindow(DWORD processId, const std::string& windowClass) {
  // The enumeration callback cannot capture, so the search state travels through the LPARAM.
  struct Search {
    DWORD processId;
    std::string windowClass;
    HWND found = nullptr;
  } search{processId, windowClass};
  ::EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto* s = reinterpret_cast<Search*>(parameter);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == s->processId && ::IsWindowVisible(window) && ClassOf(window) == s->windowClass) {
          s->found = window;
          // Returning FALSE stops the enumeration at the first match.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline HWND WaitForProcessWindow(DWORD processId, const std::string& windowClass,
                                 std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // Polls every 100 ms until the deadline; nullptr means no matching window appeared in time.
  while (std::chrono::steady_clock::now() < end) {
    if (HWND window = FindProcessWindow(processId, windowClass)) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return nullptr;
}

inline std::vector<HWND> Children(HWND parent) {
  // EnumChildWindows also visits grandchildren, so the result holds every descendant, not only
  // direct children.
  std::vector<HWND> out;
  ::EnumChildWindows(
      parent,
      [](HWND child, LPARAM parameter) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

struct MessageBoxView {
  std::string caption;
  std::string text;
  bool hasIcon = false;
  HWND owner = nullptr;
  std::vector<std::string> buttons;
};

inline MessageBoxView ReadMessageBox(HWND box) {
  MessageBoxView view;
  view.caption = WindowText(box);
  // The owner is null when the box was created without one.
  view.owner = ::GetWindow(box, GW_OWNER);
  for (HWND child : Children(box)) {
    const std::string kind = ClassOf(child);
    if (kind == "Button") {
      view.buttons.push_back(WindowText(child));
    } else if (kind == "Static") {
      const LONG_PTR style = ::GetWindowLongPtrA(child, GWL_STYLE);
      // SS_TYPEMASK separates icon statics from text statics; an icon only counts when the static
      // actually holds one.
      if ((style & SS_TYPEMASK) == SS_ICON) {
        view.hasIcon = view.hasIcon || ::SendMessageA(child, STM_GETICON, 0, 0) != 0;
      } else if (!WindowText(child).empty()) {
        // When several text statics are non-empty, the last one visited is kept.
        view.text = WindowText(child);
      }
    }
  }
  return view;
}

inline void PressFirstButton(HWND box) {
  for (HWND child : Children(box)) {
    if (ClassOf(child) == "Button") {
      ::PostMessageA(child, BM_CLICK, 0, 0);
      return;
    }
  }
}

// The whole screen as 0xRRGGBB pixels, top row first.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  // Rows are stored one after another. With width 1920, pixel (5,2) is at index 2*1920+5 = 3845.
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline Screenshot CaptureScreen() {
  Screenshot shot;
  shot.width = ::GetSystemMetrics(SM_CXSCREEN);
  shot.height = ::GetSystemMetrics(SM_CYSCREEN);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = shot.width;
  // A negative height makes the DIB top-down, so row 0 is the top of the screen.
  info.bmiHeader.biHeight = -shot.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, shot.width, shot.height, screen, 0, 0, SRCCOPY);
  ::GdiFlush();
  const auto* p = static_cast<const std::uint32_t*>(bits);
  shot.pixels.assign(p, p + static_cast<std::size_t>(shot.width) * shot.height);
  // BI_RGB stores each pixel as the bytes B,G,R,X, so a little-endian 32-bit read gives
  // 0xXXRRGGBB. Clearing the top byte leaves 0xRRGGBB.
  for (auto& pixel : shot.pixels) pixel &= 0xFFFFFF;
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return shot;
}

// Writes the screenshot as a 32-bit BMP (for a person to look at).
inline void SaveScreenshot(const Screenshot& shot, const std::string& path) {
  std::string out = "BM";
  auto put16 = [&out](std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  auto put32 = [&out](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  const std::uint32_t size = static_cast<std::uint32_t>(shot.pixels.size() * 4);
  // File size is the 14-byte file header plus the 40-byte info header plus the pixels. For
  // 1920x1080 that is 54 + 8294400 = 8294454.
  put32(14 + 40 + size);
  put32(0);
  put32(14 + 40);
  put32(40);
  put32(static_cast<std::uint32_t>(shot.width));
  // A negative height here too keeps rows top-down, matching the captured order.
  put32(static_cast<std::uint32_t>(-shot.height));
  put16(1);
  put16(32);
  put32(0);
  put32(size);
  // 2835 pixels per metre, about 72 dpi, horizontally and vertically.
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  // The pixels are written unchanged; each 0x00RRGGBB value is stored as bytes B,G,R,0, as a
  // 32-bit BMP expects.
  out.append(reinterpret_cast<const char*>(shot.pixels.data()), size);
  e2e::WriteFileBytes(path, out);
}

}  // namespace vantrel::launcher::testing
