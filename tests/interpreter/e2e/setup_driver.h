#pragma once
// Driving an interactive setup.exe from a test: start it without waiting, find the dialog boxes
// it shows (window class "#32770"), read them and press their buttons.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vantrel/platform/unique_resource.h"

namespace vantrel::e2e {

class RunningProgram {
 public:
  RunningProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);
  ~RunningProgram();  // ends the program when it is still running
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  DWORD ProcessId() const noexcept { return processId_; }
  // The exit code, or nullopt when the program is still running after the time.
  std::optional<DWORD> Wait(std::chrono::milliseconds time);

 private:
  platform::UniqueHandle process_;
  DWORD processId_ = 0;
};

struct DialogBox {
  HWND window = nullptr;
  std::string caption;
  std::vector<std::string> texts;         // of its static controls, in child order
  std::vector<std::string> childClasses;  // of all its children
  bool Has(const std::string& childClass) const;
  // The longest static text: a message box's message.
  std::string Message() const;
};

// Waits for a visible dialog box of the process; nullopt when none shows within the time.
std::optional<DialogBox> WaitForDialog(DWORD processId, std::chrono::milliseconds time);
// Presses the button with the given command id (IDOK, IDCANCEL, ...).
void PressButton(const DialogBox& box, int id);

}  // namespace vantrel::e2e
