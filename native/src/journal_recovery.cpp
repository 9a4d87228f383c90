/*
 * Recovers the runs that a killed process left behind in one journal folder. The journals are the
 * files named "journal-*.log", sorted newest first. If any of them is still held by a live run,
 * the whole folder is left alone. Otherwise each journal is held open, read and parsed. For a
 * committed journal the kept originals are deleted; for an uncommitted one the entries not yet
 * done are restored, and a "done" line is appended for each. A journal is deleted only when
 * nothing in it failed, and the folder itself goes once it is empty.
 */
#include <algorithm>

#include "journal_file.h"
#include "vantrel/native/journal.h"

namespace vantrel::native {

namespace {

std::string WithoutTrailingSlash(std::string_view path) {
  std::string out(path);
  while (out.size() > 1 && out.back() == '\\') out.pop_back();
  return out;
}

std::string NameOf(std::string_view path) {
  const auto slash = path.find_last_of('\\');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// True when any "value" entry's key (its second field) ends in "environment" in any ASCII case,
// such as a key ending in \Environment.
bool TouchesEnvironment(const journal::Content& content) {
  for (const auto& entry : content.entries) {
    if (entry.kind != "value" || entry.fields.size() < 2) continue;
    const std::string& key = entry.fields[1];
    if (key.size() >= 11) {
      std::string tail = key.substr(key.size() - 11);
      std::transform(tail.begin(), tail.end(), tail.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
      if (tail == "environment") return true;
    }
  }
  return false;
}

}  // namespace

RecoveryReport RecoverInterruptedRuns(Machine& machine, std::string_view journalFolder,
                                      const std::function<void(std::string_view line)>& logLine) {
  RecoveryReport report;
  auto log = [&](const std::string& line) {
    if (logLine) logLine(line);
  };
  const std::string folder = WithoutTrailingSlash(journalFolder);
  const auto folderInfo = machine.GetFileInfo(folder);
  // With no folder, or a file in its place, there is nothing to recover and the report stays
  // empty.
  if (!folderInfo || !folderInfo->directory) return report;

  auto journals = machine.ListFiles(folder, "journal-*.log", false);
  // Newest run first: a later run's changes sit on top of an earlier one's.
  std::sort(journals.begin(), journals.end(),
            [](const FoundFile& a, const FoundFile& b) { return NameOf(a.path) > NameOf(b.path); });
  // A run of this product that is still going did its own recovery when it started, and its
  // changes may sit on top of the dead runs' ones: while it lives, nothing here is touched.
  for (const auto& found : journals) {
    // A journal that cannot be opened exclusively is taken as held by a live run.
    if (!machine.CanOpenExclusively(found.path)) {
      ++report.liveRunsSkipped;
      log("Run journal " + NameOf(found.path) + " is in use by a running setup; recovery left for later");
    }
  }
  if (report.liveRunsSkipped != 0) return report;
  for (const auto& found : journals) {
    const std::string& path = found.path;
    const std::string name = NameOf(path);
    // Held through the read and the restore, and released at the end before RemoveJournal deletes
    // the file.
    auto hold = machine.HoldOpen(path);
    const auto text = machine.ReadFile(path);
    // An unreadable journal counts as one failed step and stays for the next start.
    if (!text) {
      ++report.stepsFailed;
      log("Run journal " + name + " cannot be read");
      continue;
    }
    journal::Content content = journal::ParseJournal(*text);
    if (content.committed) {
      journal::DeleteKeptOriginals(machine, content.entries);
      ++report.runsCommitted;
      log("Finished the commit of the interrupted run " + name);
    } else {
      // The "done" lines go through this handle; when it is empty, RestoreEntries uses AppendFile
      // instead.
      const auto journalFile = machine.OpenForAppend(path);
      const auto outcome = journal::RestoreEntries(
          machine, path, content,
          [&](std::string_view step) {
            if (step.substr(0, 8) == "FAILED: ") log("  " + std::string(step));
          },
          journalFile.get());
      // Entries carry their own bitness, so the mode is set to "Win32" once the restore ends.
      machine.SetBitness("Win32");
      if (outcome.restored != 0 && TouchesEnvironment(content)) machine.BroadcastEnvironmentChange();
      report.stepsRestored += outcome.restored;
      report.stepsFailed += outcome.failed;
      // Skipping the removal keeps the journal together with its new "done" lines, so the next
      // start restores only what is still left.
      if (outcome.failed != 0) {
        log("Rolled back the interrupted run " + name + " in part: " + std::to_string(outcome.failed) +
            " changes could not be restored; trying again at the next start");
        continue;
      }
      ++report.runsRolledBack;
      log("Rolled back the interrupted run " + name + ": " + std::to_string(outcome.restored) + " changes restored");
    }
    hold.reset();
    journal::RemoveJournal(machine, path, content);
  }
  // Also when no journal was there: a run killed between making the folder and its first line.
  if (machine.GetFileInfo(folder) && machine.FolderIsEmpty(folder)) {
    (void)journal::Changing([&] { return machine.RemoveFolder(folder); });
  }
  return report;
}

}  // namespace vantrel::native
