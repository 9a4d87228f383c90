// The four exports of oru.lib. Nothing may leave them as an exception; each records its outcome
// in the calling thread's last error.

#include <windows.h>

#include <mutex>
#include <new>
#include <unordered_set>

#include "vantrel/archive/oru_api.h"
#include "vantrel/archive/win/archive_extraction.h"
#include "vantrel/archive/win/archive_listing.h"

namespace {

using vantrel::archive::ArchiveErrorCode;
using vantrel::archive::ArchiveStatus;
using vantrel::archive::win::ArchiveListing;

// Per-thread result of the last export called on this thread. Each export overwrites it, so
// GetLastArchiveError must be called before the next export on the same thread.
thread_local int32_t tLastError = kOruErrorNone;

// Handles given out and not yet closed, so that a stale or made-up handle is refused, not followed.
std::mutex gListingsMutex;
// Each pointer here owns its listing. It is added when OpenListArchive releases it and removed
// just before CloseListArchive deletes it.
std::unordered_set<ArchiveListing*> gListings;

// Keeps only the code, not the message, so Guarded's return value is exactly what
// GetLastArchiveError will report.
int32_t Record(const ArchiveStatus& status) {
  tLastError = static_cast<int32_t>(status.Code());
  return tLastError;
}

// Maps std::bad_alloc and any other exception to kCorrupt, so every outcome, thrown or returned,
// ends up in tLastError.
template <typename Work>
int32_t Guarded(Work&& work) {
  try {
    return Record(work());
  } catch (const std::bad_alloc&) {
    return Record({ArchiveErrorCode::kCorrupt, "out of memory"});
  } catch (...) {
    return Record({ArchiveErrorCode::kCorrupt, "unexpected failure"});
  }
}

}  // namespace

extern "C" {

// Returns 0 on failure. On success it returns a nonzero handle, and *entries and *count stay valid
// until that handle is passed to CloseListArchive.
ORU_API intptr_t ORU_CALL OpenListArchive(const char* archivePath, int32_t reserved1,
                                          OruPasswordCallback passwordCallback, int32_t reserved3,
                                          int32_t reserved4, int32_t reserved5, const char* password,
                                          OruEntry** entries, int32_t* count) {
  intptr_t handle = 0;
  Guarded([&]() -> ArchiveStatus {
    // The reserved arguments must be zero.
    if (!archivePath || !entries || !count || reserved1 != 0 || reserved3 != 0 || reserved4 != 0 || reserved5 != 0) {
      return {ArchiveErrorCode::kBadArgument, "bad argument"};
    }
    // Entry names and sizes are not encrypted in these archives: listing needs no password.
    auto listing = std::make_unique<ArchiveListing>();
    if (auto status = vantrel::archive::win::ListArchive(archivePath, *listing); !status.IsOk()) return status;
    *entries = listing->entries.empty() ? nullptr : listing->entries.data();
    *count = static_cast<int32_t>(listing->entries.size());
    // The listing is still owned by the unique_ptr here. If insert throws, the listing is freed
    // and handle stays 0.
    std::lock_guard lock(gListingsMutex);
    gListings.insert(listing.get());
    // The handle is set only after the listing is registered, so a nonzero return always names a
    // live listing.
    handle = reinterpret_cast<intptr_t>(listing.release());
    return ArchiveStatus::Ok();
  });
  return handle;
}

// A handle not in gListings, including 0 or one already closed, is refused as kBadArgument without
// being dereferenced. The delete happens outside the lock because the handle can no longer be
// found by any other thread.
ORU_API void ORU_CALL CloseListArchive(intptr_t handle) {
  Guarded([&]() -> ArchiveStatus {
    auto* listing = reinterpret_cast<ArchiveListing*>(handle);
    {
      std::lock_guard lock(gListingsMutex);
      if (gListings.erase(listing) == 0) return {ArchiveErrorCode::kBadArgument, "unknown handle"};
    }
    delete listing;
    return ArchiveStatus::Ok();
  });
}

// Returns 1 on success and 0 on failure. On failure the code is left for GetLastArchiveError.
ORU_API int32_t ORU_CALL ExtractArchive(const char* archivePath, int32_t mode, const char* destFolder,
                                        const char* const* entryNames, int32_t entryCount, int32_t askOverwrite,
                                        const char* password, OruPasswordCallback passwordCallback,
                                        OruProgressCallback progressCallback, OruNotifyCallback notifyCallback,
                                        OruOverwriteCallback overwriteCallback) {
  const int32_t error = Guarded([&]() -> ArchiveStatus {
    // Only mode 1 is accepted. entryNames may be null only when entryCount is 0.
    if (!archivePath || mode != 1 || !destFolder || entryCount < 0 || (entryCount > 0 && !entryNames)) {
      return {ArchiveErrorCode::kBadArgument, "bad argument"};
    }
    vantrel::archive::win::ExtractRequest request;
    request.archivePath = archivePath;
    request.destFolder = destFolder;
    for (int32_t i = 0; i < entryCount; ++i) {
      if (!entryNames[i]) return {ArchiveErrorCode::kBadArgument, "null entry name"};
      request.names.emplace_back(entryNames[i]);
    }
    request.askOverwrite = askOverwrite != 0;
    request.password = password ? password : "";
    request.passwordCallback = passwordCallback;
    request.progressCallback = progressCallback;
    request.notifyCallback = notifyCallback;
    request.overwriteCallback = overwriteCallback;
    auto status = vantrel::archive::win::ExtractEntries(request);
    // Clears this function's copy of the password once extraction has returned. The caller's
    // string is not touched.
    SecureZeroMemory(request.password.data(), request.password.size());
    return status;
  });
  return error == kOruErrorNone ? 1 : 0;
}

// The reserved argument is ignored. Returns kOruErrorNone after a successful call.
ORU_API int32_t ORU_CALL GetLastArchiveError(int32_t reserved) { return tLastError; }

}  // extern "C"
