#pragma once
// Small pieces the extended control classes share: property text conversion, CR LF lists, window
// texts, and an owner for a window subclass.

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control_text.h"
#include "vantrel/dialogs/dialog_text.h"
#include "vantrel/dialogs/form_object.h"
#include "vantrel/dialogs/property_values.h"

namespace vantrel::dialogs::win {

// Lines of a string-list text: split at CR LF (a lone CR or LF also ends a line); a final line
// break does not add an empty line.
std::vector<std::string> SplitLines(std::string_view text);

std::string WindowText(HWND window);

// The binary value of a definition property (a picture, tree nodes); nullptr when absent or not
// binary.
const std::vector<std::uint8_t>* BinaryProperty(const FormObject& object, std::string_view name);

// The window procedure hook of one control: installed on Attach, removed on Detach, on the
// window's destruction or when the owner goes. The previous procedure always runs first.
class WindowSubclass {
 public:
  WindowSubclass() = default;
  WindowSubclass(const WindowSubclass&) = delete;
  WindowSubclass& operator=(const WindowSubclass&) = delete;
  ~WindowSubclass() { Detach(); }

  bool Attach(HWND window, SUBCLASSPROC procedure, DWORD_PTR data);
  void Detach();
  bool Attached() const noexcept { return window_ != nullptr; }
  // Called from the procedure on WM_NCDESTROY: the system removes nothing itself.
  void Forget() noexcept;

 private:
  HWND window_ = nullptr;
  SUBCLASSPROC procedure_ = nullptr;
};

// Folders and files of one folder, sorted ignoring case; "." and ".." left out.
struct FolderEntries {
  std::vector<std::string> folders;
  std::vector<std::string> files;
};
FolderEntries ListFolder(const std::string& folder, std::string_view masks = "*.*");
bool FolderExists(const std::string& path);
bool FileExists(const std::string& path);
std::string WithBackslash(std::string path);
std::string WithoutBackslash(std::string path);
// Parent folder with its trailing backslash ("C:\a\b" -> "C:\a\"); empty for a root.
std::string ParentFolder(const std::string& path);
// Drive letters of the drives present, lower case.
std::vector<char> DriveLetters();
std::string CurrentFolder();

}  // namespace vantrel::dialogs::win
