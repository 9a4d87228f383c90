/*
 * Implements the Windows side of the script's text commands: case mapping, short and long path
 * conversion, temporary files, reading a file whole or as a stream, appending a line, replacing a
 * file's content, INI lookups and environment values. The helpers in the anonymous namespace wrap
 * the 8-bit Win32 calls, mostly in loops that grow a buffer until the answer fits, and
 * WindowsTextSystem's methods combine them. ReplaceFileContent writes a temporary file beside the
 * target and renames it over the target. AppendLine opens with append access and first ends an
 * unfinished last line. RegisterWindowsTextCommands hands one shared instance to
 * RegisterTextCommands.
 */
#include "vantrel/script/win/text_system_win.h"

#include <windows.h>

#include <cstring>

#include "vantrel/platform/bitness.h"
#include "vantrel/platform/file_io.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/platform/win32_error.h"
#include "vantrel/script/commands/text_commands.h"

namespace vantrel::script {

namespace {

using platform::ThrowIfFalse;
using platform::UniqueFile;
using platform::Win32Error;

// The buffer size the INI query is given: a longer value is cut there.
constexpr DWORD kProfileBufferSize = 26000;
// Prefix of ReplaceFileContent's temporary file name; GetTempFileNameA uses at most its first
// three characters.
constexpr char kReplacementPrefix[] = "oru";

// A TextFileSource over a file handle it holds for its lifetime; each Read goes straight to
// ReadFile, with no buffering of its own.
class FileSource final : public TextFileSource {
 public:
  explicit FileSource(UniqueFile file) : file_(std::move(file)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    DWORD read = 0;
    // ReadFile takes a DWORD count, so requests are capped at 1 GiB and the caller sees a short
    // read: a 5 GiB request reads at most 0x40000000 bytes.
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    // A failed read reports 0 bytes, as the end of the file does.
    if (!::ReadFile(file_.get(), buffer, chunk, &read, nullptr)) return 0;
    return read;
  }

 private:
  UniqueFile file_;
};

// GetShortPathNameA and GetLongPathNameA share their buffer protocol: the length on success, the
// size needed (with the terminating zero) when the buffer is too small, 0 on failure.
std::optional<std::string> ConvertedPath(const std::string& path, DWORD(WINAPI* convert)(LPCSTR, LPSTR, DWORD)) {
  // The attribute check turns away a path that does not exist before either conversion runs.
  if (path.empty() || ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  std::string buffer(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = convert(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    // A result below the buffer size is a success and excludes the zero. For a 300-character path
    // the first call into the 260-byte buffer returns 301, the buffer grows to 301, and the second
    // call returns 300.
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length);
  }
}

// Length of the part of path that names no file: "C:\\", "\\\\server\\share\\", "\\" or nothing.
std::size_t RootLength(const std::string& path) {
  // "C:" alone gives 2 and "C:\x" gives 3, so a drive-relative path keeps no backslash in its
  // root.
  if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && path[2] == '\\' ? 3 : 2;
  // The root ends after the second backslash past the leading pair: "\\srv\sh\f" gives 9, and
  // "\\srv\sh" with no further backslash gives its whole length, 7.
  if (path.rfind("\\\\", 0) == 0) {
    std::size_t separators = 0;
    for (std::size_t i = 2; i < path.size(); ++i) {
      if (path[i] == '\\' && ++separators == 2) return i + 1;
    }
    return path.size();
  }
  return !path.empty() && path[0] == '\\' ? 1 : 0;
}

// Every component of an existing path spelt as the folder listing spells it (GetLongPathNameA
// expands short names but keeps the case it was given).
std::string SpelledAsOnDisk(const std::string& path) {
  if (path.rfind("\\\\?\\", 0) == 0) return path;
  const std::size_t root = RootLength(path);
  std::string result = path.substr(0, root);
  std::size_t start = root;
  // result always holds the already corrected prefix, so each lookup searches inside the parent as
  // the listing spells it.
  while (start < path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    // Empty components from doubled separators, "." and ".." are kept as written, and so are
    // wildcards, which FindFirstFileA would take as a pattern and match to some other name.
    if (!component.empty() && component != "." && component != ".." &&
        component.find_first_of("*?") == std::string::npos) {
      WIN32_FIND_DATAA data{};
      platform::UniqueFindHandle find(::FindFirstFileA((result + component).c_str(), &data));
      // Only a component that is found takes the listing's spelling: "c:\program files\x" may
      // become "c:\Program Files\x", and the root keeps the case it was given.
      if (find) component = data.cFileName;
    }
    result += component;
    // A separator is written only where the input had one, so a trailing backslash is kept.
    if (end < path.size()) result += '\\';
    start = end + 1;
  }
  return result;
}

// Read-only, hidden and system files are written like any other.
void MakeAttributesNormal(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  // A missing path or a folder is left alone; a missing file is then created by the caller's open.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
  if (attributes == FILE_ATTRIBUTE_NORMAL) return;
  // Every attribute is cleared, the archive bit included; a failure throws.
  ThrowIfFalse(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL), "cannot reset the attributes of " + path);
}

void WriteAll(HANDLE file, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    // WriteFile takes a DWORD count and may write less than asked, so the loop writes at most 1
    // GiB per call and resumes after the bytes written.
    const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    ThrowIfFalse(::WriteFile(file, bytes.data(), chunk, &written, nullptr), "cannot write " + path);
    bytes.remove_prefix(written);
  }
}

// The folder of path (absolute, with a trailing backslash).
std::string FolderOf(const std::string& path) {
  std::string buffer(MAX_PATH, '\0');
  for (;;) {
    LPSTR name = nullptr;
    // name points into buffer at the file part, so the text from the buffer's start up to name is
    // the folder: "notes.txt" with current folder C:\work gives "C:\work\".
    const DWORD length = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), &name);
    if (length == 0) throw Win32Error("cannot resolve the path " + path, ::GetLastError());
    if (length < buffer.size()) {
      // GetFullPathNameA leaves the file part null when the path ends in a separator.
      if (name == nullptr) throw Win32Error("cannot write " + path + ": it names a folder", ERROR_ACCESS_DENIED);
      return std::string(buffer.data(), name);
    }
    // A length at or over the buffer size is the size needed, zero included; the next pass fits.
    buffer.resize(length);
  }
}

std::string ExpandEnvironment(const std::string& text) {
  // Room for the text plus MAX_PATH covers most expansions on the first call.
  std::string buffer(text.size() + MAX_PATH, '\0');
  for (;;) {
    const DWORD needed = ::ExpandEnvironmentStringsA(text.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    // A failed expansion gives the text back unexpanded.
    if (needed == 0) return text;
    if (needed <= buffer.size()) {
      // The 8-bit call may ask for more room than it uses: the zero ends the text.
      buffer.resize(std::strlen(buffer.c_str()));
      return buffer;
    }
    // needed counts the terminating zero, so this size always fits on the next pass.
    buffer.assign(needed, '\0');
  }
}

std::vector<std::string> ProcessEnvironment() {
  std::vector<std::string> entries;
  LPCH block = ::GetEnvironmentStringsA();
  if (block == nullptr) return entries;
  // The block is a run of zero-terminated "name=value" strings closed by an empty string; the loop
  // stops at that empty string and copies each entry, entries beginning with '=' included.
  for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) entries.emplace_back(entry);
  ::FreeEnvironmentStringsA(block);
  return entries;
}

}  // namespace

std::string WindowsTextSystem::ToUpper(std::string_view text) {
  std::string result(text);
  if (!result.empty()) ::CharUpperBuffA(result.data(), static_cast<DWORD>(result.size()));
  return result;
}

std::string WindowsTextSystem::ToLower(std::string_view text) {
  std::string result(text);
  if (!result.empty()) ::CharLowerBuffA(result.data(), static_cast<DWORD>(result.size()));
  return result;
}

std::optional<std::string> WindowsTextSystem::ShortPathName(const std::string& path) {
  // nullopt for an empty or missing path and when the conversion fails.
  return ConvertedPath(path, ::GetShortPathNameA);
}

std::optional<std::string> WindowsTextSystem::LongPathName(const std::string& path) {
  const auto longPath = ConvertedPath(path, ::GetLongPathNameA);
  if (!longPath) return std::nullopt;
  // GetLongPathNameA expands short names; SpelledAsOnDisk then takes each component's case from
  // the folder listing.
  return SpelledAsOnDisk(*longPath);
}

std::optional<std::string> WindowsTextSystem::CreateTemporaryFile(const std::string& folder, std::string_view prefix) {
  char path[MAX_PATH + 1] = {};
  // With 0 as the unique number the call creates the empty file itself, so the name is taken when
  // it returns.
  if (::GetTempFileNameA(folder.c_str(), std::string(prefix).c_str(), 0, path) == 0) return std::nullopt;
  return std::string(path);
}

std::unique_ptr<TextFileSource> WindowsTextSystem::OpenTextFile(const std::string& path) {
  // Other processes may keep reading and writing the file while it is read; a file that cannot be
  // opened gives nullptr, not an exception.
  UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return nullptr;
  return std::make_unique<FileSource>(std::move(file));
}

std::optional<std::string> WindowsTextSystem::ReadWholeFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    // Only a missing file or folder means "no file"; any other reason, such as denied access,
    // throws.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    throw Win32Error("cannot read the attributes of " + path, error);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw Win32Error("cannot read " + path + ": it is a folder", ERROR_ACCESS_DENIED);
  }
  return platform::ReadWholeFile(path);
}

void WindowsTextSystem::AppendLine(const std::string& path, std::string_view line) {
  // Attributes are reset first so that a read-only file can be opened for appending.
  MakeAttributesNormal(path);
  // Append access only: whatever the file holds stays as it is, even when the write fails.
  UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw Win32Error("cannot open " + path + " for appending", ::GetLastError());

  std::string_view lineEnd;
  LARGE_INTEGER size{};
  ThrowIfFalse(::GetFileSizeEx(file.get(), &size), "cannot read the size of " + path);
  // An empty file gets no leading line break.
  if (size.QuadPart > 0) {
    LARGE_INTEGER last{};
    last.QuadPart = size.QuadPart - 1;
    char lastByte = 0;
    DWORD read = 0;
    ThrowIfFalse(::SetFilePointerEx(file.get(), last, nullptr, FILE_BEGIN), "cannot seek in " + path);
    ThrowIfFalse(::ReadFile(file.get(), &lastByte, 1, &read, nullptr), "cannot read " + path);
    // The last line has no line break yet (or only half of one): end it, or the new line would
    // continue it.
    if (read == 1 && lastByte == '\r') lineEnd = "\n";
    // Endings by last byte: "abc" gets "\r\nLINE\r\n", a lone "\r" gets "\nLINE\r\n", and "\n"
    // gets "LINE\r\n".
    if (read == 1 && lastByte != '\r' && lastByte != '\n') lineEnd = "\r\n";
  }
  std::string bytes(lineEnd);
  bytes += line;
  bytes += "\r\n";
  // The one-byte read moved the file pointer, so it is put back at the end before the write.
  ThrowIfFalse(::SetFilePointerEx(file.get(), LARGE_INTEGER{}, nullptr, FILE_END), "cannot seek in " + path);
  WriteAll(file.get(), bytes, path);
}

void WindowsTextSystem::ReplaceFileContent(const std::string& path, std::string_view content) {
  // The new content goes to a file beside the old one, which it replaces in one rename on the same
  // volume: a failure at any point leaves the old file whole.
  const std::string folder = FolderOf(path);
  char temporary[MAX_PATH + 1] = {};
  if (::GetTempFileNameA(folder.c_str(), kReplacementPrefix, 0, temporary) == 0) {
    throw Win32Error("cannot create a file in " + folder, ::GetLastError());
  }
  // Any throw from here on deletes the temporary file; Dismiss runs only after the rename, when
  // that name is gone.
  platform::ScopeExit removeTemporary([&temporary] { ::DeleteFileA(temporary); });
  platform::WriteWholeFile(temporary, content);
  // A read-only, hidden or system target is reset so that the replacing move is allowed.
  MakeAttributesNormal(path);
  // MOVEFILE_WRITE_THROUGH makes the call return only after the move has been flushed to disk.
  ThrowIfFalse(::MoveFileExA(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH),
               "cannot replace " + path);
  removeTemporary.Dismiss();
}

std::string WindowsTextSystem::ProfileString(const std::string& file, const std::string& section,
                                             const std::string& key) {
  std::string buffer(kProfileBufferSize, '\0');
  const DWORD length =
      ::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(), kProfileBufferSize, file.c_str());
  buffer.resize(length);
  return buffer;
}

std::string WindowsTextSystem::EnvironmentValue(const std::string& name, std::string_view bitnessMode) {
  const auto overrides = platform::BitnessEnvironment(platform::ParseBitness(bitnessMode));
  // A bitness override wins over the process environment.
  if (const platform::EnvironmentOverride* found = platform::FindEnvironmentOverride(overrides, name)) {
    // An override with no value gives back "%NAME%", as the expansion does for an undefined
    // variable.
    return found->value.value_or("%" + name + "%");
  }
  // Expanding "%PATH%" reads PATH; an undefined name comes back as the literal "%NAME%".
  return ExpandEnvironment("%" + name + "%");
}

std::vector<std::string> WindowsTextSystem::EnvironmentEntries(std::string_view bitnessMode) {
  // The process environment with the overrides for the requested bitness applied.
  return platform::ApplyEnvironmentOverrides(ProcessEnvironment(),
                                             platform::BitnessEnvironment(platform::ParseBitness(bitnessMode)));
}

bool WindowsTextSystem::FileExists(const std::string& path) { return platform::FileExists(path); }

bool WindowsTextSystem::FolderExists(const std::string& path) { return platform::DirectoryExists(path); }

void RegisterWindowsTextCommands(CommandTable& table) {
  // The commands share one WindowsTextSystem instance.
  RegisterTextCommands(table, std::make_shared<WindowsTextSystem>());
}

}  // namespace vantrel::script
