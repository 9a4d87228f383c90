#pragma once
// Whole-file and byte-range file access with 8-bit paths. Failures throw Win32Error naming the call
// and the path; a missing file is an answer (FileExists, std::optional), not a failure.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::platform {

bool FileExists(const std::string& path) noexcept;       // exists and is not a folder
bool DirectoryExists(const std::string& path) noexcept;  // exists and is a folder

// Size of an existing file; nullopt when it does not exist.
std::optional<std::uint64_t> FileSizeOf(const std::string& path);

// Reads count bytes from offset with one read on a read-only handle (others may read the file at
// the same time). Throws when the file is shorter.
std::string ReadFileRange(const std::string& path, std::uint64_t offset, std::size_t count);
std::string ReadWholeFile(const std::string& path);
// The whole file, or nullopt when it is missing or cannot be read: for optional files whose absence
// the caller treats as empty.
std::optional<std::string> TryReadWholeFile(const std::string& path) noexcept;

// Names (without folder) of the files, not folders, that a pattern such as "C:\dir\*.dat" matches,
// in the order the file system lists them; empty when none match or the folder cannot be read.
std::vector<std::string> ListFileNames(const std::string& pattern);

// Creates or truncates the file and writes the bytes with one write.
void WriteWholeFile(const std::string& path, std::string_view bytes);

// Writes the bytes to a new file beside path, flushes it and moves it over path, so a kill or a
// failure at any moment leaves either the old contents or the new ones, never a torn file. On
// failure the old file is untouched and the temporary file removed.
void ReplaceFileContents(const std::string& path, std::string_view bytes);

// Writes bytes to a new file at path and reads them back through the same handle, which nobody
// else may open meanwhile; the file is gone when this returns. Staging through the temporary
// folder this way means what is read is what was written, even in a folder that other processes
// of the user can write to.
std::string StageThroughFile(const std::string& path, std::string_view bytes);

}  // namespace vantrel::platform
