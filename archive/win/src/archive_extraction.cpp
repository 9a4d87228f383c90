#include "vantrel/archive/win/archive_extraction.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <optional>
#include <system_error>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "vantrel/archive/entry_path.h"
#include "vantrel/archive/win/archive_listing.h"
#include "vantrel/archive/win/bcrypt_crypto.h"
#include "vantrel/archive/win/win_file_source.h"
#include "vantrel/archive/zip_reader.h"

namespace vantrel::archive::win {
namespace {

constexpr std::size_t kIoBufferSize = 1024 * 1024;
constexpr std::size_t kPasswordBufferSize = 1024;
// Entries prepared ahead of the workers, so a worker never waits for the callbacks of the next.
// The calling thread is woken when the queue drains to half, not per entry: under Wine every
// wake-up is a round trip through the server.
constexpr std::size_t kQueueDepth = 32;
constexpr std::size_t kQueueLowWater = kQueueDepth / 2;
// Progress of small entries is picked up at least this often.
constexpr auto kProgressPoll = std::chrono::milliseconds(100);

std::string LastErrorText(const std::string& what) { return what + ", error " + std::to_string(GetLastError()); }

ArchiveStatus WriteFailure(const std::string& what) { return {ArchiveErrorCode::kWrite, LastErrorText(what)}; }

// Creates a folder and its missing parents, remembering what exists to spare repeated calls.
class FolderMaker {
 public:
  [[nodiscard]] bool Ensure(const std::string& folder) {
    if (folder.empty() || known_.count(FoldCase(folder))) return true;
    if (!CreateDirectoryA(folder.c_str(), nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_PATH_NOT_FOUND) {
        const std::size_t cut = folder.find_last_of('\\');
        if (cut == std::string::npos || cut == 0 || !Ensure(folder.substr(0, cut))) return false;
        if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
      } else if (error != ERROR_ALREADY_EXISTS) {
        return false;
      }
      const DWORD attributes = GetFileAttributesA(folder.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_DIRECTORY);
        return false;
      }
    }
    known_.insert(FoldCase(folder));
    return true;
  }

 private:
  std::unordered_set<std::string> known_;
};

struct Job {
  const ZipEntry* entry = nullptr;
  std::string target;
};

// Shared between the calling thread and the workers; every field is guarded by mutex.
struct SharedState {
  std::mutex mutex;
  std::condition_variable workerWake;
  std::condition_variable callerWake;
  std::deque<Job*> pending;
  std::size_t unfinished = 0;  // queued or being written
  bool noMoreJobs = false;
  bool stop = false;
  ArchiveStatus firstError;
  uint64_t bytesDone = 0;
  bool progressDirty = false;
  bool wakeOnProgress = false;  // a progress callback is waiting for large entries' chunks
  const std::string* progressName = nullptr;

  // Called with the mutex held.
  void AddProgress(uint64_t bytes, const std::string& name) {
    bytesDone += bytes;
    progressDirty = true;
    progressName = &name;
  }

  void Fail(ArchiveStatus status) {
    if (firstError.IsOk()) firstError = std::move(status);
    stop = true;
    workerWake.notify_all();
    callerWake.notify_all();
  }
};

// Buffers an entry's bytes into large sequential writes and reports them as progress.
class FileSink final : public ByteSink {
 public:
  FileSink(HANDLE file, const std::string& name, SharedState& shared, uint8_t* buffer)
      : file_(file), name_(name), shared_(shared), buffer_(buffer) {}

  ArchiveStatus Write(std::span<const uint8_t> data) override {
    while (!data.empty()) {
      if (fill_ == 0 && data.size() >= kIoBufferSize / 2) {
        if (auto s = Emit(data.data(), data.size()); !s.IsOk()) return s;
        return ArchiveStatus::Ok();
      }
      const std::size_t n = std::min(data.size(), kIoBufferSize - fill_);
      std::memcpy(buffer_ + fill_, data.data(), n);
      fill_ += n;
      data = data.subspan(n);
      if (fill_ == kIoBufferSize) {
        if (auto s = Flush(); !s.IsOk()) return s;
      }
    }
    return ArchiveStatus::Ok();
  }

  ArchiveStatus Flush() {
    const std::size_t n = fill_;
    fill_ = 0;
    return n ? Emit(buffer_, n) : ArchiveStatus::Ok();
  }

 private:
  ArchiveStatus Emit(const uint8_t* data, const std::size_t size) {
    for (std::size_t left = size; left > 0;) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
      DWORD written = 0;
      if (!WriteFile(file_, data, chunk, &written, nullptr) || written != chunk) {
        return WriteFailure("cannot write " + name_);
      }
      data += chunk;
      left -= chunk;
    }
    std::lock_guard lock(shared_.mutex);
    if (shared_.stop) return {ArchiveErrorCode::kCancelled, "stopped"};
    shared_.AddProgress(size, name_);
    if (shared_.wakeOnProgress) shared_.callerWake.notify_one();
    return ArchiveStatus::Ok();
  }

  HANDLE file_;
  const std::string& name_;
  SharedState& shared_;
  uint8_t* buffer_;  // kIoBufferSize bytes, the worker's
  std::size_t fill_ = 0;
};


// Collects a small entry whole, so it is checked before anything reaches the disk.
class MemorySink final : public ByteSink {
 public:
  explicit MemorySink(uint8_t* buffer) : buffer_(buffer) {}
  ArchiveStatus Write(std::span<const uint8_t> data) override {
    if (data.size() > kIoBufferSize - size_) return {ArchiveErrorCode::kCorrupt, "more data than recorded"};
    std::memcpy(buffer_ + size_, data.data(), data.size());
    size_ += data.size();
    return ArchiveStatus::Ok();
  }
  const uint8_t* Data() const { return buffer_; }
  std::size_t Size() const { return size_; }

 private:
  uint8_t* buffer_;
  std::size_t size_ = 0;
};

struct WorkerContext {
  const ZipReader& reader;
  const std::string& archivePath;
  CryptoProvider* crypto;
  const std::string& password;
  SharedState& shared;
};

// Each worker's memory, allocated once and reused for every entry it writes.
struct WorkerBuffers {
  ExtractBuffers extract;
  std::unique_ptr<uint8_t[]> sink{new uint8_t[kIoBufferSize]};
};

FILETIME EntryTime(const ZipEntry& entry) {
  const uint64_t time = EntryFileTime(entry);
  return FILETIME{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
}

// Opens a target for writing, replacing a read-only file in the way like any other.
HANDLE CreateTarget(const std::string& path, DWORD flags) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    const DWORD existing = GetFileAttributesA(path.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY) &&
        !(existing & FILE_ATTRIBUTE_DIRECTORY) && SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL)) {
      file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    }
  }
  return file;
}

ExtractOptions OptionsFor(const WorkerContext& context, WorkerBuffers& buffers) {
  ExtractOptions options;
  options.crypto = context.crypto;
  options.password = context.password;
  options.bufferSize = kIoBufferSize;
  options.buffers = &buffers.extract;
  return options;
}

// An entry that fits in the worker's buffer is decoded and checked in memory, then written to its
// name in one go: no temporary file and no rename, which under Wine would double the cost of a
// small file. Nothing reaches the disk unless size and CRC (or authentication code) matched.
ArchiveStatus WriteSmallEntry(const WorkerContext& context, RandomAccessSource& source, const Job& job,
                              WorkerBuffers& buffers) {
  const ZipEntry& entry = *job.entry;
  MemorySink memory(buffers.sink.get());
  if (auto status = context.reader.Extract(entry, source, memory, OptionsFor(context, buffers)); !status.IsOk()) {
    return status;
  }
  platform::UniqueFile file(CreateTarget(job.target, 0));
  if (!file) return WriteFailure("cannot create " + job.target);
  DWORD written = 0;
  const bool ok = WriteFile(file.get(), memory.Data(), static_cast<DWORD>(memory.Size()), &written, nullptr) &&
                  written == memory.Size();
  ArchiveStatus failure = ok ? ArchiveStatus::Ok() : WriteFailure("cannot write " + job.target);
  if (ok) {
    const FILETIME time = EntryTime(entry);
    SetFileTime(file.get(), nullptr, nullptr, &time);
  }
  file.reset();
  if (!ok) {
    DeleteFileA(job.target.c_str());
    return failure;
  }
  std::lock_guard lock(context.shared.mutex);
  context.shared.AddProgress(memory.Size(), entry.path);
  return ArchiveStatus::Ok();
}

// A larger entry streams to a temporary name beside its target and takes the name only once it
// has been checked; the file it replaces survives a failure.
ArchiveStatus WriteLargeEntry(const WorkerContext& context, RandomAccessSource& source, const Job& job,
                              WorkerBuffers& buffers) {
  const ZipEntry& entry = *job.entry;
  const std::string partial = job.target + kPartialSuffix;
  platform::UniqueFile file(CreateTarget(partial, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!file) return WriteFailure("cannot create " + partial);

  // Reserving the size up front keeps large files in one piece on disk. The recorded size is only
  // believed as far as the packed data could expand to it.
  const uint64_t size = entry.uncompressedSize;
  if (size / 1100 <= entry.compressedSize) {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    LARGE_INTEGER start{};
    if (SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN)) SetEndOfFile(file.get());
    SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN);
  }

  FileSink sink(file.get(), entry.path, context.shared, buffers.sink.get());
  ArchiveStatus status = context.reader.Extract(entry, source, sink, OptionsFor(context, buffers));
  if (status.IsOk()) status = sink.Flush();
  if (status.IsOk()) {
    const FILETIME time = EntryTime(entry);
    SetFileTime(file.get(), nullptr, nullptr, &time);
  }
  file.reset();
  if (!status.IsOk()) {
    DeleteFileA(partial.c_str());
    return status;
  }
  if (!MoveFileExA(partial.c_str(), job.target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD existing = GetFileAttributesA(job.target.c_str());
    const bool retried = existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY) &&
                         !(existing & FILE_ATTRIBUTE_DIRECTORY) &&
                         SetFileAttributesA(job.target.c_str(), FILE_ATTRIBUTE_NORMAL) &&
                         MoveFileExA(partial.c_str(), job.target.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!retried) {
      ArchiveStatus failure = WriteFailure("cannot write " + job.target);
      DeleteFileA(partial.c_str());
      return failure;
    }
  }
  return ArchiveStatus::Ok();
}

ArchiveStatus WriteEntry(const WorkerContext& context, RandomAccessSource& source, const Job& job,
                         WorkerBuffers& buffers) {
  const bool small = job.entry->uncompressedSize <= kIoBufferSize;
  auto status = small ? WriteSmallEntry(context, source, job, buffers) : WriteLargeEntry(context, source, job, buffers);
  if (!status.IsOk()) return status;
  const DWORD attributes = job.entry->WindowsAttributes();
  if (attributes != FILE_ATTRIBUTE_NORMAL) SetFileAttributesA(job.target.c_str(), attributes);
  return ArchiveStatus::Ok();
}

void WorkerLoop(const WorkerContext& context) {
  SharedState& shared = context.shared;
  unsigned long error = 0;
  auto source = WinFileSource::Open(context.archivePath, &error);
  WorkerBuffers buffers;
  for (;;) {
    Job* job = nullptr;
    {
      std::unique_lock lock(shared.mutex);
      shared.workerWake.wait(lock, [&] { return shared.stop || !shared.pending.empty() || shared.noMoreJobs; });
      if (shared.stop) {
        // Jobs nobody will write any more.
        shared.unfinished -= shared.pending.size();
        shared.pending.clear();
        shared.callerWake.notify_all();
        return;
      }
      if (shared.pending.empty()) return;
      job = shared.pending.front();
      shared.pending.pop_front();
    }
    ArchiveStatus status(ArchiveErrorCode::kCorrupt, "cannot reopen " + context.archivePath + ", error " +
                                                         std::to_string(error));
    try {
      if (source) status = WriteEntry(context, *source, *job, buffers);
    } catch (const std::exception& e) {
      status = ArchiveStatus(ArchiveErrorCode::kWrite, job->target + ": " + e.what());
    }
    std::lock_guard lock(shared.mutex);
    --shared.unfinished;
    if (!status.IsOk()) shared.Fail(std::move(status));
    if (shared.unfinished == kQueueLowWater || shared.unfinished == 0) shared.callerWake.notify_all();
  }
}

void RunWorker(const WorkerContext& context) {
  try {
    WorkerLoop(context);
  } catch (const std::exception& e) {
    // Nothing may escape a thread; the job in hand is lost, so the extraction fails.
    std::lock_guard lock(context.shared.mutex);
    context.shared.Fail({ArchiveErrorCode::kWrite, std::string("worker failed: ") + e.what()});
    context.shared.unfinished -= context.shared.pending.size();
    context.shared.pending.clear();
  }
}

// The calling thread's side: callbacks, folders and overwrite decisions, in entry order.
class Dispatcher {
 public:
  Dispatcher(const ExtractRequest& request, SharedState& shared, uint64_t total)
      : request_(request), shared_(shared), total_(total) {}

  // Reports progress gathered from the workers; false once the caller asked to stop.
  bool ReportProgress() {
    uint64_t done = 0;
    const std::string* name = nullptr;
    {
      std::lock_guard lock(shared_.mutex);
      if (!shared_.progressDirty) return !shared_.stop;
      shared_.progressDirty = false;
      done = shared_.bytesDone;
      name = shared_.progressName;
    }
    // A total of zero would make a caller's percentage divide by zero: nothing to report then.
    if (!request_.progressCallback || total_ == 0 || !name) return true;
    if (request_.progressCallback(name->c_str(), static_cast<int64_t>(done), static_cast<int64_t>(total_)) == 0) {
      std::lock_guard lock(shared_.mutex);
      shared_.Fail({ArchiveErrorCode::kCancelled, "stopped by the progress callback"});
      return false;
    }
    return true;
  }

  // Waits until at most limit jobs are unfinished, passing progress on meanwhile.
  void WaitUntilAtMost(std::size_t limit) {
    for (;;) {
      ReportProgress();
      std::unique_lock lock(shared_.mutex);
      if (shared_.unfinished <= limit) return;
      shared_.callerWake.wait_for(lock, kProgressPoll, [&] {
        return shared_.unfinished <= limit || (shared_.wakeOnProgress && shared_.progressDirty);
      });
    }
  }

  // Blocks while the queue is full, until the workers have drained it to half.
  void WaitForRoom() {
    {
      std::lock_guard lock(shared_.mutex);
      if (shared_.unfinished < kQueueDepth) return;
    }
    WaitUntilAtMost(kQueueLowWater);
  }

  // Decides whether an existing target is replaced. Answers outside the known set keep the file.
  bool ShouldReplace(const std::string& target, const std::string& name) {
    if (!request_.askOverwrite) return true;
    if (GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    if (stickyAnswer_) return *stickyAnswer_;
    if (!request_.overwriteCallback) return false;
    switch (request_.overwriteCallback(name.c_str())) {
      case kOruOverwriteThis: return true;
      case kOruOverwriteAll: stickyAnswer_ = true; return true;
      case kOruOverwriteKeepAll: stickyAnswer_ = false; return false;
      default: return false;
    }
  }

  void CountKept(const ZipEntry& entry) {
    std::lock_guard lock(shared_.mutex);
    shared_.AddProgress(entry.uncompressedSize, entry.path);
  }

 private:
  const ExtractRequest& request_;
  SharedState& shared_;
  uint64_t total_;
  std::optional<bool> stickyAnswer_;
};

std::string TrimFolder(std::string folder) {
  for (char& c : folder) {
    if (c == '/') c = '\\';
  }
  while (folder.size() > 1 && folder.back() == '\\' && !(folder.size() == 3 && folder[1] == ':')) folder.pop_back();
  return folder;
}

}  // namespace

ArchiveStatus ExtractEntries(const ExtractRequest& request) {
  if (request.destFolder.empty()) return {ArchiveErrorCode::kBadArgument, "no target folder"};
  unsigned long error = 0;
  auto source = WinFileSource::Open(request.archivePath, &error);
  if (!source) {
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
    return {missing ? ArchiveErrorCode::kNotFound : ArchiveErrorCode::kCorrupt,
            "cannot open " + request.archivePath + ", error " + std::to_string(error)};
  }
  ZipReader reader;
  if (auto status = reader.Open(*source); !status.IsOk()) {
    return {status.Code(), request.archivePath + ": " + status.Message()};
  }
  source.reset();

  // Requested names → entries, each target once (the last entry of a repeated name wins, as a
  // later copy would overwrite an earlier one).
  // Indexed once: a launcher asks for every entry, so a search per name would be quadratic.
  std::unordered_map<std::string, const ZipEntry*> exactPaths;
  std::unordered_map<std::string, const ZipEntry*> foldedPaths;
  for (const ZipEntry& entry : reader.Entries()) {
    exactPaths[entry.path] = &entry;
    foldedPaths[FoldCase(entry.path)] = &entry;
  }
  std::vector<const ZipEntry*> selected;
  std::unordered_map<std::string, std::size_t> slotOfTarget;
  bool needsPassword = false;
  for (const std::string& name : request.names) {
    const auto wanted = NormaliseEntryPath(name);
    if (!wanted) return {ArchiveErrorCode::kIllegalPath, "illegal path '" + name + "'"};
    auto exact = exactPaths.find(wanted->path);
    auto folded = exact == exactPaths.end() ? foldedPaths.find(FoldCase(wanted->path)) : foldedPaths.end();
    if (exact == exactPaths.end() && folded == foldedPaths.end()) {
      return {ArchiveErrorCode::kEntryNotFound, "'" + name + "' is not in " + request.archivePath};
    }
    const ZipEntry& entry = exact != exactPaths.end() ? *exact->second : *folded->second;
    auto [slot, inserted] = slotOfTarget.emplace(FoldCase(entry.path), selected.size());
    if (inserted) {
      selected.push_back(&entry);
    } else {
      selected[slot->second] = &entry;
    }
    needsPassword = needsPassword || (entry.IsEncrypted() && !entry.isDirectory);
  }

  std::string password = request.password;
  std::unique_ptr<BcryptCryptoProvider> crypto;
  if (needsPassword) {
    if (password.empty() && request.passwordCallback) {
      std::vector<char> buffer(kPasswordBufferSize, '\0');
      if (request.passwordCallback(buffer.data(), static_cast<int32_t>(buffer.size())) == 1) {
        buffer.back() = '\0';
        password = buffer.data();
      }
      SecureZeroMemory(buffer.data(), buffer.size());
    }
    if (password.empty()) return {ArchiveErrorCode::kUnsupported, "the archive needs a password"};
    crypto = BcryptCryptoProvider::Create();
    if (!crypto) return {ArchiveErrorCode::kUnsupported, "the system cryptography is not available"};
  }

  uint64_t total = 0;
  for (const ZipEntry* entry : selected) total += entry->isDirectory ? 0 : entry->uncompressedSize;

  const std::string root = TrimFolder(request.destFolder);
  FolderMaker folders;
  if (!folders.Ensure(root)) return WriteFailure("cannot create folder " + root);

  SharedState shared;
  shared.wakeOnProgress = request.progressCallback != nullptr && total > 0;
  std::vector<Job> jobs(selected.size());
  WorkerContext context{reader, request.archivePath, crypto.get(), password, shared};
  std::vector<std::thread> workers;
  const unsigned workerCount = std::max(1u, std::min<unsigned>(request.workerCount, static_cast<unsigned>(selected.size())));
  Dispatcher dispatcher(request, shared, total);
  try {
    for (unsigned i = 0; i < workerCount && !selected.empty(); ++i) workers.emplace_back(RunWorker, std::cref(context));
  } catch (const std::system_error&) {
    // Could not start every thread: the ones that did start carry the work.
    if (workers.empty()) return {ArchiveErrorCode::kWrite, "cannot start a worker thread"};
  }

  for (std::size_t i = 0; i < selected.size(); ++i) {
    const ZipEntry& entry = *selected[i];
    dispatcher.WaitForRoom();
    if (!dispatcher.ReportProgress()) break;
    if (request.notifyCallback && request.notifyCallback(entry.path.c_str()) == 0) {
      std::lock_guard lock(shared.mutex);
      shared.Fail({ArchiveErrorCode::kCancelled, "stopped by the notify callback"});
      break;
    }
    Job& job = jobs[i];
    job.entry = &entry;
    job.target = root + "\\" + entry.path;
    const std::size_t cut = job.target.find_last_of('\\');
    const std::string parent = entry.isDirectory ? job.target : job.target.substr(0, cut);
    if (!folders.Ensure(parent)) {
      std::lock_guard lock(shared.mutex);
      shared.Fail(WriteFailure("cannot create folder " + parent));
      break;
    }
    if (entry.isDirectory) continue;
    if (!dispatcher.ShouldReplace(job.target, entry.path)) {
      dispatcher.CountKept(entry);
      continue;
    }
    std::lock_guard lock(shared.mutex);
    if (shared.stop) break;
    shared.pending.push_back(&job);
    ++shared.unfinished;
    shared.workerWake.notify_one();
  }
  {
    std::lock_guard lock(shared.mutex);
    shared.noMoreJobs = true;
    shared.workerWake.notify_all();
  }
  dispatcher.WaitUntilAtMost(0);
  for (auto& worker : workers) worker.join();
  dispatcher.ReportProgress();

  std::lock_guard lock(shared.mutex);
  return shared.firstError;
}

}  // namespace vantrel::archive::win
