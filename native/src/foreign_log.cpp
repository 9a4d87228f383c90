// Removal of an earlier revision's undo log after the uninstall that used it. The paths come from
// script variables, so every deletion is checked first: a full path strictly inside the cache
// root, no root, and no link anywhere on the way (a junction inside the cache would otherwise
// lead the recursive delete anywhere on the machine). A whole folder goes only when it is a
// revision folder of the cache root that still holds the log, so that a cache root at a drive
// root cannot turn a mistaken variable into the removal of a system folder.

#include <algorithm>
#include <map>
#include <set>

#include "undo_log_paths.h"
#include "vantrel/native/undo_log.h"
#include "vantrel/script/ascii.h"

namespace vantrel::native {

namespace {

using LogLine = std::function<void(std::string_view line)>;

void Refuse(const LogLine& log, std::string_view reason, std::string_view path) {
  // System error texts end with a line break.
  while (!reason.empty() && static_cast<unsigned char>(reason.back()) <= ' ') reason.remove_suffix(1);
  if (log) log("        < foreign log kept, " + std::string(reason) + ": " + std::string(path) + " >");
}

void Removed(const LogLine& log, std::string_view path) {
  if (log) log("        < " + std::string(path) + " >");
}

bool IsLink(const FileInfo& info) noexcept { return (info.attributes & attribute::kReparsePoint) != 0; }

// Every folder from below the cache root down to folder exists and none is a link.
bool PathIsSafe(Machine& machine, std::string_view folder, std::string_view cacheRoot, const LogLine& log) {
  std::optional<std::string_view> current = folder;
  while (current && undo_paths::IsBelow(*current, cacheRoot)) {
    const auto info = machine.GetFileInfo(*current);
    if (!info || !info->directory) {
      Refuse(log, "not a folder", *current);
      return false;
    }
    if (IsLink(*info)) {
      Refuse(log, "link", *current);
      return false;
    }
    current = undo_paths::Parent(*current);
  }
  return true;
}

bool DeleteOneFile(Machine& machine, const std::string& path, const LogLine& log) {
  const auto info = machine.GetFileInfo(path);
  if (!info) return true;
  if (info->directory || IsLink(*info)) {
    Refuse(log, info->directory ? "a folder" : "link", path);
    return false;
  }
  (void)machine.SetAttributes(path, attribute::kNormal);
  if (const ErrorCode code = machine.DeleteFile(path); code != kOk) {
    Refuse(log, machine.ErrorText(code), path);
    return false;
  }
  Removed(log, path);
  return true;
}

bool DeleteFolderTree(Machine& machine, std::string_view folder, const LogLine& log) {
  const std::string root = std::string(folder) + "\\";
  bool complete = true;
  // Sub-folders found safe to enter, lower-cased relative ("a\\b\\") to as listed; and those that
  // are, or lie under, a link or something else than a folder.
  std::map<std::string, std::string> subFolders;
  std::set<std::string> unsafe;
  auto isSafe = [&](std::string_view relative) {
    for (std::size_t end = relative.find('\\'); end != std::string_view::npos; end = relative.find('\\', end + 1)) {
      const std::string level(relative.substr(0, end + 1));
      const std::string key = script::AsciiToLower(level);
      if (unsafe.count(key) != 0) return false;
      if (subFolders.count(key) != 0) continue;
      const std::string path = root + level.substr(0, level.size() - 1);
      const auto info = machine.GetFileInfo(path);
      if (!info || !info->directory || IsLink(*info)) {
        Refuse(log, info && info->directory ? "link" : "not a folder", path);
        unsafe.insert(key);
        return false;
      }
      subFolders.emplace(key, level);
    }
    return true;
  };

  for (const auto& found : machine.ListFiles(folder, "*", true)) {
    if (!isSafe(found.relative)) {
      complete = false;
      continue;
    }
    complete = DeleteOneFile(machine, found.path, log) && complete;
  }
  // Deepest first: a folder has more levels than its parent.
  std::vector<std::string> ordered;
  for (const auto& entry : subFolders) ordered.push_back(entry.second);
  std::sort(ordered.begin(), ordered.end(), [](const std::string& a, const std::string& b) {
    return std::count(a.begin(), a.end(), '\\') > std::count(b.begin(), b.end(), '\\');
  });
  ordered.push_back("");
  for (const auto& relative : ordered) {
    const std::string path = relative.empty() ? std::string(folder) : root + relative.substr(0, relative.size() - 1);
    if (const ErrorCode code = machine.RemoveFolder(path); code != kOk) {
      Refuse(log, machine.ErrorText(code), path);
      complete = false;
      continue;
    }
    Removed(log, path);
  }
  return complete;
}

}  // namespace

bool CleanUpForeignLog(Machine& machine, std::string_view nativeLogging, std::string_view nativeOldLog,
                       std::string_view cacheRoot, const LogLine& log) {
  if (nativeLogging.empty() || NativeLoggingOff(nativeLogging)) return true;
  const std::string_view folder = undo_paths::WithoutTrailingBackslashes(undo_paths::FolderPart(nativeLogging));
  const bool wholeFolder =
      script::IEquals(folder, undo_paths::WithoutTrailingBackslashes(undo_paths::FolderPart(nativeOldLog)));

  if (!undo_paths::IsPlainFullPath(cacheRoot)) {
    Refuse(log, "no cache root", nativeLogging);
    return false;
  }
  if (!undo_paths::IsPlainFullPath(nativeLogging)) {
    Refuse(log, "not a plain full path", nativeLogging);
    return false;
  }
  if (!undo_paths::IsBelow(nativeLogging, cacheRoot)) {
    Refuse(log, "outside the cache root " + std::string(cacheRoot), nativeLogging);
    return false;
  }
  if (wholeFolder) {
    // A revision's cache folder is a folder of the cache root itself.
    const auto parent = undo_paths::Parent(folder);
    if (undo_paths::IsRoot(folder) || !undo_paths::IsBelow(folder, cacheRoot) || !parent ||
        !script::IEquals(*parent, undo_paths::WithoutTrailingBackslashes(cacheRoot))) {
      Refuse(log, "not a revision folder of the cache root " + std::string(cacheRoot), folder);
      return false;
    }
  }
  if (!machine.GetFileInfo(folder)) return true;  // already gone
  if (!PathIsSafe(machine, folder, cacheRoot, log)) return false;
  if (wholeFolder && !CompleteLogExists(machine, nativeLogging, false)) {
    // The uninstall just read this log: a folder without it is not the folder it used.
    Refuse(log, "the folder does not hold the log", folder);
    return false;
  }

  if (!wholeFolder) {
    bool complete = true;
    for (const auto& name : LogFileNames(nativeLogging)) complete = DeleteOneFile(machine, name, log) && complete;
    return complete;
  }
  return DeleteFolderTree(machine, folder, log);
}

}  // namespace vantrel::native
