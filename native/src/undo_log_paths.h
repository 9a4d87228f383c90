#pragma once
// Path and key text helpers of the undo log: the walks up a registry key or folder path, and the
// checks that keep the foreign-log clean-up inside the cache root.

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::native::undo_paths {

std::string_view WithoutTrailingBackslashes(std::string_view path) noexcept;
// Up to and including the last backslash; empty when there is none.
std::string_view FolderPart(std::string_view path) noexcept;
// The path one level up (without trailing backslash); nullopt when there is no level above.
std::optional<std::string_view> Parent(std::string_view path) noexcept;
// A drive ("C:", "C:\"), a UNC server or share ("\\server", "\\server\share"), or nothing: folders
// that cannot be created or removed.
bool IsRoot(std::string_view folder) noexcept;
// A full path: drive letter and backslash, or UNC. No "." or ".." component.
bool IsPlainFullPath(std::string_view path) noexcept;
// True when path lies strictly below folder (case-insensitive, whole components).
bool IsBelow(std::string_view path, std::string_view folder) noexcept;

}  // namespace vantrel::native::undo_paths
