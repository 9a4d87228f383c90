/*
 * Registers two script commands that share one FileSearchSystem. Find All Files lists matching
 * files on a worker thread and stores the list in a script variable. Delete Files Recursive
 * deletes a folder's matching contents after checking the path. Find All Files handles, in this
 * order, a cancel, a worker that did not finish, a failure, and finally the result. Refused paths
 * and leftover entries from a deletion go to the diagnostic log rather than raising errors.
 */
#include "vantrel/script/commands/find_commands.h"

#include <optional>
#include <string>

#include "vantrel/script/commands/find_all_files_thread.h"
#include "vantrel/script/commands/find_delete.h"
#include "vantrel/script/commands/find_listing.h"
#include "vantrel/script/diagnostic_log.h"
#include "vantrel/script/progress_protocol.h"
#include "vantrel/script/script_error.h"

namespace vantrel::script {

namespace {

constexpr std::string_view kCancelContext = "Cancel at Find-Files Time";

// Diagnostic log lines of the family.
std::string AbandonedLine(const std::string& folder) {
  return "      Find All Files: the search of " + folder +
         " reported nothing for a watchdog interval after the stop request and was left running";
}
std::string RefusedLine(const std::string& path, const std::string& reason) {
  return "      Delete Files Recursive refused \"" + path + "\": " + reason;
}
std::string LeftLine(const std::string& path, std::size_t left) {
  return "      Delete Files Recursive \"" + path + "\": " + std::to_string(left) + " entries remain";
}

void FindAllFilesCommand(CommandContext& c, const std::shared_ptr<FileSearchSystem>& system) {
  const std::string_view variable = c.Variable(4);
  c.DefineResult(variable);
  TVariableManager& store = c.Store();
  RunHost& host = c.Host();

  // The job is shared with the worker's closure, so it stays alive even if the worker is still
  // running after this command returns.
  auto job = std::make_shared<FindFilesJob>(host, store, system);
  FolderAndMask parts = SplitFolderAndMask(c.Path(1));
  job->folder = std::move(parts.folder);
  job->mask = std::move(parts.mask);
  job->options = {c.Flag(2), c.Flag(3)};
  // Redirection is suspended on the worker for every bitness mode except kBitnessWin32.
  job->suspendRedirection = c.BitnessMode() != kBitnessWin32;

  // Progress is reset before the worker starts, with empty text, no range and -1 as the position,
  // the same form FileFound uses.
  PublishProgress(store, host.TickCount(), "", 0, 0, -1);

  WaitResult wait;
  std::optional<std::string> failure;
  {
    TFindAllFilesThread thread(job);
    thread.Start();
    wait = thread.Wait(c);
    // The failure is read only when the worker finished. A worker that did not finish is never
    // asked for it.
    if (wait.finished) failure = thread.Failure();
  }

  // A cancel that the context handles ends the command here. Otherwise the checks below still run.
  if (wait.cancelled && c.HandleCancellation(kCancelContext)) return;
  // A worker that did not finish is logged and left running, and no result is set.
  if (!wait.finished) {
    LogLine(AbandonedLine(job->folder));
    return;
  }
  // A failure with empty text still throws, using a generic message.
  if (failure) throw ScriptError("Find All Files: " + (failure->empty() ? std::string("the search failed") : *failure));
  c.SetResult(variable, job->list);
}

void DeleteFilesRecursiveCommand(CommandContext& c, FileSearchSystem& system) {
  // The redirection guard stays in scope for both the check and the deletion.
  const auto redirection = c.SuspendRedirectionUnlessWin32();
  const std::string path = c.Path(1);
  // A refused path is only logged, and the command itself does not fail.
  if (const auto refusal = DeleteRefusal(system, path)) {
    LogLine(RefusedLine(path, *refusal));
    return;
  }
  const DeleteSummary summary = DeleteFilesRecursive(system, path);
  // Entries that survive every pass are only logged, not raised as an error.
  if (summary.left != 0) LogLine(LeftLine(path, summary.left));
}

}  // namespace

// Both commands capture the shared system. Find All Files passes the shared pointer on to its job.
void RegisterFileSearchCommands(CommandTable& table, std::shared_ptr<FileSearchSystem> system) {
  table.Register("Find All Files", [system](CommandContext& c) { FindAllFilesCommand(c, system); });
  table.Register("Delete Files Recursive", [system](CommandContext& c) { DeleteFilesRecursiveCommand(c, *system); });
}

}  // namespace vantrel::script
