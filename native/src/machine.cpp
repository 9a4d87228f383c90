/*
 * Supplies Machine's default behaviour: the optional abilities (holding a path open, listing
 * folders, registry value names and subkeys) return nothing, appends are routed through
 * AppendFile, and move and copy check their preconditions before calling MoveFile or CopyFile.
 */
#include "vantrel/native/machine.h"

namespace vantrel::native {

// Anchors Machine's vtable in this library.
Machine::~Machine() = default;

FileAppender::~FileAppender() = default;

std::shared_ptr<void> Machine::HoldOpen(std::string_view) { return nullptr; }

namespace {

// Holds no file handle: each Append passes the bytes to the machine's AppendFile with the stored
// path, so the Machine must outlive the appender.
class AppendEachTime final : public FileAppender {
 public:
  AppendEachTime(Machine& machine, std::string path) : machine_(machine), path_(std::move(path)) {}
  ErrorCode Append(std::string_view bytes) override { return machine_.AppendFile(path_, bytes); }

 private:
  Machine& machine_;
  std::string path_;
};

}  // namespace

std::unique_ptr<FileAppender> Machine::OpenForAppend(std::string_view path) {
  return std::make_unique<AppendEachTime>(*this, std::string(path));
}

// The first failing check decides the code: missing file, then read-only, then not exclusively
// openable, and only then the move.
ErrorCode Machine::MoveAside(std::string_view file, std::string_view aside) {
  const auto info = GetFileInfo(file);
  if (!info) return kErrorFileNotFound;
  if (info->attributes & attribute::kReadOnly) return kErrorAccessDenied;
  if (!CanOpenExclusively(file)) return kErrorSharingViolation;
  return MoveFile(file, aside, false);
}

// An existing target is refused with kErrorFileExists, so CopyFile is only reached for a new
// target.
ErrorCode Machine::CopyToNewFile(std::string_view source, std::string_view target, const CopyProgress& progress) {
  if (GetFileInfo(target)) return kErrorFileExists;
  return CopyFile(source, target, progress);
}

// These defaults return nullopt rather than an empty vector, so "not supported" stays distinct
// from "nothing found".
std::optional<std::vector<std::string>> Machine::ListFolders(std::string_view) { return std::nullopt; }

std::optional<std::vector<std::string>> Machine::ListValueNames(RegistryRoot, std::string_view) {
  return std::nullopt;
}

std::optional<std::vector<std::string>> Machine::ListSubKeys(RegistryRoot, std::string_view) { return std::nullopt; }

}  // namespace vantrel::native
