// "Create Shortcut": a shell link file.

#include <charconv>
#include <string>

#include "record_values.h"
#include "vantrel/native/apply_operations.h"

namespace vantrel::native {

namespace {

constexpr std::uint64_t kCreateShortcutWeight = 10240;
constexpr std::string_view kShortcutFailure = "Unable to create shortcut";
// Shown even though no system error code goes with it.
constexpr std::int64_t kAlwaysAsk = -1;

int ShowCommand(std::string_view mode) {
  if (mode == "1") return 3;  // SW_SHOWMAXIMIZED
  if (mode == "2") return 7;  // SW_SHOWMINNOACTIVE
  return 1;                   // SW_SHOWNORMAL, also for "0"
}

int IconIndex(std::string_view text) {
  int index = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  return error == std::errc() && end == text.data() + text.size() ? index : 0;
}

}  // namespace

bool ApplyCreateShortcut(ApplyContext& context) {
  Machine& machine = context.machine;
  const std::vector<std::string> values = context.values;
  const std::string folder = ValueAt(values, 2);
  ShortcutSpec shortcut;
  shortcut.linkFile = WithBackslash(folder) + ValueAt(values, 0) + ".lnk";
  shortcut.description = ValueAt(values, 1);
  shortcut.target = ValueAt(values, 3);
  shortcut.arguments = ValueAt(values, 4);
  // An empty working folder stays empty: with a backslash it would name the root of the drive.
  shortcut.workingFolder = WithBackslash(ValueAt(values, 5));
  shortcut.iconFile = ValueAt(values, 6);
  shortcut.iconIndex = IconIndex(ValueAt(values, 7));
  shortcut.showCommand = ShowCommand(ValueAt(values, 8));

  if (!FolderExists(machine, folder) && !EnsureFolder(context, folder)) return false;
  if (!context.ReportProgress(shortcut.linkFile, kCreateShortcutWeight)) return false;
  context.AddUndoRecord("Create File", {shortcut.linkFile});
  const StepResult step = context.WithRetry(
      [&] { return machine.CreateShortcut(shortcut); },
      [&](ErrorCode) { return std::string(kShortcutFailure) + "\r\r" + shortcut.linkFile; }, kAlwaysAsk);
  if (!step.ok) {
    context.DropLastUndoRecord();
    return !step.aborted;
  }
  return true;
}

}  // namespace vantrel::native
