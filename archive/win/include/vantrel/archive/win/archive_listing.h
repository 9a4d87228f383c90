#pragma once
// A listing as handed out by OpenListArchive: the entry records and the texts they point into,
// owned together so that the pointers stay valid until CloseListArchive.

#include <string>
#include <vector>

#include "vantrel/archive/archive_status.h"
#include "vantrel/archive/oru_api.h"
#include "vantrel/archive/zip_reader.h"

namespace vantrel::archive::win {

struct ArchiveListing {
  std::vector<std::string> names;
  std::vector<OruEntry> entries;
};

// Opens an archive file by path and fills in the listing (1001 when the file does not exist).
ArchiveStatus ListArchive(const std::string& archivePath, ArchiveListing& listing);

// The FILETIME shown for an entry: the exact one when the archive has it, else the DOS time read
// as local time, the way the archive's creator wrote it.
uint64_t EntryFileTime(const ZipEntry& entry);

}  // namespace vantrel::archive::win
