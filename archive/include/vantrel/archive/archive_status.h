#pragma once
// Outcome of an archive operation: a code that maps one to one onto the library's public error
// numbers, and a sentence for logs and tests ("entry 'a/b.txt': CRC mismatch").

#include <cstdint>
#include <string>
#include <utility>

namespace vantrel::archive {

enum class ArchiveErrorCode : int32_t {
  kNone = 0,
  kNotFound = 1001,       // the archive file does not exist
  kIllegalPath = 1002,    // absolute, drive-qualified or climbing entry path
  kUnsupported = 1003,    // not an archive, unsupported method, wrong or missing password
  kCorrupt = 1004,        // damaged or truncated; size or CRC mismatch
  kWrite = 1005,          // a target (or the archive being written) could not be written
  kCancelled = 1006,      // a caller's callback answered stop
  kBadArgument = 1007,    // invalid argument
  kEntryNotFound = 1008,  // a requested entry is not in the archive
};

class [[nodiscard]] ArchiveStatus {
 public:
  ArchiveStatus() = default;
  ArchiveStatus(ArchiveErrorCode code, std::string message) : code_(code), message_(std::move(message)) {}

  static ArchiveStatus Ok() { return {}; }

  bool IsOk() const noexcept { return code_ == ArchiveErrorCode::kNone; }
  ArchiveErrorCode Code() const noexcept { return code_; }
  const std::string& Message() const noexcept { return message_; }

 private:
  ArchiveErrorCode code_ = ArchiveErrorCode::kNone;
  std::string message_;
};

}  // namespace vantrel::archive
