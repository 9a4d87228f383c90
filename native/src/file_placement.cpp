/*
 * Puts one file in place for the apply steps. PrepareTarget decides where the copy is written: the
 * target itself, with any file there left in place until the copy replaces it; the target freed by
 * deleting or moving aside a file in use (ForceRemove); or a placeholder in the cache folder, from
 * ReserveMoveName, that a restart schedule moves over the target. CountedCopy makes one copy
 * attempt and keeps the host's NATIVE_PROGRESS count consistent when it fails. PlaceFile repeats
 * such attempts through the context's retry loop, then deletes a partial file left at a write path
 * that held nothing before.
 */
#include "file_placement.h"

#include <string>

#include "record_values.h"
#include "vantrel/native/apply_operations.h"

namespace vantrel::native {

namespace {

// Host variable names: the running progress count, and the copy of it taken before each counted
// copy so that a failure can put it back. The third name is passed as the context argument of
// every Set.
constexpr std::string_view kProgress = "NATIVE_PROGRESS";
constexpr std::string_view kProgressBackup = "NATIVE_PROGRESS_BACKUP";
constexpr std::string_view kProgressContext = "Native Progress";
// The numbered names tried for a file moved aside or a placeholder; far beyond anything a real
// machine collects, it only keeps a broken file system from looping for ever.
constexpr unsigned kMaxNumber = 100000;
// Cleared on a target that can be opened exclusively, so the copy can overwrite it; any other
// attribute bits are kept.
constexpr std::uint32_t kProtectingAttributes = attribute::kReadOnly | attribute::kHidden | attribute::kSystem;

// Creates the missing folders of a full path without undo records: the cache folder belongs to
// the setup itself, not to the product's changes.
void CreateFolderChain(Machine& machine, std::string_view folder) {
  const std::string full = WithBackslash(folder);
  for (std::size_t i = 0; i < full.size(); ++i) {
    if (full[i] != '\\' || i < 3) continue;
    const std::string prefix = full.substr(0, i);
    if (!FolderExists(machine, prefix)) (void)machine.CreateFolder(prefix);
  }
}

// Without a known source size no file counts as complete, so a failed copy is never taken as done.
bool IsCompleteFile(Machine& machine, std::string_view path, std::optional<std::uint64_t> sourceSize) {
  const auto info = machine.GetFileInfo(path);
  return info && !info->directory && sourceSize && info->size == *sourceSize;
}

void RemoveIncomplete(Machine& machine, const PreparedTarget& prepared, std::optional<std::uint64_t> sourceSize) {
  // An occupied write path may still hold the old file, which must not be deleted.
  if (prepared.occupied) return;
  const auto info = machine.GetFileInfo(prepared.writePath);
  // A file of the source's size is left alone; only a partial one is deleted, with its attributes
  // cleared first so that a read-only file can go.
  if (!info || info->directory || IsCompleteFile(machine, prepared.writePath, sourceSize)) return;
  (void)machine.SetAttributes(prepared.writePath, attribute::kNormal);
  (void)machine.DeleteFile(prepared.writePath);
}

}  // namespace

ForceRemoveResult ForceRemove(ApplyContext& context, std::string_view path, bool allowMove) {
  Machine& machine = context.machine;
  // Nothing at path: the default result reports it as neither present nor moved.
  if (!machine.GetFileInfo(path)) return {};
  // Deletion is tried only on a file nobody holds open; a file in use goes straight to the move
  // below.
  if (machine.CanOpenExclusively(path)) {
    (void)machine.SetAttributes(path, attribute::kNormal);
    (void)machine.DeleteFile(path);
  }
  ForceRemoveResult result;
  result.stillPresent = machine.GetFileInfo(path).has_value();
  if (!result.stillPresent || !allowMove) return result;
  // Only the first free numbered name is tried. For x.dll with x.dll.0 present, the move goes to
  // x.dll.1; if that move fails, the loop still ends with the file present. A moved file is
  // scheduled for deletion at the next restart.
  for (unsigned n = 0; n < kMaxNumber; ++n) {
    const std::string aside = std::string(path) + "." + std::to_string(n);
    if (machine.GetFileInfo(aside)) continue;
    if (machine.MoveFile(path, aside, false) == kOk) {
      (void)machine.ScheduleAtRestart(aside, "");
      result.stillPresent = false;
      result.moved = true;
    }
    break;
  }
  return result;
}

std::optional<std::string> ReserveMoveName(ApplyContext& context) {
  // No cache folder means no placeholder, and PrepareTarget then writes to the target itself.
  if (context.state.cacheFolder.empty()) return std::nullopt;
  Machine& machine = context.machine;
  const std::string folder = WithBackslash(context.state.cacheFolder);
  CreateFolderChain(machine, folder);
  for (unsigned n = 0; n < kMaxNumber; ++n) {
    std::string name = folder + "move." + std::to_string(n);
    if (machine.GetFileInfo(name)) continue;
    // An empty file claims the name, so a later call picks the next number. A failed write gives
    // up instead of trying more numbers.
    if (machine.WriteFile(name, "") != kOk) return std::nullopt;
    return name;
  }
  return std::nullopt;
}

PreparedTarget PrepareTarget(ApplyContext& context, std::string_view target) {
  Machine& machine = context.machine;
  // Fields in order: write path, placeholder, occupied.
  const PreparedTarget inPlace{std::string(target), false, true};
  const auto info = machine.GetFileInfo(target);
  if (!info) return {std::string(target), false, false};
  // A folder of that name is never moved aside: the copy fails and the user is asked.
  if (info->directory) return inPlace;
  if (machine.CanOpenExclusively(target)) {
    // When only protecting bits were set, kNormal is written, because 0 is not accepted.
    if ((info->attributes & kProtectingAttributes) != 0) {
      const std::uint32_t rest = info->attributes & ~kProtectingAttributes;
      (void)machine.SetAttributes(target, rest != 0 ? rest : attribute::kNormal);
    }
    return inPlace;
  }
  // The file in use was deleted or moved aside, so the target is now free.
  if (!ForceRemove(context, target, true).stillPresent) return {std::string(target), false, false};

  const std::optional<std::string> placeholder = ReserveMoveName(context);
  if (!placeholder) return inPlace;
  // The schedule refers to the placeholder only by its path. The empty reservation file is
  // deleted, and the copy writes a new file under that name.
  const ErrorCode scheduled = machine.ScheduleAtRestart(*placeholder, target);
  (void)machine.DeleteFile(*placeholder);
  // Without the schedule the placeholder would never reach the target: write to the target
  // itself, whose failure the user then sees.
  if (scheduled != kOk) return inPlace;
  // The placeholder's write path starts out free, so PlaceFile may remove a partial copy there.
  context.state.restartRequired = true;
  return {*placeholder, true, false};
}

CopyAttempt CountedCopy(ApplyContext& context, std::string_view source, std::string_view writePath,
                        bool plainFallback, std::uint64_t fallbackBytes) {
  ApplyHost& host = context.host;
  // Taken before anything is announced, so that every failure path below can restore the count as
  // it was.
  const std::string backup = host.Get(kProgress);
  host.Set(kProgressBackup, backup, kProgressContext);
  CopyAttempt result;
  // This zero-byte announcement only names the file; a refusal means the run was cancelled.
  if (!context.ReportProgress(writePath, 0)) {
    result.code = kErrorCancelled;
    result.stopped = true;
    return result;
  }

  // Outside a deferred run or a sized operation, the callback still reports progress so that a
  // stop can be noticed, but it adds no bytes.
  const bool countBytes = context.deferredRun || context.sizedOperation;
  std::uint64_t lastTotal = 0;
  bool stop = false;
  const CopyProgress progress = [&](std::uint64_t total) {
    // The callback receives a running total, and only the growth since the last call is reported:
    // totals of 100 and then 250 report 100 and then 150. A total that drops reports 0.
    const std::uint64_t delta = total >= lastTotal ? total - lastTotal : 0;
    lastTotal = total;
    if (!context.ReportProgress("$IGNORE$", countBytes ? delta : 0)) stop = true;
    return !stop;
  };
  result.code = context.machine.CopyFile(source, writePath, progress);
  if (result.code == kOk) return result;
  // Undoes the bytes this failed attempt counted.
  host.Set(kProgress, backup, kProgressContext);
  // A stop requested during the copy ends the attempt with no fallback and no retry question.
  if (stop || host.StopRequested()) {
    result.stopped = true;
    return result;
  }
  if (!plainFallback) return result;

  // The plain copy has no progress callback, so its whole size is announced up front.
  if (!context.ReportProgress(writePath, fallbackBytes)) {
    host.Set(kProgress, backup, kProgressContext);
    result.stopped = true;
    return result;
  }
  result.code = context.machine.CopyFile(source, writePath, {});
  // The announced bytes go too, so a retry starts from the same count.
  if (result.code != kOk) host.Set(kProgress, backup, kProgressContext);
  return result;
}

PlaceResult PlaceFile(ApplyContext& context, const PreparedTarget& prepared, std::optional<std::uint64_t> sourceSize,
                      const std::function<CopyAttempt()>& attempt,
                      const std::function<std::string(ErrorCode)>& message) {
  Machine& machine = context.machine;
  bool stopped = false;
  const StepResult step = context.WithRetry(
      [&]() -> ErrorCode {
        const CopyAttempt tried = attempt();
        if (tried.stopped) {
          stopped = true;
          return kOk;  // leaves the loop without a question; the stop is handled below
        }
        // A failed attempt that still left a full-size file counts as success, but only at a free
        // write path; at an occupied one, the old file could match the size by chance.
        if (tried.code != kOk && !prepared.occupied && IsCompleteFile(machine, prepared.writePath, sourceSize)) {
          return kOk;
        }
        return tried.code;
      },
      message);
  if (!stopped && step.ok) return PlaceResult::kDone;
  // Any other outcome may have left a partial file at a free write path.
  RemoveIncomplete(machine, prepared, sourceSize);
  if (stopped) return PlaceResult::kStopped;
  return step.aborted ? PlaceResult::kAborted : PlaceResult::kFailed;
}

}  // namespace vantrel::native
