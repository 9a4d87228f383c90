#pragma once
// The run journal: a Machine decorator that, before each change, writes to a per-run journal file
// how to put back the state before that change, and hands that line to the system before making
// the change. Whatever point the process is killed at, the journal on disk describes every change
// that may have been made, so a later start of the same product can restore the machine.
//
// Keeping the old state until the run ends:
//   - a replaced or deleted file is renamed aside beside its target (same volume) and kept until
//     Commit; a copy over an existing file goes to a temporary name beside its target and is moved
//     over it afterwards, so a failed or partial copy never replaces anything; a copy to a free
//     target goes straight there, since removing it is the whole way back;
//   - a folder removed while it holds nothing but kept originals is renamed aside whole with them,
//     still kept, and put back as it was (or its files one by one into a folder made again since);
//   - registry writes record the old type and data (or absence) and the keys the write creates,
//     in the registry view of the moment; deleted keys are recorded with their values first;
//   - an INI file's bytes are recorded before this run's first edit of it; appended, truncated
//     and rewritten files record their old size, cut-off tail or bytes, attributes and time;
//   - a restart schedule is recorded as the Session Manager's PendingFileRenameOperations value,
//     which is where the system keeps it.
//
// Journal file: kept open for appending for the whole run; one entry per line, written to the
// file (in the system's hands, which a killed process cannot take back) before the change; fields
// escaped so that no byte of data can split a line, each line ending in a checksum; a line
// without its line break or with a wrong checksum (a kill in the middle of an append) is ignored. Restoring a change appends a "done" line for it, so a
// killed restore resumes after the last finished step; each step can itself be re-run. Commit
// appends a "commit" line before it deletes the kept originals, so a kill during Commit finishes
// the commit at the next start instead of rolling back.
//
// A live run holds its journal open (Machine::HoldOpen); recovery only touches journals that can
// be opened exclusively, i.e. whose run has ended.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/native/machine.h"
#include "vantrel/native/native_state.h"

namespace vantrel::native {

namespace journal {
struct Content;
}

// The product's recovery folder: commonAppData (with or without a trailing backslash) +
// "Orbelle\Vantrel\Recovery\" + productCode + "\". Found from the product code alone, wherever
// the script puts its logs.
std::string JournalFolderFor(std::string_view productCode, std::string_view commonAppData);

class JournalingMachine final : public Machine, public RunJournal {
 public:
  // runId names the journal file ("journal-" + runId + ".log"); runs of one product must sort by
  // runId in the order they started (MakeRunJournal makes such ids).
  JournalingMachine(std::shared_ptr<Machine> inner, std::string journalFolder, std::string runId);
  // Releases the journal without rolling back or committing: to a later start the run looks
  // killed, which is the truth when the owner goes away without deciding.
  ~JournalingMachine() override;

  // ---- RunJournal
  bool RollBack(const std::function<void(std::string_view description)>& step) override;
  void Commit() override;
  // Entries of this run not restored yet: the steps a RollBack reports.
  std::uint64_t PendingChanges() const override;

  // Full path of this run's journal file (it exists once the first change was journaled).
  const std::string& JournalPath() const noexcept { return journalPath_; }

  // ---- Machine: reads pass through (this run's kept originals hidden from listings); changes
  // are journaled first.
  void SetBitness(std::string_view mode) override;
  std::string ErrorText(ErrorCode code) const override;
  std::optional<FileInfo> GetFileInfo(std::string_view path) override;
  std::optional<FileVersion> ReadVersion(std::string_view path) override;
  std::string FormatFileTime(std::uint64_t fileTime) override;
  bool CanOpenExclusively(std::string_view path) override;
  bool FolderIsEmpty(std::string_view folder) override;
  std::vector<FoundFile> ListFiles(std::string_view folder, std::string_view mask, bool recurse) override;
  std::optional<std::string> ReadFile(std::string_view path) override;
  ErrorCode CopyFile(std::string_view source, std::string_view target, const CopyProgress& progress) override;
  ErrorCode MoveFile(std::string_view from, std::string_view to, bool replace) override;
  ErrorCode DeleteFile(std::string_view path) override;
  ErrorCode SetAttributes(std::string_view path, std::uint32_t attributes) override;
  ErrorCode SetFileTime(std::string_view path, std::uint64_t lastWrite) override;
  ErrorCode CreateFolder(std::string_view folder) override;
  ErrorCode RemoveFolder(std::string_view folder) override;
  ErrorCode WriteFile(std::string_view path, std::string_view bytes) override;
  ErrorCode AppendFile(std::string_view path, std::string_view bytes) override;
  ErrorCode TruncateFile(std::string_view path, std::uint64_t size) override;
  std::shared_ptr<void> HoldOpen(std::string_view path) override;
  ErrorCode ScheduleAtRestart(std::string_view source, std::string_view target) override;
  bool KeyExists(RegistryRoot root, std::string_view key) override;
  bool KeyIsEmpty(RegistryRoot root, std::string_view key) override;
  std::optional<RegistryData> ReadValue(RegistryRoot root, std::string_view key, std::string_view name) override;
  ErrorCode WriteValue(RegistryRoot root, std::string_view key, std::string_view name,
                       const RegistryData& data) override;
  ErrorCode DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) override;
  ErrorCode DeleteKey(RegistryRoot root, std::string_view key) override;
  ErrorCode DeleteTree(RegistryRoot root, std::string_view key) override;
  ErrorCode CreateKey(RegistryRoot root, std::string_view key) override;
  std::optional<std::vector<std::string>> ListValueNames(RegistryRoot root, std::string_view key) override;
  std::optional<std::vector<std::string>> ListSubKeys(RegistryRoot root, std::string_view key) override;
  std::optional<std::string> ReadIni(std::string_view file, std::string_view section, std::string_view key) override;
  ErrorCode WriteIni(std::string_view file, std::string_view section, std::string_view key,
                     const std::optional<std::string>& value) override;
  ErrorCode CreateShortcut(const ShortcutSpec& shortcut) override;
  void BroadcastEnvironmentChange() override;

 private:
  // Appends one entry (kind, then its fields); opens the journal on the first one. The entry
  // carries the bitness mode of the moment unless one is given.
  [[nodiscard]] ErrorCode Journal(std::string_view kind, std::vector<std::string> fields,
                                  std::string_view bitness = {});
  [[nodiscard]] ErrorCode OpenJournal();
  // Writes one whole line to the open journal.
  [[nodiscard]] ErrorCode AppendLine(const std::string& line);
  // Marks an entry as needing no restore (its change was never made).
  void Cancel(std::size_t seq);
  void CloseJournal(bool deleteIt);
  // A free name beside path for a kept original or a temporary copy.
  std::string NameBeside(std::string_view path, std::string_view suffix);
  // Keeps an existing file by renaming it aside (journaled); the caller then puts something new
  // in its place.
  [[nodiscard]] ErrorCode KeepAside(const std::string& path);
  // After a failed replacement: the kept original goes straight back.
  void PutBackAside(const std::string& path);
  // What a plain delete or replace of an existing file would fail with (in use, read-only).
  ErrorCode ReplaceBlocked(std::string_view path);
  ErrorCode ReplaceBlocked(std::string_view path, const std::optional<FileInfo>& info);
  void Touched(std::string_view path);  // forget that an INI file's bytes are kept
  // True when folder holds nothing but this run's kept originals and kept folders; nullopt when
  // the machine cannot list its sub-folders.
  std::optional<bool> HoldsOnlyKept(std::string_view folder);
  bool IsKept(std::string_view path) const;  // a kept original, or inside a kept folder
  [[nodiscard]] ErrorCode KeepFileBytes(const std::string& path);
  [[nodiscard]] ErrorCode KeepRegistryValue(RegistryRoot root, std::string_view key, std::string_view name,
                                            std::string_view bitness = {});
  [[nodiscard]] ErrorCode KeepKeyTree(RegistryRoot root, std::string_view key);

  std::shared_ptr<Machine> inner_;
  std::string folder_;
  std::string runId_;
  std::string journalPath_;
  std::string bitness_ = "Win32";
  std::shared_ptr<void> hold_;
  // The journal stays open for appending from the first line to the end of the run.
  std::unique_ptr<FileAppender> journalFile_;
  bool open_ = false;
  std::size_t nextSeq_ = 1;
  // This run's entries and the ones already restored; the journal file holds the same.
  std::unique_ptr<journal::Content> content_;
  std::map<std::string, std::string> asides_;  // lower-case path -> path of this run's kept originals
  std::map<std::string, std::string> keptFolders_;  // the same for folders renamed aside with them
  std::set<std::string> iniKept_;              // lower-case INI paths whose bytes are kept
};

// A journaling machine over inner whose journal lives in journalFolder, with a fresh run id (the
// time of the start, then a random part).
std::shared_ptr<JournalingMachine> MakeRunJournal(std::shared_ptr<Machine> inner, std::string journalFolder);

struct RecoveryReport {
  std::size_t runsRolledBack = 0;   // journals of dead runs restored and removed
  std::size_t runsCommitted = 0;    // journals of runs killed while committing, finished
  std::size_t liveRunsSkipped = 0;  // journals still held by a running run
  std::size_t stepsRestored = 0;
  std::size_t stepsFailed = 0;      // their journals stay for the next start
};

// Finds the journals of runs that ended without Commit or a complete RollBack in journalFolder
// and restores, newest run first, each one, then removes it (and the folder when it is left
// empty). logLine receives one line per journal and per failed step. Safe to kill at any point and
// run again.
RecoveryReport RecoverInterruptedRuns(Machine& machine, std::string_view journalFolder,
                                      const std::function<void(std::string_view line)>& logLine);

}  // namespace vantrel::native
