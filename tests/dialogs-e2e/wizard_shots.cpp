// Runs a setup built on the standard wizard interactively, takes a picture of every page and clicks
// through to the end (scripts/wizard-shots.sh runs it under Xvfb and turns the pictures into PNGs).
//
//   wizard_shots.exe SETUP_EXE OUT_FOLDER TITLE LANGUAGE [setup.exe arguments...]
//
// LANGUAGE is the language to choose in the setup's language window; the driver knows the texts of
// the demo's pages in French. Writes OUT_FOLDER\NN-page.bmp for the language window and
// every page seen (the window with its frame), and of the message box the script shows over the
// progress page (answered Yes), and ends with the setup's exit code, or 99 when a window did not
// appear.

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
using vantrel::launcher::testing::WaitForProcessWindow;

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
  const char* caption;  // after the language's caption prefix
  const char* file;     // picture name
  const char* forward;  // the button that leaves the page, nullptr for a page the script hides
  bool optional;        // shown only while work runs: may be gone before it is seen
  bool answerBox;       // the script shows a message box over the page: answer it Yes
};

// What the driver reads and presses, in one language: texts in the 8-bit code page of the pages.
struct Wording {
  const char* language;       // the language window's item
  const char* captionPrefix;  // "TITLE" stands for the title argument
  const char* accept;         // the license page's check box
  std::vector<Page> pages;
};

const Wording kFrench{"French",
                      "Installation de TITLE - ",
                      "J'&accepte les termes du contrat de licence",
                      {
                          {"Bienvenue", "01-welcome", "&Suivant >", false, false},
                          {"Contrat de licence", "02-license", "&Suivant >", false, false},
                          {"Dossier de destination", "03-folder", "&Suivant >", false, false},
                          {"Choix des fonctionnalit\xE9s", "04-features", "&Suivant >", false, false},
                          {"Pr\xEAt \xE0 installer", "05-ready", "&Installer", false, false},
                          {"Installation en cours", "06-progress", nullptr, false, true},
                          {"Termin\xE9", "08-finish", "&Terminer", false, false},
                      }};

std::string ReplaceTitle(std::string text, const std::string& title) {
  const std::size_t at = text.find("TITLE");
  if (at != std::string::npos) text.replace(at, 5, title);
  return text;
}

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

// Chooses the language in the setup's language window and takes its picture; false when the
// window or the language did not appear.
bool ChooseLanguage(DWORD pid, const std::string& language, const std::string& file) {
  HWND window = WaitForProcessWindow(pid, "TSetLanguage", std::chrono::seconds(60));
  if (window == nullptr) {
    std::fprintf(stderr, "the language window did not appear\n");
    return false;
  }
  HWND combo = nullptr;
  for (HWND child : ChildWindows(window)) {
    if (ClassNameOf(child) == "ComboBox") combo = child;
  }
  const LRESULT item = combo == nullptr ? CB_ERR
                                        : ::SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                         reinterpret_cast<LPARAM>(language.c_str()));
  if (item == CB_ERR) {
    std::fprintf(stderr, "the language window does not offer %s\n", language.c_str());
    return false;
  }
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  WaitUntil([&] { return Drawn(window); }, std::chrono::seconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (SaveWindowPicture(window, file)) std::printf("%s\n", file.c_str());
  HWND ok = ::GetDlgItem(window, IDOK);
  if (ok == nullptr) {
    std::fprintf(stderr, "no OK button in the language window\n");
    return false;
  }
  Press(ok);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: wizard_shots SETUP_EXE OUT_FOLDER TITLE LANGUAGE [setup arguments...]\n");
    return 2;
  }
  const std::string folder = argv[2];
  const std::string title = argv[3];
  if (std::string(argv[4]) != kFrench.language) {
    std::fprintf(stderr, "the driver knows the pages in %s only\n", kFrench.language);
    return 2;
  }
  const Wording& wording = kFrench;
  const std::string prefix = ReplaceTitle(wording.captionPrefix, title);
  std::vector<std::string> arguments(argv + 5, argv + argc);
  RunningProgram program(argv[1], arguments);
  const DWORD pid = program.ProcessId();

  if (!ChooseLanguage(pid, wording.language, folder + "\\00-language.bmp")) return 99;
  for (const Page& p : wording.pages) {
    HWND page = WaitForPage(pid, prefix + p.caption, std::chrono::seconds(p.optional ? 5 : 60));
    if (page == nullptr) {
      if (p.optional) continue;
      std::fprintf(stderr, "page '%s' did not appear\n", p.caption);
      return 99;
    }
    if (std::string(p.file) == "02-license") {
      // Read to the end and accept, so that the picture shows the page ready to go on.
      for (HWND child : ChildWindows(page)) {
        if ((::GetWindowLongA(child, GWL_STYLE) & ES_MULTILINE) != 0 &&
            ClassNameOf(child).find("Edit") != std::string::npos) {
          ScrollToEnd(child);
        }
      }
      if (HWND accept = ControlWithText(page, wording.accept)) {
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
    if (p.answerBox) {
      // The page's picture above shows the box over it; the box gets one of its own.
      HWND box = WaitForMessageBox(pid);
      if (box == nullptr) {
        std::fprintf(stderr, "no message box over page '%s'\n", p.caption);
        return 99;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      SaveWindowPicture(page, file);
      const std::string boxFile = folder + "\\07-message-box.bmp";
      if (SaveWindowPicture(box, boxFile)) std::printf("%s\n", boxFile.c_str());
      // Found by its id: the system draws the box's buttons in its own language.
      HWND yes = ::GetDlgItem(box, IDYES);
      if (yes == nullptr) {
        std::fprintf(stderr, "no Yes in the message box\n");
        return 99;
      }
      Press(yes);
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
