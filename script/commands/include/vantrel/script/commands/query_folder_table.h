#pragma once
// "Get Folder Location": what each folder number (0 to 29) names, for the user and for all users.
// Most are shell special folders (CSIDL numbers); the rest are found another way, listed in
// FolderSource.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::script {

enum class FolderSource {
  ShellFolder,       // the shell special folder with the CSIDL number
  BootFolder,        // "BootDir" of the Windows set-up key
  RemovableDrive,    // the first removable-media drive
  ProgramFiles,      // program files (user, CSIDL 38) / common program files (all users, CSIDL 43),
                     // by bitness mode
  SystemFolder,      // the system folder, by bitness mode
  WindowsFolder,
  QuickLaunch,       // the user's AppData shell folder + "Microsoft\Internet Explorer\Quick Launch\"
  WebServerRoot,     // the web server's root folder
  None,              // always empty
};

struct FolderLocation {
  FolderSource source = FolderSource::None;
  int csidl = -1;  // ShellFolder and ProgramFiles
};

inline constexpr int kLastFolderNumber = 29;

// The folder a number names; numbers outside 0 to 29 name none.
FolderLocation FolderForNumber(std::int64_t number, bool allUsers) noexcept;

// Every folder result ends with a backslash; the empty text stays empty.
std::string WithTrailingBackslash(std::string_view folder);

}  // namespace vantrel::script
