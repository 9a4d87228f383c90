#include "vantrel/script/commands/query_folder_table.h"

#include <array>

namespace vantrel::script {

namespace {

struct Row {
  FolderSource source;
  int user;
  int allUsers;
};

constexpr Row Shell(int user, int allUsers) { return {FolderSource::ShellFolder, user, allUsers}; }
constexpr Row Shell(int both) { return {FolderSource::ShellFolder, both, both}; }
constexpr Row Other(FolderSource source) { return {source, -1, -1}; }

// Indexed by folder number; the numbers are the shell's CSIDL values.
constexpr std::array<Row, kLastFolderNumber + 1> kFolders = {
    Shell(32),                                  // 0 internet cache
    Shell(33),                                  // 1 cookies
    Shell(5, 46),                               // 2 documents
    Shell(6, 31),                               // 3 favourites
    Shell(13, 53),                              // 4 music
    Shell(39, 54),                              // 5 pictures
    Shell(14, 55),                              // 6 video
    Shell(19),                                  // 7 network shortcuts
    Shell(27),                                  // 8 printer shortcuts
    Other(FolderSource::BootFolder),            // 9
    Other(FolderSource::RemovableDrive),        // 10
    Shell(48, 47),                              // 11 administrative tools
    Shell(11, 22),                              // 12 start menu
    Shell(7, 24),                               // 13 startup
    Shell(2, 23),                               // 14 programs
    Shell(26, 35),                              // 15 application data
    Shell(59),                                  // 16 CD burning area
    Shell(0, 25),                               // 17 desktop
    Shell(20),                                  // 18 fonts
    Shell(40, 62),                              // 19 profile / profiles
    {FolderSource::ProgramFiles, 38, 43},       // 20 program files / common program files
    Shell(8),                                   // 21 recent
    Shell(9),                                   // 22 send-to
    Other(FolderSource::SystemFolder),          // 23
    Shell(21),                                  // 24 templates
    Other(FolderSource::WindowsFolder),         // 25
    Other(FolderSource::QuickLaunch),           // 26
    Other(FolderSource::WebServerRoot),         // 27
    Shell(28),                                  // 28 local application data
    Other(FolderSource::None),                  // 29
};

}  // namespace

FolderLocation FolderForNumber(std::int64_t number, bool allUsers) noexcept {
  if (number < 0 || number > kLastFolderNumber) return {};
  const Row& row = kFolders[static_cast<std::size_t>(number)];
  return {row.source, allUsers ? row.allUsers : row.user};
}

std::string WithTrailingBackslash(std::string_view folder) {
  std::string text(folder);
  if (!text.empty() && text.back() != '\\') text += '\\';
  return text;
}

}  // namespace vantrel::script
