#pragma once
// ExtractArchive's work: the named entries of one archive written under a target folder.
//
// Callbacks run on the calling thread only, in entry order; the data itself is inflated by a small
// pool of worker threads, each with its own handle on the archive. Each file is written under a
// temporary name beside its target and renamed only when its size and CRC (or authentication code)
// have been checked, so a failure or a stop never leaves a half-written file behind.

#include <string>
#include <vector>

#include "vantrel/archive/archive_status.h"
#include "vantrel/archive/oru_api.h"

namespace vantrel::archive::win {

struct ExtractRequest {
  std::string archivePath;
  std::string destFolder;
  std::vector<std::string> names;  // entry paths as listed ("\" or "/")
  bool askOverwrite = false;       // false: replace existing files
  std::string password;
  OruPasswordCallback passwordCallback = nullptr;
  OruProgressCallback progressCallback = nullptr;
  OruNotifyCallback notifyCallback = nullptr;
  OruOverwriteCallback overwriteCallback = nullptr;
  unsigned workerCount = 2;
};

ArchiveStatus ExtractEntries(const ExtractRequest& request);

// Suffix of the temporary file an entry is written to before it takes its name.
inline constexpr char kPartialSuffix[] = ".oru-part";

}  // namespace vantrel::archive::win
