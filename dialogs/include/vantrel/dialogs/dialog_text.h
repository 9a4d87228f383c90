#pragma once
// Small text helpers of the dialog layer.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::dialogs {

// Two backslashes become one; a leading pair survives as two (a UNC prefix).
std::string CollapseBackslashes(std::string_view text);

// The deepest existing folder of TARGETDIR (collapsed): TARGETDIR as written when it exists, else
// the first existing ancestor with a trailing backslash (a missing drive stops at its root). Empty
// for an empty TARGETDIR or when the climb runs out of folders, never the current drive's root.
std::string NearestExistingFolder(std::string_view targetDir,
                                  const std::function<bool(const std::string&)>& directoryExists);

// "1,234 bytes", "2,048 KB", "1,536 MB"; the unit texts come from the message table when given.
std::string FormatSize(std::int64_t bytes, std::string_view bytesUnit = "bytes", std::string_view kbUnit = "KB",
                       std::string_view mbUnit = "MB");

// The character-set code of a CHARSET_OVERRIDE value (collapsed first), nullopt when the value
// names no character set.
std::optional<int> CharsetOverrideCode(std::string_view value);

// The text of a string list (Items, Lines): its lines joined with CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace vantrel::dialogs
