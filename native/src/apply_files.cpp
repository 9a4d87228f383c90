// "Install Files": the file group of the command's header copied from the data folder into the
// target folder, file by file.

#include <cstdint>
#include <string>

#include "file_placement.h"
#include "record_values.h"
#include "vantrel/native/apply_operations.h"
#include "vantrel/script/ascii.h"

namespace vantrel::native {

namespace {

constexpr std::string_view kOpeningMark = "NEWHEADER";

// Value positions of an "Install Files" record.
enum InstallFilesValue : std::size_t {
  kHeader = 0,
  kTargetFolder = 1,
  kReadOnly = 2,
  kHidden = 3,
  kSystem = 4,
  kAllRequired = 5,
  kSelfRegister = 6,
  kShared = 7,
  kPermanent = 8,
  kOnlyIfAbsent = 9,
};

struct InstallFilesRecord {
  std::string header;
  std::string targetFolder;
  std::uint32_t attributes = attribute::kNormal;
  bool allRequired = false;
  bool selfRegister = false;
  bool shared = false;
  bool permanent = false;
  bool onlyIfAbsent = false;
};

InstallFilesRecord ReadRecord(const std::vector<std::string>& values) {
  InstallFilesRecord record;
  record.header = ValueAt(values, kHeader);
  record.targetFolder = WithBackslash(ValueAt(values, kTargetFolder));
  if (FlagAt(values, kReadOnly)) record.attributes |= attribute::kReadOnly;
  if (FlagAt(values, kHidden)) record.attributes |= attribute::kHidden;
  if (FlagAt(values, kSystem)) record.attributes |= attribute::kSystem;
  record.allRequired = FlagAt(values, kAllRequired);
  record.selfRegister = FlagAt(values, kSelfRegister);
  record.shared = FlagAt(values, kShared);
  record.permanent = FlagAt(values, kPermanent);
  record.onlyIfAbsent = FlagAt(values, kOnlyIfAbsent);
  return record;
}

enum class FileResult { kInstalled, kSkipped, kNotInstalled, kFailRecord };

FileResult InstallOneFile(ApplyContext& context, const InstallFilesRecord& record, const FilePair& pair) {
  Machine& machine = context.machine;
  const std::string source = WithBackslash(context.state.dataFolder) + pair.source;
  const std::string destination = record.targetFolder + (pair.second.empty() ? "" : WithBackslash(pair.second));
  const std::string target = destination + std::string(FileNamePart(pair.source));

  if (!context.ReportProgress(target, 0)) return FileResult::kFailRecord;
  const auto existing = machine.GetFileInfo(target);
  if (record.onlyIfAbsent && existing) return FileResult::kSkipped;
  const OverwriteAnswer answer = context.AskOverwrite(source, target);
  if (answer.abort) return FileResult::kFailRecord;
  if (!answer.overwrite) return FileResult::kNotInstalled;

  // Shared counts start at 2 for a file that was there before this copy (later issue).
  [[maybe_unused]] const bool existedBefore = existing.has_value();
  const PreparedTarget prepared = PrepareTarget(context, target);
  if (!FolderExists(machine, destination) && !EnsureFolder(context, destination)) return FileResult::kFailRecord;

  // A permanent file stays on uninstall; a shared file is removed through its share count.
  const bool undoable = !record.permanent && !record.shared;
  if (undoable) context.AddUndoRecord("Create File", {target});
  const auto sourceInfo = machine.GetFileInfo(source);
  const std::uint64_t size = sourceInfo ? sourceInfo->size : 0;
  const PlaceResult placed = PlaceFile(
      context, prepared, sourceInfo ? std::optional<std::uint64_t>(size) : std::nullopt,
      [&] { return CountedCopy(context, source, prepared.writePath, true, size); },
      [&](ErrorCode code) { return machine.ErrorText(code) + "\r\r" + prepared.writePath; });
  if (placed != PlaceResult::kDone) {
    if (undoable) context.DropLastUndoRecord();
    return placed == PlaceResult::kFailed ? FileResult::kNotInstalled : FileResult::kFailRecord;
  }

  // ---- Extension point (later issue): self-registration and shared counts.
  // Self-registering (record.selfRegister): ReportProgress("regsvr32 " + target, 0); register now, or
  // through a run-once entry when prepared.placeholder; unless permanent or shared the undo record
  // "Register File" with the target; log "          < regsvr32 " + target + " >".
  // Shared (record.shared): the SharedDlls count of target (existedBefore: 2 when absent); unless
  // permanent the undo record "Share File" / "Share Self Registering File"; log "          < share ...".

  if (record.attributes != attribute::kNormal) {
    // Normal is only meaningful alone; with other bits the system is given those bits.
    const std::uint32_t bits = record.attributes & ~attribute::kNormal;
    const StepResult set = context.WithRetry([&] { return machine.SetAttributes(prepared.writePath, bits); },
                                             [&](ErrorCode code) { return machine.ErrorText(code) + "\r\r" + prepared.writePath; });
    if (set.aborted) return FileResult::kFailRecord;
    context.Log("          < attributes " + target + " >");
  }
  context.Log("        < " + destination + std::string(FileNamePart(pair.source)) + " >");
  return FileResult::kInstalled;
}

}  // namespace

std::vector<FilePair> FileGroup(const std::vector<std::string>& table, std::string_view header) {
  std::vector<FilePair> files;
  std::size_t i = 0;
  for (; i + 1 < table.size(); i += 2) {
    if (table[i + 1] == kOpeningMark && script::IEquals(table[i], header)) break;
  }
  for (i += 2; i + 1 < table.size() && table[i + 1] != kOpeningMark; i += 2) files.push_back({table[i], table[i + 1]});
  return files;
}

bool ApplyInstallFiles(ApplyContext& context) {
  context.sizedOperation = true;
  const InstallFilesRecord record = ReadRecord(context.values);
  for (const FilePair& pair : FileGroup(context.state.nativeFileTable, record.header)) {
    switch (InstallOneFile(context, record, pair)) {
      case FileResult::kInstalled:
      case FileResult::kSkipped:
        break;
      case FileResult::kNotInstalled:
        if (record.allRequired) return false;
        break;
      case FileResult::kFailRecord:
        return false;
    }
  }
  return true;
}

}  // namespace vantrel::native
