/*
 * Unpacks every entry of an archive into a folder through the archive library's C API. The archive
 * is first opened for listing to collect all entry names, then those names go to a single
 * extraction call. Failures come back as the library's last error code, which ArchiveErrorText
 * turns into a sentence for the log.
 */
#include "vantrel/launcher/payload_archive.h"

#include <vector>

#include "vantrel/archive/oru_api.h"

namespace vantrel::launcher {

namespace {

// The launcher's default callbacks: the password is empty and nobody is asked; extraction is never
// stopped from here.
int32_t ORU_CALL NoPassword(char* buffer, int32_t bufferSize) {
  if (buffer != nullptr && bufferSize > 0) buffer[0] = '\0';
  return 0;
}
int32_t ORU_CALL KeepGoing(const char*, int64_t, int64_t) { return 1; }
int32_t ORU_CALL AcceptEntry(const char*) { return 1; }

// Closes the listing handle when the function leaves by any path, so the handle stays open across
// the ExtractArchive call that uses the listed names.
class ListingOwner {
 public:
  explicit ListingOwner(intptr_t handle) : handle_(handle) {}
  ~ListingOwner() {
    if (handle_ != 0) CloseListArchive(handle_);
  }
  ListingOwner(const ListingOwner&) = delete;
  ListingOwner& operator=(const ListingOwner&) = delete;

 private:
  intptr_t handle_;
};

}  // namespace

ArchiveExtraction ExtractPayloadArchive(const std::string& archivePath, const std::string& targetFolder) noexcept {
  try {
    OruEntry* entries = nullptr;
    int32_t count = 0;
    const intptr_t handle = OpenListArchive(archivePath.c_str(), 0, NoPassword, 0, 0, 0, "", &entries, &count);
    if (handle == 0) return {false, GetLastArchiveError(0)};
    ListingOwner listing(handle);
    std::vector<const char*> names;
    // A negative count is treated as zero, so reserve never gets a huge unsigned size; the loop
    // below then adds nothing.
    names.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) names.push_back(entries[i].name);
    const int32_t ok = ExtractArchive(archivePath.c_str(), 1, targetFolder.c_str(), names.data(), count, 0, "",
                                      NoPassword, KeepGoing, AcceptEntry, nullptr);
    if (ok == 0) return {false, GetLastArchiveError(0)};
    return {true, 0};
  } catch (...) {
    return {false, kOruErrorBadArgument};
  }
}

std::string ArchiveErrorText(int errorCode) {
  switch (errorCode) {
    case kOruErrorNotFound: return "The archive file was not found";
    case kOruErrorIllegalPath: return "Illegal path used in a wildcard expression";
    case kOruErrorUnsupported: return "The archive cannot be opened: unsupported archive or incorrect password";
    default: return "General failure opening archive";
  }
}

}  // namespace vantrel::launcher
