/*
 * Wraps another Machine so that every change it makes can be undone, even after the process is
 * killed. Before each change, a line describing the way back is appended to a journal file, and
 * the change itself runs between crash points. The journal is opened lazily at the first change.
 * Reads pass straight through. Files that would be deleted or replaced are instead renamed aside
 * as kept originals. These are tracked in asides_ and keptFolders_ and hidden from ListFiles and
 * FolderIsEmpty. RollBack restores the entries newest first. Commit writes a commit line and then
 * deletes the kept originals. Both end in CloseJournal, which drops all per-run state.
 */
#include <chrono>
#include <cstdio>
#include <random>

#include "journal_file.h"
#include "vantrel/native/journal.h"
#include "vantrel/script/ascii.h"

namespace vantrel::native {

namespace {

using journal::Changing;
using script::AsciiToLower;

// Returned by KeepKeyTree when some part of a key cannot be read, so the delete that needed it is
// refused.
constexpr ErrorCode kErrorNotSupported = 50;
constexpr const char* kSessionManagerKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kPendingRenamesValue = "PendingFileRenameOperations";

// Strips both kinds of slash but always keeps one character, so a lone slash stays.
std::string WithoutTrailingSlash(std::string_view path) {
  std::string out(path);
  while (out.size() > 1 && (out.back() == '\\' || out.back() == '/')) out.pop_back();
  return out;
}

std::string ParentOf(std::string_view path) {
  const std::string trimmed = WithoutTrailingSlash(path);
  const auto slash = trimmed.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : trimmed.substr(0, slash);
}

std::string NameOf(std::string_view path) {
  const std::string trimmed = WithoutTrailingSlash(path);
  const auto slash = trimmed.find_last_of("\\/");
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// The key used in asides_, keptFolders_ and iniKept_; only ASCII letters are folded, and trailing
// slashes are dropped.
std::string Lower(std::string_view path) { return AsciiToLower(WithoutTrailingSlash(path)); }

// Returns "" for a top-level key, which ends the walk in KeepRegistryValue.
std::string KeyParent(std::string_view key) {
  const auto slash = key.find_last_of('\\');
  return slash == std::string_view::npos ? std::string() : std::string(key.substr(0, slash));
}

std::string Trimmed(std::string_view key) {
  std::string out(key);
  while (!out.empty() && out.back() == '\\') out.pop_back();
  while (!out.empty() && out.front() == '\\') out.erase(out.begin());
  return out;
}

std::string RootText(RegistryRoot root) { return std::to_string(static_cast<int>(root)); }

// Environment blocks are read by programs only after the broadcast.
bool TouchesEnvironment(const std::vector<journal::Entry>& entries) {
  // True when any "value" entry's key ends in "environment" in any ASCII case.
  for (const auto& entry : entries) {
    if (entry.kind == "value" && entry.fields.size() > 1) {
      const std::string key = AsciiToLower(entry.fields[1]);
      if (key.size() >= 11 && key.compare(key.size() - 11, 11, "environment") == 0) return true;
    }
  }
  return false;
}

}  // namespace

// A trailing backslash is added to commonAppData only when it is missing. An empty commonAppData
// gives a relative folder that starts with the fixed names.
std::string JournalFolderFor(std::string_view productCode, std::string_view commonAppData) {
  std::string folder(commonAppData);
  if (!folder.empty() && folder.back() != '\\') folder.push_back('\\');
  return folder + "Orbelle\\Vantrel\\Recovery\\" + std::string(productCode) + "\\";
}

// Only the path is computed here. Nothing touches the disk until OpenJournal runs at the first
// change.
JournalingMachine::JournalingMachine(std::shared_ptr<Machine> inner, std::string journalFolder, std::string runId)
    : inner_(std::move(inner)),
      folder_(std::move(journalFolder)),
      runId_(std::move(runId)),
      content_(std::make_unique<journal::Content>()) {
  if (!folder_.empty() && folder_.back() != '\\') folder_.push_back('\\');
  journalPath_ = folder_ + "journal-" + runId_ + ".log";
}

JournalingMachine::~JournalingMachine() = default;

std::shared_ptr<JournalingMachine> MakeRunJournal(std::shared_ptr<Machine> inner, std::string journalFolder) {
  // Time first, fixed width, so that the journals of one product sort in the order their runs
  // started; the random part keeps two runs in one tick apart.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Microseconds since the epoch, printed as 16 zero-padded hex digits. A dash and 8 random hex
  // digits follow, 25 characters in all, well inside the buffer.
  const auto ticks = static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
  std::random_device random;
  char id[48];
  std::snprintf(id, sizeof id, "%016llx-%08x", ticks, static_cast<unsigned>(random()));
  return std::make_shared<JournalingMachine>(std::move(inner), std::move(journalFolder), id);
}

// ---- The journal file

ErrorCode JournalingMachine::OpenJournal() {
  // Only the first call does the work, so every change can call this.
  if (open_) return kOk;
  std::vector<std::string> missing;
  // Walks upward and collects the missing folders deepest first. It stops at the first folder that
  // exists, or when ParentOf gives "".
  for (std::string folder = WithoutTrailingSlash(folder_); !folder.empty() && !inner_->GetFileInfo(folder);
       folder = ParentOf(folder)) {
    missing.push_back(folder);
  }
  // Created outermost first. A folder that appeared meanwhile (already exists) is accepted.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const ErrorCode failed = Changing([&] { return inner_->CreateFolder(*it); });
    if (failed && failed != kErrorAlreadyExists) return failed;
  }
  // Held before the first line: a recovery starting now sees a live run, never a dead empty one.
  hold_ = inner_->HoldOpen(journalPath_);
  journalFile_ = inner_->OpenForAppend(journalPath_);
  if (!journalFile_) {
    hold_.reset();
    return kErrorAccessDenied;
  }
  // The header lists the folders made here, deepest first, so RemoveJournal can take them away
  // again.
  std::vector<std::string> header{"journal", "1", runId_};
  header.insert(header.end(), missing.begin(), missing.end());
  content_->createdFolders = missing;
  // If the header cannot be written, both handles are dropped and open_ stays false, so the next
  // change tries again.
  if (const ErrorCode failed = AppendLine(journal::FormatLine(header))) {
    journalFile_.reset();
    hold_.reset();
    return failed;
  }
  open_ = true;
  return kOk;
}

// Every journal line is written between two crash points, like a change.
ErrorCode JournalingMachine::AppendLine(const std::string& line) {
  return Changing([&] { return journalFile_->Append(line); });
}

void JournalingMachine::Cancel(std::size_t seq) {
  // Not cancelled when the mark cannot be written: restoring a change never made is harmless for
  // every entry this is used for.
  if (AppendLine(journal::FormatLine({"done", std::to_string(seq)})) == kOk) content_->done.insert(seq);
}

// An empty bitness means the current mode. The seq is taken from nextSeq_ and advances only once
// the line is on disk, so a failed write leaves the number for the next entry.
ErrorCode JournalingMachine::Journal(std::string_view kind, std::vector<std::string> fields, std::string_view bitness) {
  if (const ErrorCode failed = OpenJournal()) return failed;
  journal::Entry entry{nextSeq_, std::string(kind), std::string(bitness.empty() ? bitness_ : bitness), fields};
  const std::string line = journal::FormatLine(journal::EntryLine(entry.seq, entry.kind, entry.bitness, std::move(fields)));
  // The change is made only once its way back is in the system's hands: written to the file, which
  // survives the end of the process however it ends.
  if (const ErrorCode failed = AppendLine(line)) return failed;
  // The in-memory copy mirrors the file, so RollBack, Commit and PutBackAside never read it back.
  content_->entries.push_back(std::move(entry));
  ++nextSeq_;
  return kOk;
}

// The handles are dropped before the file is removed. The per-run maps are cleared, so a later
// change starts a new journal at the same path.
void JournalingMachine::CloseJournal(bool deleteIt) {
  journalFile_.reset();
  hold_.reset();
  if (deleteIt && open_) journal::RemoveJournal(*inner_, journalPath_, *content_);
  open_ = false;
  content_ = std::make_unique<journal::Content>();
  asides_.clear();
  keptFolders_.clear();
  iniKept_.clear();
}

bool JournalingMachine::RollBack(const std::function<void(std::string_view description)>& step) {
  // With no journal there was no change to undo, so the rollback counts as complete.
  if (!open_) return true;
  const auto outcome = journal::RestoreEntries(*inner_, journalPath_, *content_, step, journalFile_.get());
  // Restoring may switch the inner machine's mode, so the run's own bitness_ is set again
  // afterwards.
  inner_->SetBitness(bitness_);
  if (TouchesEnvironment(content_->entries)) inner_->BroadcastEnvironmentChange();
  if (outcome.failed != 0) return false;  // the journal stays: the next start tries again
  CloseJournal(true);
  return true;
}

// Entries without a "done" mark: for example, with five entries and done holding two of their
// numbers, the result is 3.
std::uint64_t JournalingMachine::PendingChanges() const {
  if (!open_) return 0;
  std::uint64_t pending = 0;
  for (const auto& entry : content_->entries) pending += content_->done.count(entry.seq) ? 0 : 1;
  return pending;
}

void JournalingMachine::Commit() {
  if (!open_) return;
  // From the commit line on, a kill finishes the commit at the next start instead of rolling
  // back. Without it on disk, the journal goes first: a kept original left over is litter, a
  // journal left over would undo a finished run.
  const ErrorCode marked = AppendLine(journal::FormatLine({"commit"}));
  if (marked != kOk) {
    journalFile_.reset();
    hold_.reset();
    journal::RemoveJournal(*inner_, journalPath_, *content_);
  }
  journal::DeleteKeptOriginals(*inner_, content_->entries);
  CloseJournal(true);
}

// ---- Helpers

std::string JournalingMachine::NameBeside(std::string_view path, std::string_view suffix) {
  const std::string base = WithoutTrailingSlash(path) + ".~" + runId_.substr(runId_.size() > 8 ? runId_.size() - 8 : 0) +
                           "." + std::to_string(nextSeq_);
  std::string name = base + std::string(suffix);
  for (int n = 1; inner_->GetFileInfo(name); ++n) name = base + "-" + std::to_string(n) + std::string(suffix);
  return name;
}

ErrorCode JournalingMachine::ReplaceBlocked(std::string_view path) {
  return ReplaceBlocked(path, inner_->GetFileInfo(path));
}

// Checked before journaling, so a replace that would fail leaves no entry. A missing target is
// fine. A folder gives access denied. A file held by someone gives access denied when it is
// read-only, and a sharing violation otherwise.
ErrorCode JournalingMachine::ReplaceBlocked(std::string_view path, const std::optional<FileInfo>& info) {
  if (!info) return kOk;
  if (info->directory) return kErrorAccessDenied;
  if (inner_->CanOpenExclusively(path)) return kOk;
  return (info->attributes & attribute::kReadOnly) ? kErrorAccessDenied : kErrorSharingViolation;
}

ErrorCode JournalingMachine::KeepAside(const std::string& path) {
  const std::string aside = NameBeside(path, "");
  // Saved before Journal advances nextSeq_, so the right entry can be cancelled.
  const std::size_t seq = nextSeq_;
  if (const ErrorCode failed = Journal("kept", {path, aside})) return failed;
  // Refused, as a delete would be, while anyone holds the file open.
  if (const ErrorCode failed = Changing([&] { return inner_->MoveAside(path, aside); })) {
    // The entry is cancelled only when the aside name really does not exist. If anything reached
    // it, the entry stays so a restore can move it back.
    if (!inner_->GetFileInfo(aside)) Cancel(seq);
    return failed;
  }
  // Registered so listings and emptiness checks no longer see the original.
  asides_[Lower(aside)] = aside;
  Touched(path);
  return kOk;
}

void JournalingMachine::PutBackAside(const std::string& path) {
  // Takes the newest "kept" entry for this path, compared case-insensitively, and tries only that
  // one.
  for (auto it = content_->entries.rbegin(); it != content_->entries.rend(); ++it) {
    if (it->kind == "kept" && it->fields.size() >= 2 && Lower(it->fields[0]) == Lower(path)) {
      const std::string aside = it->fields[1];
      if (Changing([&] { return inner_->MoveFile(aside, path, false); }) == kOk) asides_.erase(Lower(aside));
      return;
    }
  }
}

// Any change to a file except WriteIni ends the keep-once rule for it, so the next INI edit keeps
// fresh bytes.
void JournalingMachine::Touched(std::string_view path) { iniKept_.erase(Lower(path)); }

ErrorCode JournalingMachine::KeepFileBytes(const std::string& path) {
  const auto info = inner_->GetFileInfo(path);
  // A missing file is journaled with the flag "0" and no bytes, which records that it did not
  // exist.
  if (!info) return Journal("bytes", {path, "0", "", "0", "0"});
  if (info->directory) return kOk;  // the change fails on its own
  auto bytes = inner_->ReadFile(path);
  if (!bytes) return kErrorAccessDenied;  // cannot be kept, so it is not changed
  // The fields are the path, the existence flag, the whole contents, the attributes and the last
  // write time.
  return Journal("bytes", {path, "1", std::move(*bytes), std::to_string(info->attributes), std::to_string(info->lastWrite)});
}

ErrorCode JournalingMachine::KeepRegistryValue(RegistryRoot root, std::string_view key, std::string_view name,
                                               std::string_view bitness) {
  const auto old = inner_->ReadValue(root, key, name);
  // The fields are the root, the key, the name, the existence flag, the type and the data in hex.
  // The keys a write would create come after them.
  std::vector<std::string> fields{RootText(root), std::string(key), std::string(name), old ? "1" : "0",
                                  old ? std::to_string(old->type) : "0", old ? journal::HexBytes(old->bytes) : ""};
  // For example, for Software\A\B where only Software exists, this appends Software\A\B and then
  // Software\A.
  for (std::string walk = Trimmed(key); !walk.empty() && !inner_->KeyExists(root, walk); walk = KeyParent(walk)) {
    fields.push_back(walk);  // created by the write, deepest first
  }
  return Journal("value", std::move(fields), bitness);
}

ErrorCode JournalingMachine::KeepKeyTree(RegistryRoot root, std::string_view key) {
  std::vector<std::string> fields{RootText(root), Trimmed(key)};
  // Parents before children, so that a restore can create each key under an existing one.
  std::vector<std::string> pending{""};
  while (!pending.empty()) {
    const std::string relative = pending.back();
    pending.pop_back();
    const std::string full = relative.empty() ? Trimmed(key) : Trimmed(key) + "\\" + relative;
    const auto names = inner_->ListValueNames(root, full);
    const auto subKeys = inner_->ListSubKeys(root, full);
    if (!names || !subKeys) return kErrorNotSupported;  // a key that cannot be kept is not deleted
    // Each key adds "K" and its relative path, then "V", its relative path, name, type and hex
    // data for each of its values.
    fields.push_back("K");
    fields.push_back(relative);
    for (const auto& name : *names) {
      const auto data = inner_->ReadValue(root, full, name);
      if (!data) return kErrorNotSupported;
      fields.insert(fields.end(), {"V", relative, name, std::to_string(data->type), journal::HexBytes(data->bytes)});
    }
    // Pushed in reverse, so the sub-keys are popped and written in listed order.
    for (auto it = subKeys->rbegin(); it != subKeys->rend(); ++it) {
      pending.push_back(relative.empty() ? *it : relative + "\\" + *it);
    }
  }
  return Journal("tree", std::move(fields));
}

// ---- Machine: reads

void JournalingMachine::SetBitness(std::string_view mode) {
  // Remembered so that RollBack and ScheduleAtRestart can set the mode back after switching it.
  bitness_ = std::string(mode);
  inner_->SetBitness(mode);
}

// Reads go straight to the inner machine and are never journaled. Only FolderIsEmpty and ListFiles
// below hide kept originals.
std::string JournalingMachine::ErrorText(ErrorCode code) const { return inner_->ErrorText(code); }
std::optional<FileInfo> JournalingMachine::GetFileInfo(std::string_view path) { return inner_->GetFileInfo(path); }
std::optional<FileVersion> JournalingMachine::ReadVersion(std::string_view path) { return inner_->ReadVersion(path); }
std::string JournalingMachine::FormatFileTime(std::uint64_t fileTime) { return inner_->FormatFileTime(fileTime); }
bool JournalingMachine::CanOpenExclusively(std::string_view path) { return inner_->CanOpenExclusively(path); }
std::optional<std::string> JournalingMachine::ReadFile(std::string_view path) { return inner_->ReadFile(path); }
bool JournalingMachine::KeyExists(RegistryRoot root, std::string_view key) { return inner_->KeyExists(root, key); }
bool JournalingMachine::KeyIsEmpty(RegistryRoot root, std::string_view key) { return inner_->KeyIsEmpty(root, key); }
std::optional<RegistryData> JournalingMachine::ReadValue(RegistryRoot root, std::string_view key,
                                                         std::string_view name) {
  return inner_->ReadValue(root, key, name);
}
std::optional<std::vector<std::string>> JournalingMachine::ListValueNames(RegistryRoot root, std::string_view key) {
  return inner_->ListValueNames(root, key);
}
std::optional<std::vector<std::string>> JournalingMachine::ListSubKeys(RegistryRoot root, std::string_view key) {
  return inner_->ListSubKeys(root, key);
}
std::optional<std::string> JournalingMachine::ReadIni(std::string_view file, std::string_view section,
                                                      std::string_view key) {
  return inner_->ReadIni(file, section, key);
}
std::shared_ptr<void> JournalingMachine::HoldOpen(std::string_view path) { return inner_->HoldOpen(path); }
void JournalingMachine::BroadcastEnvironmentChange() { inner_->BroadcastEnvironmentChange(); }

// This run's kept originals are invisible to the engine: a folder holding only them is empty, and
// a "Delete Files" over the folder does not see them.
bool JournalingMachine::FolderIsEmpty(std::string_view folder) {
  // If the inner machine already calls the folder empty, no kept original needs to be looked at.
  if (inner_->FolderIsEmpty(folder)) return true;
  if (asides_.empty() && keptFolders_.empty()) return false;
  // When sub-folders cannot be listed, a recursive listing decides instead. Any file inside a
  // sub-folder, or any file that is not kept, means the folder is not empty.
  if (const auto only = HoldsOnlyKept(folder)) return *only;
  const auto files = inner_->ListFiles(folder, "*", true);
  if (files.empty()) return false;  // sub-folders
  for (const auto& file : files) {
    if (!file.relative.empty() || !asides_.count(Lower(file.path))) return false;
  }
  return true;
}

// Returns nullopt when the sub-folders cannot be listed. Otherwise it is true only when every
// sub-folder is a kept folder and every direct file is a kept original.
std::optional<bool> JournalingMachine::HoldsOnlyKept(std::string_view folder) {
  const auto folders = inner_->ListFolders(folder);
  if (!folders) return std::nullopt;
  for (const auto& sub : *folders) {
    if (!keptFolders_.count(Lower(sub))) return false;
  }
  for (const auto& file : inner_->ListFiles(folder, "*", false)) {
    if (!asides_.count(Lower(file.path))) return false;
  }
  return true;
}

bool JournalingMachine::IsKept(std::string_view path) const {
  const std::string lower = Lower(path);
  if (asides_.count(lower)) return true;
  for (const auto& [kept, place] : keptFolders_) {
    // The backslash check keeps a kept folder c:\p.~x from matching c:\p.~xy\f.
    if (lower.size() > kept.size() && lower.compare(0, kept.size(), kept) == 0 && lower[kept.size()] == '\\') {
      return true;
    }
  }
  return false;
}

std::vector<FoundFile> JournalingMachine::ListFiles(std::string_view folder, std::string_view mask, bool recurse) {
  auto files = inner_->ListFiles(folder, mask, recurse);
  if (!asides_.empty() || !keptFolders_.empty()) {
    std::erase_if(files, [&](const FoundFile& file) { return IsKept(file.path); });
  }
  return files;
}

// ---- Machine: changes

ErrorCode JournalingMachine::CopyFile(std::string_view source, std::string_view target, const CopyProgress& progress) {
  const std::string targetPath(target);
  const auto targetInfo = inner_->GetFileInfo(targetPath);
  // A missing target is copied straight into place.
  if (!targetInfo) {
    // Nothing to keep: the copy goes straight to its place, and the way back is to remove what is
    // there, whole or in part. The copy refuses a target that appeared meanwhile, which is then
    // replaced the careful way below.
    const std::size_t seq = nextSeq_;
    if (const ErrorCode failed = Journal("created", {targetPath})) return failed;
    const ErrorCode copied = Changing([&] { return inner_->CopyToNewFile(source, targetPath, progress); });
    if (copied == kOk) {
      Touched(targetPath);
      return kOk;
    }
    // Any other failure removes whatever part of the copy was written; the "created" entry stays.
    if (copied != kErrorFileExists && copied != kErrorAlreadyExists) {
      (void)journal::RemoveFile(*inner_, targetPath);
      return copied;
    }
    // The target appeared meanwhile, so the entry is cancelled. If the target is gone again, the
    // copy's error is returned; otherwise the copy goes on to replace it.
    Cancel(seq);
    if (!inner_->GetFileInfo(targetPath)) return copied;
  }
  // With no source, the inner copy fails and reports that itself, and nothing is journaled.
  if (!inner_->GetFileInfo(source)) return Changing([&] { return inner_->CopyFile(source, target, progress); });
  // targetInfo is empty when the target appeared after the first check, so it is read again.
  if (const ErrorCode blocked = ReplaceBlocked(targetPath, targetInfo ? targetInfo : inner_->GetFileInfo(targetPath))) {
    return blocked;
  }
  // The copy lands under a temporary name and replaces the target only when it is whole. One
  // entry covers the three steps (copy, keep the old target aside, move the copy in).
  const std::string temporary = NameBeside(targetPath, ".tmp");
  const std::string aside = NameBeside(targetPath, "");
  if (const ErrorCode failed = Journal("copied", {temporary, targetPath, aside})) return failed;
  if (const ErrorCode failed = Changing([&] { return inner_->CopyFile(source, temporary, progress); })) {
    (void)journal::RemoveFile(*inner_, temporary);
    return failed;
  }
  if (const ErrorCode failed = Changing([&] { return inner_->MoveFile(targetPath, aside, false); })) {
    (void)journal::RemoveFile(*inner_, temporary);
    return failed;
  }
  // The old target now sits aside, so it is hidden like any kept original.
  asides_[Lower(aside)] = aside;
  if (const ErrorCode failed = Changing([&] { return inner_->MoveFile(temporary, targetPath, false); })) {
    (void)journal::RemoveFile(*inner_, temporary);
    // If the copy cannot be moved in, the old target goes back to its place. Only if that works is
    // it no longer treated as kept.
    if (Changing([&] { return inner_->MoveFile(aside, targetPath, false); }) == kOk) asides_.erase(Lower(aside));
    return failed;
  }
  Touched(targetPath);
  return kOk;
}

ErrorCode JournalingMachine::MoveFile(std::string_view from, std::string_view to, bool replace) {
  const std::string fromPath(from), toPath(to);
  auto passThrough = [&] { return Changing([&] { return inner_->MoveFile(from, to, replace); }); };
  const auto fromInfo = inner_->GetFileInfo(fromPath);
  // A missing source fails on its own, so nothing is journaled.
  if (!fromInfo) return passThrough();
  Touched(fromPath);
  Touched(toPath);
  // A change of case only gets a "case" entry.
  if (Lower(fromPath) == Lower(toPath)) {
    if (const ErrorCode failed = Journal("case", {fromPath, toPath})) return failed;
    return passThrough();
  }
  const auto toInfo = inner_->GetFileInfo(toPath);
  bool replacing = false;
  if (toInfo) {
    if (!replace || toInfo->directory) return passThrough();  // fails on its own
    if (const ErrorCode blocked = ReplaceBlocked(toPath, toInfo)) return blocked;
    // The target that would be replaced is kept aside first, so its bytes survive the move.
    if (const ErrorCode failed = KeepAside(toPath)) return failed;
    replacing = true;
  }
  ErrorCode failed = Journal("moved", {fromPath, toPath});
  if (!failed) failed = Changing([&] { return inner_->MoveFile(fromPath, toPath, false); });
  // When the move fails, the kept target is moved back.
  if (failed && replacing) PutBackAside(toPath);
  return failed;
}

ErrorCode JournalingMachine::DeleteFile(std::string_view path) {
  const std::string target(path);
  const auto info = inner_->GetFileInfo(target);
  // Missing paths and folders pass through, and the inner delete decides.
  if (!info || info->directory) return Changing([&] { return inner_->DeleteFile(path); });
  // What would stop the delete (in use, read-only) stops the rename aside as well.
  return KeepAside(target);
}

// Only files get an entry with their old attributes; folders pass through unjournaled.
ErrorCode JournalingMachine::SetAttributes(std::string_view path, std::uint32_t attributes) {
  const auto info = inner_->GetFileInfo(path);
  if (info && !info->directory) {
    if (const ErrorCode failed = Journal("attributes", {std::string(path), std::to_string(info->attributes)})) {
      return failed;
    }
  }
  return Changing([&] { return inner_->SetAttributes(path, attributes); });
}

// Only files get an entry with their old last write time.
ErrorCode JournalingMachine::SetFileTime(std::string_view path, std::uint64_t lastWrite) {
  const auto info = inner_->GetFileInfo(path);
  if (info && !info->directory) {
    if (const ErrorCode failed = Journal("time", {std::string(path), std::to_string(info->lastWrite)})) return failed;
  }
  return Changing([&] { return inner_->SetFileTime(path, lastWrite); });
}

ErrorCode JournalingMachine::CreateFolder(std::string_view folder) {
  // Only a folder that is not there yet is journaled; an existing one passes through.
  if (!inner_->GetFileInfo(folder)) {
    if (const ErrorCode failed = Journal("folder-created", {WithoutTrailingSlash(folder)})) return failed;
  }
  return Changing([&] { return inner_->CreateFolder(folder); });
}

ErrorCode JournalingMachine::RemoveFolder(std::string_view folder) {
  const std::string path = WithoutTrailingSlash(folder);
  const auto info = inner_->GetFileInfo(path);
  // A missing path, or a file in its place, passes through so that the inner call reports it.
  if (!info || !info->directory) return Changing([&] { return inner_->RemoveFolder(folder); });
  if (!inner_->FolderIsEmpty(path)) {
    const auto onlyKept = HoldsOnlyKept(path);
    // When the sub-folders could not be listed, FolderIsEmpty's recursive check decides instead.
    if (onlyKept ? !*onlyKept : !FolderIsEmpty(path)) {
      return Changing([&] { return inner_->RemoveFolder(folder); });  // not empty: fails
    }
    if (onlyKept) {
      // Only this run's kept originals are left: the folder goes aside with them in one rename,
      // still kept, and with it goes what an uninstall would otherwise move up file by file.
      const std::string aside = NameBeside(path, "");
      if (const ErrorCode failed = Journal("folder-kept", {path, aside})) return failed;
      if (const ErrorCode failed = Changing([&] { return inner_->MoveFile(path, aside, false); })) return failed;
      const std::string prefix = Lower(path) + "\\";
      // Rebases every place under the folder onto its aside name. For example,
      // C:\p\f.dll.~abcd1234.2 becomes C:\p.~abcd1234.4\f.dll.~abcd1234.2. The moved entries are
      // merged in after the loop, so the loop never sees them again.
      auto moveUnder = [&](std::map<std::string, std::string>& places) {
        std::map<std::string, std::string> moved;
        for (auto it = places.begin(); it != places.end();) {
          if (it->first.compare(0, prefix.size(), prefix) != 0) {
            ++it;
            continue;
          }
          const std::string place = aside + it->second.substr(path.size());
          moved[Lower(place)] = place;
          it = places.erase(it);
        }
        places.merge(moved);
      };
      moveUnder(asides_);
      moveUnder(keptFolders_);
      keptFolders_[Lower(aside)] = aside;
      // The folder has already left its path through the rename, so no "folder-removed" entry or
      // remove call follows.
      return kOk;
    }
    // Only this run's kept originals are left: they move up to the parent, still kept.
    const std::string parent = ParentOf(path);
    // Reached only when the sub-folders could not be listed. Each file gets a free name beside its
    // own name in the parent, and nextSeq_ grows with each entry.
    for (const auto& file : inner_->ListFiles(path, "*", false)) {
      const std::string place = NameBeside(parent + "\\" + NameOf(file.path), "");
      if (const ErrorCode failed = Journal("relocated", {file.path, place})) return failed;
      if (const ErrorCode failed = Changing([&] { return inner_->MoveFile(file.path, place, false); })) return failed;
      asides_.erase(Lower(file.path));
      asides_[Lower(place)] = place;
    }
  }
  if (const ErrorCode failed = Journal("folder-removed", {path})) return failed;
  return Changing([&] { return inner_->RemoveFolder(folder); });
}

ErrorCode JournalingMachine::WriteFile(std::string_view path, std::string_view bytes) {
  const std::string target(path);
  // The whole old contents are journaled before any byte is written.
  if (const ErrorCode failed = KeepFileBytes(target)) return failed;
  Touched(target);
  return Changing([&] { return inner_->WriteFile(path, bytes); });
}

ErrorCode JournalingMachine::AppendFile(std::string_view path, std::string_view bytes) {
  const std::string target(path);
  const auto info = inner_->GetFileInfo(target);
  if (!info || !info->directory) {
    // The fields are the path, the existence flag, the old size, the attributes and the last write
    // time. A folder is not journaled.
    std::vector<std::string> fields{target, info ? "1" : "0", info ? std::to_string(info->size) : "0",
                                    info ? std::to_string(info->attributes) : "0",
                                    info ? std::to_string(info->lastWrite) : "0"};
    if (const ErrorCode failed = Journal("size", std::move(fields))) return failed;
  }
  Touched(target);
  return Changing([&] { return inner_->AppendFile(path, bytes); });
}

ErrorCode JournalingMachine::TruncateFile(std::string_view path, std::uint64_t size) {
  const std::string target(path);
  const auto info = inner_->GetFileInfo(target);
  if (info && !info->directory) {
    const auto bytes = inner_->ReadFile(target);
    if (!bytes) return kErrorAccessDenied;
    const std::string attributes = std::to_string(info->attributes), time = std::to_string(info->lastWrite);
    // Growing, or keeping the size, records only the old size. Shrinking keeps the cut bytes:
    // truncating a 10-byte file to 4 journals "tail" with 4 and the last 6 bytes.
    const ErrorCode failed =
        size >= bytes->size()
            ? Journal("size", {target, "1", std::to_string(bytes->size()), attributes, time})
            : Journal("tail", {target, std::to_string(size), bytes->substr(static_cast<std::size_t>(size)), attributes,
                               time});
    if (failed) return failed;
  }
  Touched(target);
  return Changing([&] { return inner_->TruncateFile(path, size); });
}

// The system keeps the schedule in one registry value; keeping that value keeps the schedule.
ErrorCode JournalingMachine::ScheduleAtRestart(std::string_view source, std::string_view target) {
  // The value is kept from the 64-bit view and tagged "x64". The run's mode is set back before any
  // failure is returned.
  inner_->SetBitness("x64");
  const ErrorCode failed = KeepRegistryValue(RegistryRoot::kLocalMachine, kSessionManagerKey, kPendingRenamesValue, "x64");
  inner_->SetBitness(bitness_);
  if (failed) return failed;
  return Changing([&] { return inner_->ScheduleAtRestart(source, target); });
}

ErrorCode JournalingMachine::WriteValue(RegistryRoot root, std::string_view key, std::string_view name,
                                        const RegistryData& data) {
  // Kept even when the value is missing (flag "0"), so that a restore knows the value is new.
  if (const ErrorCode failed = KeepRegistryValue(root, key, name)) return failed;
  return Changing([&] { return inner_->WriteValue(root, key, name, data); });
}

ErrorCode JournalingMachine::DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) {
  // A missing value has nothing to keep.
  if (inner_->ReadValue(root, key, name)) {
    if (const ErrorCode failed = KeepRegistryValue(root, key, name)) return failed;
  }
  return Changing([&] { return inner_->DeleteValue(root, key, name); });
}

ErrorCode JournalingMachine::DeleteKey(RegistryRoot root, std::string_view key) {
  // The root itself, a key that trims to "", is never kept.
  if (inner_->KeyExists(root, key) && !Trimmed(key).empty()) {
    if (const ErrorCode failed = KeepKeyTree(root, key)) return failed;
  }
  return Changing([&] { return inner_->DeleteKey(root, key); });
}

ErrorCode JournalingMachine::DeleteTree(RegistryRoot root, std::string_view key) {
  if (inner_->KeyExists(root, key) && !Trimmed(key).empty()) {
    if (const ErrorCode failed = KeepKeyTree(root, key)) return failed;
  }
  return Changing([&] { return inner_->DeleteTree(root, key); });
}

ErrorCode JournalingMachine::CreateKey(RegistryRoot root, std::string_view key) {
  // Only the trimmed key is recorded, and only when it is missing.
  if (!inner_->KeyExists(root, key)) {
    if (const ErrorCode failed = Journal("keys-created", {RootText(root), Trimmed(key)})) return failed;
  }
  return Changing([&] { return inner_->CreateKey(root, key); });
}

// Only the first edit of an INI file in a run keeps its bytes: restoring them undoes every later
// edit too. Any other change to the file ends that, since the file may then be another one.
ErrorCode JournalingMachine::WriteIni(std::string_view file, std::string_view section, std::string_view key,
                                      const std::optional<std::string>& value) {
  const std::string path(file);
  // The first edit keeps the bytes and marks the file. Touched removes the mark again.
  if (!iniKept_.count(Lower(path))) {
    if (const ErrorCode failed = KeepFileBytes(path)) return failed;
    iniKept_.insert(Lower(path));
  }
  return Changing([&] { return inner_->WriteIni(file, section, key, value); });
}

ErrorCode JournalingMachine::CreateShortcut(const ShortcutSpec& shortcut) {
  const std::string& link = shortcut.linkFile;
  const auto info = inner_->GetFileInfo(link);
  bool replacing = false;
  // An existing link file is kept aside after the same blocking check as a replace. A folder at
  // the link path is not journaled.
  if (info && !info->directory) {
    if (const ErrorCode blocked = ReplaceBlocked(link)) return blocked;
    if (const ErrorCode failed = KeepAside(link)) return failed;
    replacing = true;
  } else if (!info) {
    if (const ErrorCode failed = Journal("created", {link})) return failed;
  }
  Touched(link);
  const ErrorCode failed = Changing([&] { return inner_->CreateShortcut(shortcut); });
  // A failed create moves the kept link back.
  if (failed && replacing) PutBackAside(link);
  return failed;
}

}  // namespace vantrel::native
