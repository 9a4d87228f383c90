/*
 * Reads, writes and inspects files through the Win32 ANSI file calls, and turns failures into
 * Win32Error exceptions that name the path. Open handles are held in UniqueFile or
 * UniqueFindHandle, so they close when a function returns or throws. All reads and writes go
 * through ReadExactly and WriteExactly, which split large counts into chunks and loop until every
 * byte has moved. ReplaceFileContents writes a temporary file beside the target and then moves it
 * over the target, while StageThroughFile sends bytes through a file that the system deletes when
 * it is closed.
 */
#include "vantrel/platform/file_io.h"

#include "vantrel/platform/unique_resource.h"
#include "vantrel/platform/win32_error.h"

namespace vantrel::platform {

namespace {

DWORD Attributes(const std::string& path) noexcept { return ::GetFileAttributesA(path.c_str()); }

void ReadExactly(HANDLE file, char* data, std::size_t count, const std::string& path) {
  while (count > 0) {
    // ReadFile takes a DWORD count, so each call asks for at most 0x40000000 bytes (1 GiB). A 3.5
    // GiB request therefore takes four calls, and the last one is for 0.5 GiB.
    const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    DWORD read = 0;
    ThrowIfFalse(::ReadFile(file, data, chunk, &read, nullptr), "cannot read " + path);
    // A successful read of zero bytes means the end of the file was reached. Without this check a
    // short file would loop forever, so it is reported as ERROR_HANDLE_EOF instead.
    if (read == 0) throw Win32Error("cannot read " + path + ": file is shorter than expected", ERROR_HANDLE_EOF);
    data += read;
    count -= read;
  }
}

void WriteExactly(HANDLE file, const char* data, std::size_t count, const std::string& path) {
  while (count > 0) {
    // Uses the same 1 GiB chunking as ReadExactly. A partial write moves forward by the bytes
    // actually written, and the loop sends the rest.
    const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    DWORD written = 0;
    ThrowIfFalse(::WriteFile(file, data, chunk, &written, nullptr), "cannot write " + path);
    data += written;
    count -= written;
  }
}

UniqueFile OpenForReading(const std::string& path) {
  // Sharing both read and write lets the file be opened even while another process holds it open
  // for writing.
  UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw Win32Error("cannot open " + path, ::GetLastError());
  return file;
}

}  // namespace

// Any failure of GetFileAttributesA, such as a missing path or denied access, counts as not
// existing. A folder at the path also gives false.
bool FileExists(const std::string& path) noexcept {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) noexcept {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::uint64_t> FileSizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = ::GetLastError();
    // Only a missing file or a missing folder along the path means absent. Other errors, such as
    // access denied, are thrown so they are not mistaken for absence.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    throw Win32Error("cannot read the attributes of " + path, error);
  }
  // The size arrives as two 32-bit halves. For example, high 1 and low 5 give 4294967301 bytes.
  return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string ReadFileRange(const std::string& path, std::uint64_t offset, std::size_t count) {
  UniqueFile file = OpenForReading(path);
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  // Seeking past the end succeeds, and the ReadExactly call that follows then throws on the short
  // read.
  ThrowIfFalse(::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN), "cannot seek in " + path);
  std::string bytes(count, '\0');
  ReadExactly(file.get(), bytes.data(), count, path);
  return bytes;
}

std::string ReadWholeFile(const std::string& path) {
  UniqueFile file = OpenForReading(path);
  LARGE_INTEGER size{};
  ThrowIfFalse(::GetFileSizeEx(file.get(), &size), "cannot read the size of " + path);
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  ReadExactly(file.get(), bytes.data(), bytes.size(), path);
  return bytes;
}

std::optional<std::string> TryReadWholeFile(const std::string& path) noexcept {
  try {
    // Every exception, including failures to open, read or allocate, becomes an empty optional.
    return ReadWholeFile(path);
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<std::string> ListFileNames(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  const UniqueFindHandle search(::FindFirstFileA(pattern.c_str(), &found));
  // A pattern with no matches gives an empty list rather than an error.
  if (!search) return names;
  do {
    // Folders are skipped, including the "." and ".." entries. The list holds bare file names, not
    // full paths.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(found.cFileName);
  } while (::FindNextFileA(search.get(), &found));
  return names;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  // CREATE_ALWAYS truncates an existing file. Share mode 0 keeps other openers out while the file
  // is being written.
  UniqueFile file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw Win32Error("cannot create " + path, ::GetLastError());
  WriteExactly(file.get(), bytes.data(), bytes.size(), path);
}

void ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const std::size_t cut = path.find_last_of("\\/");
  // The temporary file goes in the target's own folder so the final move stays on one volume. A
  // bare name such as "a.txt" uses the current folder.
  const std::string folder = cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
  char temporary[MAX_PATH + 1] = {};
  // With unique set to 0, GetTempFileNameA also creates an empty file under the generated name.
  // That file must be removed if any later step fails.
  if (::GetTempFileNameA(folder.c_str(), "vnt", 0, temporary) == 0) {
    throw Win32Error("cannot create a temporary file beside " + path, ::GetLastError());
  }
  try {
    {
      // The inner scope closes the handle before MoveFileExA runs, because it was opened with no
      // sharing.
      UniqueFile file(::CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file) throw Win32Error(std::string("cannot create ") + temporary, ::GetLastError());
      WriteExactly(file.get(), bytes.data(), bytes.size(), temporary);
      // Flushing before the handle closes puts the new contents on disk before the move shows them
      // under the target name.
      ThrowIfFalse(::FlushFileBuffers(file.get()), std::string("cannot flush ") + temporary);
    }
    // MOVEFILE_REPLACE_EXISTING overwrites the target. MOVEFILE_WRITE_THROUGH makes the call
    // return only after the move has been written to disk.
    ThrowIfFalse(::MoveFileExA(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH),
                 "cannot replace " + path);
  } catch (...) {
    ::DeleteFileA(temporary);
    // Any failure deletes the temporary file and then rethrows the original exception unchanged.
    throw;
  }
}

std::string StageThroughFile(const std::string& path, std::string_view bytes) {
  // FILE_FLAG_DELETE_ON_CLOSE removes the file when the handle closes, including when a throw
  // unwinds it. CREATE_ALWAYS overwrites any existing file at path.
  UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!file) throw Win32Error("cannot create " + path, ::GetLastError());
  WriteExactly(file.get(), bytes.data(), bytes.size(), path);
  LARGE_INTEGER start{};
  // Writing left the file pointer at the end, so it is rewound to byte 0. The returned text is
  // what the file system gives back.
  ThrowIfFalse(::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN), "cannot seek in " + path);
  std::string back(bytes.size(), '\0');
  ReadExactly(file.get(), back.data(), back.size(), path);
  return back;
}

}  // namespace vantrel::platform
