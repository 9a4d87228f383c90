#pragma once
// The data half of extracting one entry: AES framing, inflate or copy, CRC and size checks.

#include <cstdint>

#include "vantrel/archive/zip_reader.h"

namespace vantrel::archive {

class EntryDecoder {
 public:
  EntryDecoder(const ZipEntry& entry, RandomAccessSource& source, ByteSink& sink, const ExtractOptions& options)
      : entry_(entry), source_(source), sink_(sink), options_(options) {}

  // dataOffset: first byte after the local header (bounds already checked by the caller).
  ArchiveStatus Run(uint64_t dataOffset);

 private:
  const ZipEntry& entry_;
  RandomAccessSource& source_;
  ByteSink& sink_;
  const ExtractOptions& options_;
};

}  // namespace vantrel::archive
