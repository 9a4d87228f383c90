// Runs a setup built on the standard wizard interactively, takes a picture of every page and clicks
// through to the end (scripts/wizard-shots.sh runs it under Xvfb and turns the pictures into PNGs).
//
//   wizard_shots.exe SETUP_EXE OUT_FOLDER TITLE [setup.exe arguments...]
//
// Writes OUT_FOLDER\NN-page.bmp for every page seen (the window with its frame), and of the message
// box the script shows over the progress page (answered Yes), and ends with the setup's exit code,
// or 99 when a page or the box did not appear.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "../launcher/window_driver.h"
#include "page_driver.h"

namespace {

using namespace vantrel::dialogs_e2e;
using vantrel::launcher::testing::RunningProgram;

// The window's rectangle of the screen as a 24-bit BMP.
bool SaveWindowPicture(HWND window, const std::string& file) {
  RECT r{};
  if (!::GetWindowRect(window, &r)) return false;
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  ::GdiFlush();
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  const DWORD size = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof header + sizeof info.bmiHeader;
  header.bfSize = header.bfOffBits + size;
  info.bmiHeader.biSizeImage = size;
  bool ok = false;
  if (FILE* out = std::fopen(file.c_str(), "wb")) {
    ok = std::fwrite(&header, sizeof header, 1, out) == 1 &&
         std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 && std::fwrite(bits, size, 1, out) == 1;
    ok = std::fclose(out) == 0 && ok;
  }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return ok;
}

struct Page {
  const char* caption;  // after "TITLE Setup - "
  const char* file;     // picture name
  const char* forward;  // the button that leaves the page, nullptr for a page the script hides
  bool optional;        // shown only while work runs: may be gone before it is seen
  const char* answer;   // a message box the script shows over the page: the button that answers it
};

// The process's message box once it is drawn, or nullptr.
HWND WaitForMessageBox(DWORD pid) {
  HWND box = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : VisibleWindows(pid)) {
          if (ClassNameOf(window) == "#32770") box = window;
        }
        return box != nullptr && Drawn(box);
      },
      std::chrono::seconds(30));
  return box;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: wizard_shots SETUP_EXE OUT_FOLDER TITLE [setup arguments...]\n");
    return 2;
  }
  const std::string folder = argv[2];
  const std::string prefix = std::string(argv[3]) + " Setup - ";
  std::vector<std::string> arguments(argv + 4, argv + argc);
  RunningProgram program(argv[1], arguments);
  const DWORD pid = program.ProcessId();

  const Page pages[] = {
      {"Welcome", "01-welcome", "&Next >", false, nullptr},
      {"License Agreement", "02-license", "&Next >", false, nullptr},
      {"Destination Folder", "03-folder", "&Next >", false, nullptr},
      {"Ready to Install", "04-ready", "&Install", false, nullptr},
      {"Installing", "05-progress", nullptr, false, "&Yes"},
      {"Completed", "07-finish", "&Finish", false, nullptr},
  };
  for (const Page& p : pages) {
    HWND page = WaitForPage(pid, prefix + p.caption, std::chrono::seconds(p.optional ? 5 : 60));
    if (page == nullptr) {
      if (p.optional) continue;
      std::fprintf(stderr, "page '%s' did not appear\n", p.caption);
      return 99;
    }
    if (std::string(p.caption) == "License Agreement") {
      // Read to the end and accept, so that the picture shows the page ready to go on.
      for (HWND child : ChildWindows(page)) {
        if ((::GetWindowLongA(child, GWL_STYLE) & ES_MULTILINE) != 0 &&
            ClassNameOf(child).find("Edit") != std::string::npos) {
          ScrollToEnd(child);
        }
      }
      if (HWND accept = ControlWithText(page, "I &accept the terms of the license agreement")) {
        WaitUntil([&] { return ::IsWindowEnabled(accept) != FALSE; }, std::chrono::seconds(5));
        if (!IsChecked(accept)) ::SendMessageA(accept, BM_CLICK, 0, 0);
      }
    }
    // The picture once the page is drawn (and the focus and check marks with it); a page the script
    // hid meanwhile is left out rather than shown with the next one's pixels.
    WaitUntil([&] { return Drawn(page); }, std::chrono::seconds(5));
    if (!p.optional) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string file = folder + "\\" + p.file + ".bmp";
    if (!SaveWindowPicture(page, file)) std::fprintf(stderr, "cannot save %s\n", file.c_str());
    if (!::IsWindowVisible(page) || PageWindows(pid, prefix + p.caption).empty()) {
      ::DeleteFileA(file.c_str());
    } else {
      std::printf("%s\n", file.c_str());
    }
    if (p.answer != nullptr) {
      // The page's picture above shows the box over it; the box gets one of its own.
      HWND box = WaitForMessageBox(pid);
      if (box == nullptr) {
        std::fprintf(stderr, "no message box over page '%s'\n", p.caption);
        return 99;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      SaveWindowPicture(page, file);
      const std::string boxFile = folder + "\\06-message-box.bmp";
      if (SaveWindowPicture(box, boxFile)) std::printf("%s\n", boxFile.c_str());
      HWND button = ControlWithText(box, p.answer);
      if (button == nullptr) {
        std::fprintf(stderr, "no '%s' in the message box\n", p.answer);
        return 99;
      }
      Press(button);
    }
    if (p.forward != nullptr) {
      HWND button = ControlWithText(page, p.forward);
      if (button == nullptr ||
          !WaitUntil([&] { return ::IsWindowEnabled(button) != FALSE; }, std::chrono::seconds(10))) {
        std::fprintf(stderr, "no enabled '%s' on page '%s'\n", p.forward, p.caption);
        return 99;
      }
      Press(button);
    }
  }
  const auto code = program.Wait(std::chrono::seconds(120));
  if (!code) {
    std::fprintf(stderr, "the setup did not end\n");
    return 99;
  }
  return static_cast<int>(*code);
}
