#pragma once
// Putting one file in place: clearing a target that may be in use, the placeholder that is moved
// over a target which cannot be cleared at the next restart, the byte-counted copy and the retry
// loop around it. Shared by "Install Files" and "Copy/Move Local Files".

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vantrel/native/apply_context.h"

namespace vantrel::native {

struct PreparedTarget {
  std::string writePath;  // the target, or the placeholder that replaces it at the next restart
  bool placeholder = false;
  // A file stays at writePath until the copy replaces it: a file found there after a failed copy
  // proves nothing.
  bool occupied = false;
};

// Clears the way to target before a file is written there. A file that can be opened exclusively
// stays in place (with its read-only, hidden and system attributes cleared) until the new file
// replaces it, so that a failed copy never leaves the target missing. A file in use is moved aside
// (ForceRemove); one that cannot even be moved gets a placeholder: the new file is written there
// and replaces the target at the next restart, and the run then needs a restart.
PreparedTarget PrepareTarget(ApplyContext& context, std::string_view target);

struct CopyAttempt {
  ErrorCode code = kOk;
  bool stopped = false;  // the thread was asked to stop: the record fails without a question
};

// One attempt of the byte-counted copy: NATIVE_PROGRESS is saved to NATIVE_PROGRESS_BACKUP and put
// back when the copy fails, so a retried copy never counts its bytes twice. Bytes are counted from
// the copy's progress in a deferred run or a file-bearing command. When the counted copy fails and
// plainFallback is set, a plain copy follows in the same attempt, announced with fallbackBytes.
CopyAttempt CountedCopy(ApplyContext& context, std::string_view source, std::string_view writePath,
                        bool plainFallback, std::uint64_t fallbackBytes);

enum class PlaceResult { kDone, kFailed, kAborted, kStopped };

// Runs attempt through the retry loop. A failed attempt that still leaves a complete file (the size
// of the source) at a write path that was free counts as done; when the attempt finally fails, an
// incomplete file it left at a free write path is removed, so that nothing half-written stays
// behind without an undo record.
PlaceResult PlaceFile(ApplyContext& context, const PreparedTarget& prepared, std::optional<std::uint64_t> sourceSize,
                      const std::function<CopyAttempt()>& attempt, const std::function<std::string(ErrorCode)>& message);

}  // namespace vantrel::native
