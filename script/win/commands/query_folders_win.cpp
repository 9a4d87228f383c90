// The folders of "Get Folder Location".

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "query_win_parts.h"
#include "vantrel/script/commands/query_folder_table.h"

namespace vantrel::script::query_win {

namespace {

std::string ShellFolder(int csidl) {
  char path[MAX_PATH] = {};
  // S_FALSE: the folder is known but does not exist on this machine.
  if (::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return {};
  return path;
}

std::string RemovableDrive() {
  const DWORD drives = ::GetLogicalDrives();
  // Bit i of the mask is drive letter 'A' + i, and the first removable drive wins; with bits 0 and
  // 2 set and A: removable, "A:\" is returned.
  for (int i = 0; i < 26; ++i) {
    if ((drives & (DWORD{1} << i)) == 0) continue;
    const std::string root = std::string(1, static_cast<char>('A' + i)) + ":\\";
    if (::GetDriveTypeA(root.c_str()) == DRIVE_REMOVABLE) return root;
  }
  return {};
}

std::string WindowsFolder() {
  char path[MAX_PATH] = {};
  const UINT length = ::GetWindowsDirectoryA(path, MAX_PATH);
  // A length of MAX_PATH or more is the size the path would need, so a path that does not fit
  // gives empty, just as a failure does.
  return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

std::string QuickLaunch() {
  // AppData is read from the current user's Shell Folders key through the native view; the Quick
  // Launch subfolder is appended without checking that it exists.
  const auto appData = ReadMachineString(
      HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "AppData");
  if (!appData || appData->empty()) return {};
  return WithTrailingBackslash(*appData) + "Microsoft\\Internet Explorer\\Quick Launch\\";
}

std::string ExpandEnvironment(const std::string& text) {
  // The first call returns the size needed, including the terminator; 0 means failure, and the
  // text is then kept unexpanded.
  const DWORD size = ::ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
  if (size == 0) return text;
  std::string expanded(size, '\0');
  const DWORD written = ::ExpandEnvironmentStringsA(text.c_str(), expanded.data(), size);
  if (written == 0 || written > size) return text;
  // The count written includes the terminator, so 20 written leaves 19 characters.
  expanded.resize(written - 1);
  return expanded;
}

// The web server of later generations names its root folder; earlier ones list virtual roots as
// "path,user,permissions" texts, "/" being the root.
std::string WebServerRoot() {
  if (const auto root = ReadMachineString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\InetStp", "PathWWWRoot")) {
    return ExpandEnvironment(*root);
  }
  const auto virtualRoot = ReadMachineString(
      HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots", "/");
  if (!virtualRoot) return {};
  // Only the path before the first comma is kept, so "C:\web,,1" gives "C:\web"; a text with no
  // comma is returned whole.
  return virtualRoot->substr(0, virtualRoot->find(','));
}

}  // namespace

std::string FolderPathOf(const FolderLocation& folder, platform::Bitness bitness) {
  switch (folder.source) {
    case FolderSource::ShellFolder:
      return ShellFolder(folder.csidl);
    case FolderSource::BootFolder:
      // The boot folder comes from the native registry view; when it is missing the path is empty.
      return ReadMachineString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup", "BootDir")
          .value_or(std::string());
    case FolderSource::RemovableDrive:
      return RemovableDrive();
    case FolderSource::ProgramFiles:
      // Both program files folders share this source, and the folder's csidl decides between the
      // common one and the plain one.
      return folder.csidl == CSIDL_PROGRAM_FILES_COMMON ? platform::CommonProgramFilesFolder(bitness)
                                                        : platform::ProgramFilesFolder(bitness);
    case FolderSource::SystemFolder:
      return platform::SystemFolder(bitness);
    case FolderSource::WindowsFolder:
      return WindowsFolder();
    case FolderSource::QuickLaunch:
      return QuickLaunch();
    case FolderSource::WebServerRoot:
      return WebServerRoot();
    // None, and any source not listed, gives an empty path.
    case FolderSource::None:
      break;
  }
  return {};
}

}  // namespace vantrel::script::query_win
