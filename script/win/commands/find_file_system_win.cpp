/*
 * Carries out the file-search seam with 8-bit Win32 calls. ListFolder appends the mask to the
 * folder as given, so the folder must already end in a separator, and reports each entry except .
 * and .. with its directory and reparse-point flags; the other methods resolve full paths, reset
 * attributes and remove entries, giving false or nullopt when the call fails.
 */
#include "vantrel/script/win/find_file_system_win.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <memory>

#include "vantrel/platform/unique_resource.h"
#include "vantrel/script/commands/find_commands.h"

namespace vantrel::script {

namespace {

// Systems before Windows 7 reject the basic information level (no short names) and large fetches
// with ERROR_INVALID_PARAMETER; once seen, the standard level is used from then on.
std::atomic<bool> gBasicLevelRejected{false};

HANDLE FindFirst(const std::string& pattern, WIN32_FIND_DATAA& data) {
  // The flag guards no other data, so relaxed order is enough; a race only costs one more rejected
  // call.
  if (!gBasicLevelRejected.load(std::memory_order_relaxed)) {
    const HANDLE find = ::FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH);
    // Any other failure, such as no matching file, is returned as it is; only
    // ERROR_INVALID_PARAMETER leads to the retry.
    if (find != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_INVALID_PARAMETER) return find;
    gBasicLevelRejected.store(true, std::memory_order_relaxed);
  }
  return ::FindFirstFileExA(pattern.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0);
}

bool IsDotEntry(const char* name) noexcept {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

void WindowsFileSearchSystem::ListFolder(const std::string& folder, std::string_view mask, FolderVisitor& visitor) {
  if (mask.empty()) return;
  std::string pattern;
  pattern.reserve(folder.size() + mask.size());
  pattern.append(folder).append(mask);
  WIN32_FIND_DATAA data;
  const platform::UniqueFindHandle find(FindFirst(pattern, data));
  if (!find) return;
  do {
    if (IsDotEntry(data.cFileName)) continue;
    // strnlen bounds the name by the buffer size.
    visitor.Entry(std::string_view(data.cFileName, ::strnlen(data.cFileName, MAX_PATH)),
                  (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                  (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
  } while (::FindNextFileA(find.get(), &data));
}

std::optional<std::string> WindowsFileSearchSystem::FullPath(const std::string& path) {
  std::string full(MAX_PATH, '\0');
  for (;;) {
    // On success the call returns the length without the terminator, and when the buffer is too
    // small it returns the size needed with it; example: a 300-character result first returns 301
    // for the 260-byte buffer, then 300 after the resize.
    const DWORD length = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return std::nullopt;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

bool WindowsFileSearchSystem::MakeNormal(const std::string& path) {
  // FILE_ATTRIBUTE_NORMAL clears read-only, hidden and system attributes, which can block
  // deletion.
  return ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL) != FALSE;
}

bool WindowsFileSearchSystem::RemoveFile(const std::string& path) { return ::DeleteFileA(path.c_str()) != FALSE; }

bool WindowsFileSearchSystem::RemoveEmptyFolder(const std::string& path) {
  return ::RemoveDirectoryA(path.c_str()) != FALSE;
}

void RegisterWindowsFileSearchCommands(CommandTable& table) {
  RegisterFileSearchCommands(table, std::make_shared<WindowsFileSearchSystem>());
}

}  // namespace vantrel::script
