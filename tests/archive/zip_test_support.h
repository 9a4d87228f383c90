#pragma once
// Helpers shared by the archive tests: reproducible data, archives built in memory, and access to
// the raw records so a test can damage exactly one field.

#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "vantrel/archive/zip_reader.h"
#include "vantrel/archive/zip_writer.h"

namespace vantrel::archive::testing {

inline constexpr uint32_t kSeed = 20261214;

// Random bytes, or bytes that compress well, from a fixed seed (printed by the tests that use it).
inline std::vector<uint8_t> MakeData(std::size_t size, bool compressible, uint32_t seed = kSeed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> data(size);
  if (compressible) {
    static const char kWords[] = "setup payload dialog archive entry folder ";
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(kWords[(i + rng() % 3) % (sizeof(kWords) - 1)]);
  } else {
    for (auto& b : data) b = static_cast<uint8_t>(rng());
  }
  return data;
}

class VectorSink final : public ByteSink {
 public:
  ArchiveStatus Write(std::span<const uint8_t> data) override {
    bytes.insert(bytes.end(), data.begin(), data.end());
    return ArchiveStatus::Ok();
  }
  std::vector<uint8_t> bytes;
};

inline uint16_t Read16(const std::vector<uint8_t>& b, std::size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline uint32_t Read32(const std::vector<uint8_t>& b, std::size_t at) {
  return Read16(b, at) | (static_cast<uint32_t>(Read16(b, at + 2)) << 16);
}
inline void Write16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Write32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  Write16(b, at, static_cast<uint16_t>(v));
  Write16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

// Offset of the n-th record with the given signature (0x02014b50 central, 0x04034b50 local...).
inline std::size_t FindRecord(const std::vector<uint8_t>& b, uint32_t signature, int n = 0) {
  for (std::size_t i = 0; i + 4 <= b.size(); ++i) {
    if (Read32(b, i) == signature && n-- == 0) return i;
  }
  return std::string::npos;
}

struct Item {
  std::string name;
  std::vector<uint8_t> data;
  ZipMethod method = ZipMethod::kDeflate;
  bool directory = false;
};

inline std::vector<uint8_t> BuildArchive(const std::vector<Item>& items, ZipWriterOptions options = {},
                                         const ZipEncryption* encryption = nullptr) {
  if (!options.fixedTime) options.fixedTime = DosDateTime{2024, 5, 17, 10, 30, 12};
  MemoryZipOutput output;
  ZipWriter writer;
  (void)writer.Open(output, options);
  for (const Item& item : items) {
    ZipEntryOptions entryOptions;
    entryOptions.method = item.method;
    entryOptions.encryption = encryption;
    auto status = item.directory ? writer.AddDirectory(item.name, entryOptions)
                                 : writer.AddBytes(item.data, item.name, entryOptions);
    if (!status.IsOk()) return {};
  }
  if (!writer.Finish().IsOk()) return {};
  return output.Bytes();
}

}  // namespace vantrel::archive::testing
