#include <string>
#include <vector>

#include "nested_apply.h"
#include "vantrel/native/apply_operations.h"

namespace vantrel::native {

namespace {

constexpr std::string_view kCreateFolder = "Create Folder";
constexpr std::uint64_t kCreateFolderWeight = 1024;

std::string WithoutTrailingBackslash(std::string_view path) {
  while (path.size() > 1 && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

// The folder above path, or "" at a drive, a share or a bare name.
std::string ParentFolder(std::string_view path) {
  const std::size_t slash = path.find_last_of('\\');
  if (slash == std::string_view::npos || slash == 0) return {};
  const std::string_view parent = path.substr(0, slash);
  if (parent.size() == 2 && parent[1] == ':') return {};                       // "C:"
  if (parent.starts_with("\\\\") && parent.find('\\', 2) == std::string_view::npos) return {};  // "\\server"
  return std::string(parent);
}

bool IsFolder(Machine& machine, std::string_view path) {
  const auto info = machine.GetFileInfo(path);
  return info && info->directory;
}

// Creates the folder and its missing parents, top down.
ErrorCode CreateFolderTree(Machine& machine, std::string_view folder) {
  const std::string target = WithoutTrailingBackslash(folder);
  std::vector<std::string> missing;
  for (std::string path = target; !path.empty() && !IsFolder(machine, path);
       path = ParentFolder(path)) {
    missing.push_back(path);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const ErrorCode code = machine.CreateFolder(*it);
    if (code != kOk && code != kErrorAlreadyExists) {
      return IsFolder(machine, target) ? kOk : code;
    }
  }
  return kOk;
}

}  // namespace

bool ApplyCreateFolder(ApplyContext& context) {
  const std::string folder = RecordValue(context, 0);
  if (!context.ReportProgress(folder, kCreateFolderWeight)) return false;
  // The record lists only the folders missing now, so it is made before they are created. It is
  // kept even when the creation finally fails: some parents may exist by then, and the undo
  // passes over folders that are not there.
  context.AddUndoRecord(kCreateFolder, {folder});
  const StepResult step = context.WithRetry([&] { return CreateFolderTree(context.machine, folder); }, folder);
  return !step.aborted;
}

bool EnsureFolder(ApplyContext& context, std::string_view folder) {
  NestedApplyScope scope(context, std::string(kCreateFolder), {std::string(folder)});
  return ApplyRecord(context, true);
}

}  // namespace vantrel::native
