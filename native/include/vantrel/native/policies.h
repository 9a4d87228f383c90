#pragma once
// The overwrite and error policies: what to do after a failed step (retry, ignore, abort) and
// whether an existing target file is replaced. The policy variables answer in advance; otherwise
// the five-button boxes ask, and a "to all" answer is written back into the variable so the
// question is not asked again in this run.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vantrel/native/apply_context.h"
#include "vantrel/native/apply_host.h"
#include "vantrel/native/machine.h"

namespace vantrel::native {

// Message table slots of the two boxes and the shortcut failure.
inline constexpr std::size_t kMsgErrorCaption = 43;
inline constexpr std::size_t kMsgTryAgain = 116;
inline constexpr std::size_t kMsgUnableToCreateShortcut = 117;
inline constexpr std::size_t kMsgOldFileDate = 118;
inline constexpr std::size_t kMsgOldFileVersion = 119;
inline constexpr std::size_t kMsgNewFileDate = 120;
inline constexpr std::size_t kMsgNewFileVersion = 121;
inline constexpr std::size_t kMsgOverwriteCaption = 122;
inline constexpr std::size_t kMsgOverwriteQuestion = 123;

// The active language's text of a slot, or the built-in English text when the host has none.
std::string PolicyMessage(ApplyHost& host, std::size_t slot);

// Version and date texts of a file as the overwrite box shows them.
struct FileDescription {
  std::string version;  // "1.2.3.4", or "<no version information>"
  std::string date;     // the system's "c" format, or "<unknown date>"
};
struct NewerCheck {
  bool newer = false;
  FileDescription source;
  FileDescription target;
};
NewerCheck SourceIsNewer(Machine& machine, std::string_view source, std::string_view target);

ApplyContext::ErrorAnswer AskError(ApplyHost& host, std::string_view message, std::int64_t code);
OverwriteAnswer AskOverwrite(ApplyHost& host, Machine& machine, std::string_view source, std::string_view target);

}  // namespace vantrel::native
