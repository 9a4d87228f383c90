// Files and folders of the Windows machine.
#include <algorithm>
#include <exception>
#include <vector>

#include "vantrel/platform/ansi_text.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/platform/version_resource.h"
#include "windows_machine_impl.h"

namespace vantrel::native::win {

namespace {

using platform::UniqueFile;
using platform::UniqueFindHandle;

std::uint64_t FromFileTime(const FILETIME& time) noexcept {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME ToFileTime(std::uint64_t time) noexcept {
  FILETIME result;
  result.dwLowDateTime = static_cast<DWORD>(time & 0xFFFFFFFFu);
  result.dwHighDateTime = static_cast<DWORD>(time >> 32);
  return result;
}

std::string WithBackslash(std::string_view folder) {
  std::string result(folder);
  if (!result.empty() && result.back() != '\\') result.push_back('\\');
  return result;
}

bool IsDotEntry(const char* name) noexcept {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

ErrorCode WriteAll(HANDLE file, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return LastErrorCode();
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(written);
  }
  return kOk;
}

void ListInto(const std::string& folder, const std::string& relative, const std::string& mask, bool recurse,
              std::vector<FoundFile>& found) {
  WIN32_FIND_DATAA data{};
  {
    UniqueFindHandle find(::FindFirstFileA((folder + mask).c_str(), &data));
    if (find) {
      do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        found.push_back({folder + data.cFileName, relative,
                         (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
      } while (::FindNextFileA(find.get(), &data));
    }
  }
  if (!recurse) return;
  UniqueFindHandle find(::FindFirstFileA((folder + "*").c_str(), &data));
  if (!find) return;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || IsDotEntry(data.cFileName)) continue;
    // A link to a folder could lead back up the tree.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
    const std::string name = data.cFileName;
    ListInto(folder + name + "\\", relative + name + "\\", mask, recurse, found);
  } while (::FindNextFileA(find.get(), &data));
}

// Carries the caller's progress callback through CopyFileExA, which must not see an exception.
struct CopyCall {
  const CopyProgress* progress;
  std::exception_ptr failure;
  bool reported = false;
  std::uint64_t lastTotal = 0;
};

DWORD CALLBACK CopyProgressRoutine(LARGE_INTEGER, LARGE_INTEGER transferred, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD,
                                   HANDLE, HANDLE, LPVOID data) {
  auto* call = static_cast<CopyCall*>(data);
  call->reported = true;
  call->lastTotal = static_cast<std::uint64_t>(transferred.QuadPart);
  try {
    return (*call->progress)(static_cast<std::uint64_t>(transferred.QuadPart)) ? PROGRESS_CONTINUE : PROGRESS_CANCEL;
  } catch (...) {
    call->failure = std::current_exception();
    return PROGRESS_CANCEL;
  }
}

}  // namespace

std::optional<FileInfo> WindowsMachine::GetFileInfo(std::string_view path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(std::string(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  FileInfo info;
  info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  info.attributes = data.dwFileAttributes;
  info.lastWrite = FromFileTime(data.ftLastWriteTime);
  info.directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return info;
}

std::optional<FileVersion> WindowsMachine::ReadVersion(std::string_view path) {
  const auto fixed = platform::ReadFixedFileVersion(std::string(path));
  if (!fixed) return std::nullopt;
  FileVersion version;
  for (std::size_t i = 0; i < 4; ++i) version.part[i] = (*fixed)[i];
  // A resource that says 0.0.0.0 tells nothing a comparison could use.
  if (version == FileVersion{}) return std::nullopt;
  return version;
}

std::string WindowsMachine::FormatFileTime(std::uint64_t fileTime) {
  const FILETIME utc = ToFileTime(fileTime);
  SYSTEMTIME universal{};
  SYSTEMTIME local{};
  // The zone rules of the file's own date (summer or winter time then), not of today.
  if (!::FileTimeToSystemTime(&utc, &universal) || !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) {
    return {};
  }
  char date[128] = {};
  char time[128] = {};
  if (::GetDateFormatA(LOCALE_SYSTEM_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, sizeof date) == 0) return {};
  if (::GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &local, nullptr, time, sizeof time) == 0) return {};
  return std::string(date) + " " + time;
}

bool WindowsMachine::CanOpenExclusively(std::string_view path) {
  UniqueFile file(::CreateFileA(std::string(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.valid();
}

bool WindowsMachine::FolderIsEmpty(std::string_view folder) {
  WIN32_FIND_DATAA data{};
  UniqueFindHandle find(::FindFirstFileA((WithBackslash(folder) + "*").c_str(), &data));
  if (!find) return false;
  do {
    if (!IsDotEntry(data.cFileName)) return false;
  } while (::FindNextFileA(find.get(), &data));
  return true;
}

std::vector<FoundFile> WindowsMachine::ListFiles(std::string_view folder, std::string_view mask, bool recurse) {
  std::vector<FoundFile> found;
  ListInto(WithBackslash(folder), "", std::string(mask), recurse, found);
  return found;
}

std::optional<std::vector<std::string>> WindowsMachine::ListFolders(std::string_view folder) {
  const std::string base = WithBackslash(folder);
  WIN32_FIND_DATAA data{};
  UniqueFindHandle find(::FindFirstFileA((base + "*").c_str(), &data));
  if (!find) return std::nullopt;
  std::vector<std::string> folders;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !IsDotEntry(data.cFileName)) {
      folders.push_back(base + data.cFileName);
    }
  } while (::FindNextFileA(find.get(), &data));
  return folders;
}

std::optional<std::string> WindowsMachine::ReadFile(std::string_view path) {
  UniqueFile file(::CreateFileA(std::string(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return std::nullopt;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD read = 0;
    if (!::ReadFile(file.get(), bytes.data() + done, chunk, &read, nullptr)) return std::nullopt;
    if (read == 0) break;  // the file shrank meanwhile
    done += read;
  }
  bytes.resize(done);
  return bytes;
}

ErrorCode WindowsMachine::CopyFile(std::string_view source, std::string_view target, const CopyProgress& progress) {
  // Restartable: a copy broken off by a failure resumes where it stopped when it is retried.
  return Copy(source, target, progress, COPY_FILE_RESTARTABLE);
}

ErrorCode WindowsMachine::CopyToNewFile(std::string_view source, std::string_view target,
                                        const CopyProgress& progress) {
  // Not restartable: a restartable copy may find and keep a part of the target, which is not new.
  return Copy(source, target, progress, COPY_FILE_FAIL_IF_EXISTS);
}

ErrorCode WindowsMachine::Copy(std::string_view source, std::string_view target, const CopyProgress& progress,
                               DWORD flags) {
  const std::string to(target);
  CopyCall call{&progress, nullptr};
  const BOOL ok = ::CopyFileExA(std::string(source).c_str(), to.c_str(), progress ? CopyProgressRoutine : nullptr,
                                progress ? &call : nullptr, nullptr, flags);
  const ErrorCode result = ok ? kOk : LastErrorCode();
  if (call.failure) std::rethrow_exception(call.failure);
  if (!ok || !progress) return result;
  // Some systems (Wine among them) copy without ever calling the progress routine. The caller
  // counts its bytes from the totals, so the final total is reported here when the system did not,
  // and a stop then is a cancel as it would have been during the copy: the target goes.
  const auto copied = GetFileInfo(to);
  const std::uint64_t size = copied ? copied->size : 0;
  if (call.reported && call.lastTotal >= size) return kOk;
  bool proceed = false;
  try {
    proceed = progress(size);
  } catch (...) {
    ::DeleteFileA(to.c_str());
    throw;
  }
  if (proceed) return kOk;
  ::DeleteFileA(to.c_str());
  return ERROR_REQUEST_ABORTED;
}

ErrorCode WindowsMachine::MoveFile(std::string_view from, std::string_view to, bool replace) {
  DWORD flags = MOVEFILE_COPY_ALLOWED;
  if (replace) flags |= MOVEFILE_REPLACE_EXISTING;
  return ::MoveFileExA(std::string(from).c_str(), std::string(to).c_str(), flags) ? kOk : LastErrorCode();
}

ErrorCode WindowsMachine::DeleteFile(std::string_view path) {
  return ::DeleteFileA(std::string(path).c_str()) ? kOk : LastErrorCode();
}

ErrorCode WindowsMachine::MoveAside(std::string_view file, std::string_view aside) {
  // Read-only refuses a delete whoever asks; the open below would not tell for an administrator.
  const DWORD attributes = ::GetFileAttributesA(std::string(file).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrorCode();
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return ERROR_ACCESS_DENIED;
  {
    // One open does both: the exclusive open a delete would need, and the rename through it.
    UniqueFile handle(::CreateFileA(std::string(file).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) return LastErrorCode();
    // The rename through a handle takes the system's own form of a full path.
    const std::string to(aside);
    const std::wstring name =
        platform::WideFromAnsi(to.rfind("\\\\", 0) == 0 ? "\\??\\UNC\\" + to.substr(2) : "\\??\\" + to);
    const std::size_t size = sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(size, 0);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), info->FileName);
    if (::SetFileInformationByHandle(handle.get(), FileRenameInfo, info, static_cast<DWORD>(size))) return kOk;
  }
  // A system that cannot rename through a handle: the file could be opened exclusively a moment
  // ago, which is what the check is for.
  return MoveFile(file, aside, false);
}

ErrorCode WindowsMachine::SetAttributes(std::string_view path, std::uint32_t attributes) {
  return ::SetFileAttributesA(std::string(path).c_str(), attributes) ? kOk : LastErrorCode();
}

ErrorCode WindowsMachine::SetFileTime(std::string_view path, std::uint64_t lastWrite) {
  // Attribute access only, shared with everyone, and backup semantics so that folders open too.
  UniqueFile file(::CreateFileA(std::string(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return LastErrorCode();
  const FILETIME time = ToFileTime(lastWrite);
  return ::SetFileTime(file.get(), nullptr, nullptr, &time) ? kOk : LastErrorCode();
}

ErrorCode WindowsMachine::CreateFolder(std::string_view folder) {
  return ::CreateDirectoryA(std::string(folder).c_str(), nullptr) ? kOk : LastErrorCode();
}

ErrorCode WindowsMachine::RemoveFolder(std::string_view folder) {
  return ::RemoveDirectoryA(std::string(folder).c_str()) ? kOk : LastErrorCode();
}

ErrorCode WindowsMachine::WriteFile(std::string_view path, std::string_view bytes) {
  // Opened rather than created over: Windows refuses CREATE_ALWAYS on a hidden or system file,
  // and a file put back as it was keeps its attributes this way.
  UniqueFile file(::CreateFileA(std::string(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return LastErrorCode();
  if (const ErrorCode written = WriteAll(file.get(), bytes); written != kOk) return written;
  return ::SetEndOfFile(file.get()) ? kOk : LastErrorCode();
}

ErrorCode WindowsMachine::AppendFile(std::string_view path, std::string_view bytes) {
  // Append access only: the bytes already there cannot be overwritten, whatever happens to this
  // write. No FlushFileBuffers: a killed process loses nothing WriteFile accepted.
  UniqueFile file(::CreateFileA(std::string(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return LastErrorCode();
  return WriteAll(file.get(), bytes);
}

ErrorCode WindowsMachine::TruncateFile(std::string_view path, std::uint64_t size) {
  UniqueFile file(::CreateFileA(std::string(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return LastErrorCode();
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(size);
  if (!::SetFilePointerEx(file.get(), position, nullptr, FILE_BEGIN)) return LastErrorCode();
  return ::SetEndOfFile(file.get()) ? kOk : LastErrorCode();
}

ErrorCode WindowsMachine::ScheduleAtRestart(std::string_view source, std::string_view target) {
  const std::string from(source);
  if (target.empty()) {
    return ::MoveFileExA(from.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? kOk : LastErrorCode();
  }
  return ::MoveFileExA(from.c_str(), std::string(target).c_str(),
                       MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)
             ? kOk
             : LastErrorCode();
}

namespace {

class HandleAppender final : public FileAppender {
 public:
  explicit HandleAppender(UniqueFile file) : file_(std::move(file)) {}
  // No FlushFileBuffers, as in AppendFile: a killed process loses nothing WriteFile accepted.
  ErrorCode Append(std::string_view bytes) override { return WriteAll(file_.get(), bytes); }

 private:
  UniqueFile file_;
};

}  // namespace

std::unique_ptr<FileAppender> WindowsMachine::OpenForAppend(std::string_view path) {
  UniqueFile file(::CreateFileA(std::string(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return nullptr;
  return std::make_unique<HandleAppender>(std::move(file));
}

std::shared_ptr<void> WindowsMachine::HoldOpen(std::string_view path) {
  // Readers and appenders are welcome; deleting or renaming the file is not, and nobody can open it
  // exclusively while the holder lives. The system closes the handle when the process ends.
  const HANDLE handle = ::CreateFileA(std::string(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::shared_ptr<void>(handle, [](void* held) { ::CloseHandle(held); });
}

}  // namespace vantrel::native::win
