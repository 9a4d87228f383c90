// "Delete Files" and "Copy/Move Local Files": files already on the machine.

#include <cstdint>
#include <optional>
#include <string>

#include "file_placement.h"
#include "record_values.h"
#include "vantrel/native/apply_operations.h"
#include "vantrel/script/ascii.h"

namespace vantrel::native {

namespace {

constexpr std::uint64_t kDeleteFilesWeight = 102400;
constexpr std::uint64_t kCopyMoveWeight = 1048576;

bool IsSeparator(char c) noexcept { return c == '\\' || c == '/'; }

// Length of the root of a fully qualified folder ("C:\", "\\server\share\"), or nullopt.
std::optional<std::size_t> RootLength(std::string_view path) noexcept {
  const bool letter = !path.empty() && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (path.size() >= 3 && letter && path[1] == ':' && IsSeparator(path[2])) return 3;
  if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return std::nullopt;
  std::size_t end = 2;
  for (int component = 0; component < 2; ++component) {
    const std::size_t start = end;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end == start) return std::nullopt;
    if (end < path.size()) ++end;
  }
  return end;
}

// Why "Delete Files" must leave folder + mask alone: it deletes without an undo record, so an
// empty folder (the current folder), a relative one, or one that is or leads back to a drive or
// share root would delete files nobody meant. nullopt when it may go ahead.
std::optional<std::string> DeleteFilesRefusal(std::string_view folder, std::string_view mask) {
  if (folder.empty()) return "the folder is empty";
  const auto root = RootLength(folder);
  if (!root) return "the folder is not a full path";
  bool below = false;
  for (std::size_t start = *root; start < folder.size();) {
    std::size_t end = start;
    while (end < folder.size() && !IsSeparator(folder[end])) ++end;
    const std::string_view component = folder.substr(start, end - start);
    if (component == "." || component == "..") return "the folder holds \".\" or \"..\"";
    if (!component.empty()) below = true;
    start = end + 1;
  }
  if (!below) return "the folder is a drive or share root";
  if (mask.empty()) return "the file mask is empty";
  if (mask.find_first_of("\\/:") != std::string_view::npos) return "the file mask holds a path";
  return std::nullopt;
}

}  // namespace

bool ApplyDeleteFiles(ApplyContext& context) {
  const std::string folder = ValueAt(context.values, 0);
  const std::string mask = ValueAt(context.values, 1);
  const std::string pattern = WithBackslash(folder) + mask;
  if (!context.ReportProgress(pattern, kDeleteFilesWeight)) return false;
  if (const auto refusal = DeleteFilesRefusal(folder, mask)) {
    context.Log("        Delete Files refused \"" + pattern + "\": " + *refusal);
    return true;
  }
  Machine& machine = context.machine;
  const std::vector<FoundFile> files = machine.ListFiles(folder, mask, false);
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    (void)machine.SetAttributes(it->path, attribute::kNormal);
    (void)machine.DeleteFile(it->path);
  }
  context.Log("        < " + pattern + " >");
  return true;
}

bool ApplyCopyMoveLocalFiles(ApplyContext& context) {
  Machine& machine = context.machine;
  const std::string sourceFolder = WithBackslash(ValueAt(context.values, 0));
  const std::string mask = ValueAt(context.values, 1);
  const std::string destinationFolder = WithBackslash(ValueAt(context.values, 2));
  const bool copy = FlagAt(context.values, 3);
  const bool recurse = FlagAt(context.values, 4);
  std::string newName = ValueAt(context.values, 5);
  // A new name only makes sense for a single file.
  if (ContainsWildcard(mask) || ContainsWildcard(newName)) newName.clear();
  const std::string summary = sourceFolder + mask + " -> " + destinationFolder;

  if (!context.deferredRun && !context.ReportProgress(summary, kCopyMoveWeight)) return false;
  for (const FoundFile& file : machine.ListFiles(sourceFolder, mask, recurse)) {
    const std::string folder = destinationFolder + file.relative;
    if (!FolderExists(machine, folder) && !EnsureFolder(context, folder)) return false;
    const std::string target = folder + (newName.empty() ? std::string(FileNamePart(file.path)) : newName);
    // Copying a file onto itself would replace it by nothing.
    if (script::IEquals(target, file.path)) continue;
    const OverwriteAnswer answer = context.AskOverwrite(file.path, target);
    if (answer.abort) return false;
    if (!answer.overwrite) continue;

    const PreparedTarget prepared = PrepareTarget(context, target);
    context.AddUndoRecord("Create File", {target});
    const std::uint64_t announced = context.deferredRun ? file.size : 0;
    const PlaceResult placed = PlaceFile(
        context, prepared, file.size,
        [&]() -> CopyAttempt {
          if (copy) return CountedCopy(context, file.path, prepared.writePath, true, announced);
          // Every move goes through the machine, whose journal can put the file back.
          if (!context.ReportProgress(prepared.writePath, announced)) return {kErrorCancelled, true};
          return {machine.MoveFile(file.path, prepared.writePath, true), false};
        },
        [&](ErrorCode code) {
          return machine.ErrorText(code) + "\r\r" + file.path + "\r->\r" + prepared.writePath;
        });
    if (placed != PlaceResult::kDone) {
      context.DropLastUndoRecord();
      if (placed == PlaceResult::kFailed) continue;
      return false;
    }
    context.Log("        < " + file.path + " -> " + target + " >");
  }
  context.Log("        < " + summary + " >");
  return true;
}

}  // namespace vantrel::native
