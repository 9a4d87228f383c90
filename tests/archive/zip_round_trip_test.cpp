// Writer → reader round trips, including the ZIP64 records forced on small data, the timestamps
// and attributes the listing shows, and interchange with the system's zip tools where present.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "vantrel/testing/scratch_folder.h"
#include "zip_test_support.h"

namespace vantrel::archive {
namespace {

using testing::BuildArchive;
using testing::Item;
using testing::MakeData;
using testing::VectorSink;
using ::vantrel::testing::ScratchFolder;

// One parameter set for RoundTrip: the compression method every item uses, and whether the writer
// must emit ZIP64 records even though all sizes are small. PrintTo makes gtest show the label
// instead of raw bytes when a case fails.
struct RoundTripCase {
  const char* label;
  ZipMethod method;
  bool forceZip64;
  friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.label; }
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Covers the edge sizes in one archive: a zero-byte file, a one-byte file, 70000 compressible
// bytes, 300000 random bytes that deflate cannot shrink, and a directory entry.
TEST_P(RoundTrip, EveryEntryComesBackByteForByte) {
  const RoundTripCase& c = GetParam();
  // Printing the seed ties a failure to the exact generated data it used.
  std::printf("seed %u\n", testing::kSeed);
  std::vector<Item> items = {
      {"empty.txt", {}, c.method},
      {"one.bin", {0x42}, c.method},
      {"dialogs/welcome.dfm", MakeData(70000, true), c.method},
      {"bin\\random.dat", MakeData(300000, false), c.method},
      {"dialogs/empty/", {}, c.method, true},
  };
  ZipWriterOptions options;
  options.forceZip64 = c.forceZip64;
  // BuildArchive returns an empty vector if any add or Finish fails, so the next assertion catches
  // a writer error before any parsing.
  const auto bytes = BuildArchive(items, options);
  ASSERT_FALSE(bytes.empty());
  if (c.forceZip64) {
    // Scans the raw bytes for the ZIP64 end record signature; these sizes stay below every ZIP64
    // limit, so only the forced cases can be expected to contain it.
    EXPECT_NE(testing::FindRecord(bytes, 0x06064b50), std::string::npos) << "no ZIP64 end record";
  }

  MemorySource source(bytes);
  ZipReader reader;
  ASSERT_TRUE(reader.Open(source).IsOk());
  ASSERT_EQ(reader.Entries().size(), items.size());
  // The reader lists paths with backslashes and without a directory's trailing slash, so
  // "dialogs/welcome.dfm" comes back as "dialogs\\welcome.dfm" and "dialogs/empty/" as
  // "dialogs\\empty". A name already written with a backslash is unchanged. Entries are expected
  // in the order they were added.
  const char* expectedPaths[] = {"empty.txt", "one.bin", "dialogs\\welcome.dfm", "bin\\random.dat", "dialogs\\empty"};
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ZipEntry& entry = reader.Entries()[i];
    EXPECT_EQ(entry.path, expectedPaths[i]);
    EXPECT_EQ(entry.isDirectory, items[i].directory);
    EXPECT_EQ(entry.uncompressedSize, items[i].data.size());
    VectorSink sink;
    // Each entry goes into a fresh sink so the comparison sees only that entry's bytes; the empty
    // file and the directory must yield zero bytes.
    auto status = reader.Extract(entry, source, sink, {});
    ASSERT_TRUE(status.IsOk()) << status.Message();
    EXPECT_EQ(sink.bytes, items[i].data) << entry.name;
  }
  // With no attributes given, the directory reports 0x10 and the plain file 0x80, the Windows
  // directory and normal attribute values.
  EXPECT_EQ(reader.Entries()[4].WindowsAttributes(), 0x10u);
  EXPECT_EQ(reader.Entries()[2].WindowsAttributes(), 0x80u);
}

// Runs the round trip for both methods with and without forced ZIP64; the lambda names each
// instance after its label, so a failure reads as .../deflate64 and not as a numeric index.
INSTANTIATE_TEST_SUITE_P(Methods, RoundTrip,
                         ::testing::Values(RoundTripCase{"stored", ZipMethod::kStored, false},
                                           RoundTripCase{"deflate", ZipMethod::kDeflate, false},
                                           RoundTripCase{"stored64", ZipMethod::kStored, true},
                                           RoundTripCase{"deflate64", ZipMethod::kDeflate, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ZipWriter, MoreThan65534EntriesSwitchToZip64EndRecords) {
  // The one ZIP64 trigger that small data reaches without forcing: the entry count.
  MemoryZipOutput output;
  ZipWriter writer;
  ASSERT_TRUE(writer.Open(output, {.fixedTime = DosDateTime{}}).IsOk());
  ZipEntryOptions stored;
  stored.method = ZipMethod::kStored;
  // 65600 is more than a 16-bit count field can hold, so the entry count alone forces the count
  // into ZIP64 records.
  constexpr std::size_t kCount = 65600;
  for (std::size_t i = 0; i < kCount; ++i) {
    // Each entry's single byte is the low byte of its index, so the last entry can be checked
    // without keeping all contents: index 65599 truncates to 0x3F.
    const uint8_t byte = static_cast<uint8_t>(i);
    ASSERT_TRUE(writer.AddBytes({&byte, 1}, "e" + std::to_string(i), stored).IsOk());
  }
  ASSERT_TRUE(writer.Finish().IsOk());
  const auto& bytes = output.Bytes();
  // With no archive comment, the classic end record is the final 22 bytes; its entry count at
  // offset 10 must read 0xFFFF, the marker that the real count is in the ZIP64 record.
  const std::size_t end = bytes.size() - 22;
  EXPECT_EQ(testing::Read16(bytes, end + 10), 0xFFFF);
  MemorySource source(bytes);
  ZipReader reader;
  ASSERT_TRUE(reader.Open(source).IsOk());
  ASSERT_EQ(reader.Entries().size(), kCount);
  VectorSink sink;
  // Extracting the very last entry shows the reader took the full count from the ZIP64 record and
  // not a truncated 16-bit one.
  ASSERT_TRUE(reader.Extract(reader.Entries()[kCount - 1], source, sink, {}).IsOk());
  EXPECT_EQ(sink.bytes, std::vector<uint8_t>{static_cast<uint8_t>(kCount - 1)});
}

TEST(ZipWriter, OutputIsDeterministicWithAFixedTime) {
  std::vector<Item> items = {{"a/b.txt", MakeData(5000, true)}, {"c.bin", MakeData(5000, false)}};
  // BuildArchive supplies a fixed timestamp when none is given, so two builds of the same items
  // must match byte for byte; anything clock-dependent leaking into the output would fail here.
  EXPECT_EQ(BuildArchive(items), BuildArchive(items));
}

TEST(ZipWriter, TimeAndAttributesReachTheListing) {
  MemoryZipOutput output;
  ZipWriter writer;
  // The listing must give the same instant both through fileTime and through the DOS date and time
  // converted by DosDateTimeToFileTime.
  ASSERT_TRUE(writer.Open(output, {.fixedTime = DosDateTime{2001, 2, 3, 4, 5, 6}}).IsOk());
  ZipEntryOptions readOnly;
  // 0x01 | 0x20 is 0x21, and the listing must return exactly that value, so the attributes pass
  // through unchanged.
  readOnly.dosAttributes = 0x01 | 0x20;
  const uint8_t byte = 7;
  ASSERT_TRUE(writer.AddBytes({&byte, 1}, "ro.txt", readOnly).IsOk());
  ASSERT_TRUE(writer.Finish().IsOk());
  MemorySource source(output.Bytes());
  ZipReader reader;
  ASSERT_TRUE(reader.Open(source).IsOk());
  const ZipEntry& entry = reader.Entries()[0];
  EXPECT_EQ(entry.WindowsAttributes(), 0x21u);
  // 2001-02-03 04:05:06 UTC as a FILETIME.
  ASSERT_TRUE(entry.fileTime.has_value());
  EXPECT_EQ(*entry.fileTime, 126256467060000000ULL);
  EXPECT_EQ(DosDateTimeToFileTime(entry.dosDate, entry.dosTime), 126256467060000000ULL);
}

TEST(ZipWriter, RefusesIllegalNamesAndKeepsGoing) {
  MemoryZipOutput output;
  ZipWriter writer;
  ASSERT_TRUE(writer.Open(output).IsOk());
  const uint8_t byte = 1;
  // A parent-directory step and a drive-letter path are both refused with kIllegalPath, yet the
  // writer stays usable: the next valid entry is accepted and Finish still succeeds.
  EXPECT_EQ(writer.AddBytes({&byte, 1}, "../evil", {}).Code(), ArchiveErrorCode::kIllegalPath);
  EXPECT_EQ(writer.AddBytes({&byte, 1}, "C:/evil", {}).Code(), ArchiveErrorCode::kIllegalPath);
  EXPECT_TRUE(writer.AddBytes({&byte, 1}, "good", {}).IsOk());
  EXPECT_TRUE(writer.Finish().IsOk());
  MemorySource source(output.Bytes());
  ZipReader reader;
  ASSERT_TRUE(reader.Open(source).IsOk());
  // Only the accepted entry reaches the central directory; the refused calls leave no partial
  // record behind.
  EXPECT_EQ(reader.Entries().size(), 1u);
}

TEST(ZipWriter, FilesFromDiskStreamIntoTheArchive) {
  const ScratchFolder scratch("zip");
  const std::filesystem::path& dir = scratch.Path();
  // Just over 3 MiB of incompressible data; the extra 17 bytes keep the size off a round boundary.
  const auto data = MakeData(3 * 1024 * 1024 + 17, false);
  {
    // The temporary stream is closed when this statement ends, so the file is complete on disk
    // before AddFile reads it.
    std::ofstream(dir / "big.bin", std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
  }
  ZipWriter writer;
  ASSERT_TRUE(writer.Open(dir / "out.zip", {.fixedTime = DosDateTime{}}).IsOk());
  ASSERT_TRUE(writer.AddFile(dir / "big.bin", "big.bin").IsOk());
  // A missing source file is reported as kNotFound and does not spoil the archive: Finish still
  // succeeds and entry 0 is big.bin.
  EXPECT_EQ(writer.AddFile(dir / "missing.bin", "missing.bin").Code(), ArchiveErrorCode::kNotFound);
  ASSERT_TRUE(writer.Finish().IsOk());

  // Reads back through a file source, not memory, so what is checked is the archive actually
  // written to disk.
  auto source = StdioFileSource::Open(dir / "out.zip");
  ASSERT_TRUE(source);
  ZipReader reader;
  ASSERT_TRUE(reader.Open(*source).IsOk());
  VectorSink sink;
  ASSERT_TRUE(reader.Extract(reader.Entries()[0], *source, sink, {}).IsOk());
  EXPECT_EQ(sink.bytes, data);
}

TEST(ZipWriter, StoresFilesThatDeflateCannotShrinkWhenAsked) {
  const ScratchFolder scratch("zip");
  const std::filesystem::path& dir = scratch.Path();
  struct Case {
    const char* name;
    std::size_t size;
    bool compressible;
    bool storeIfIncompressible;
    // method holds the ZIP method code expected in the listing: 0 for stored and 8 for deflate.
    uint16_t method;
  } cases[] = {
      {"random.bin", 600 * 1024, false, true, 0},    // stored: deflate would only add bytes
      {"text.txt", 600 * 1024, true, true, 8},       // deflated
      {"random2.bin", 600 * 1024, false, false, 8},  // deflated as asked, whatever the cost
      {"tiny.bin", 100, false, true, 8},             // too small to judge: deflated
  };
  std::vector<std::vector<uint8_t>> contents;
  ZipWriter writer;
  ASSERT_TRUE(writer.Open(dir / "out.zip", {.fixedTime = DosDateTime{}}).IsOk());
  for (const auto& c : cases) {
    contents.push_back(MakeData(c.size, c.compressible));
    // Each case's data is kept in contents for the later comparison; the unnamed ofstream is
    // destroyed at the end of the statement, flushing the file before AddFile opens it.
    std::ofstream(dir / c.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(contents.back().data()), contents.back().size());
    ZipEntryOptions options;
    options.storeIfIncompressible = c.storeIfIncompressible;
    ASSERT_TRUE(writer.AddFile(dir / c.name, c.name, options).IsOk());
  }
  ASSERT_TRUE(writer.Finish().IsOk());

  auto source = StdioFileSource::Open(dir / "out.zip");
  ASSERT_TRUE(source);
  ZipReader reader;
  ASSERT_TRUE(reader.Open(*source).IsOk());
  ASSERT_EQ(reader.Entries().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Checking the method and then the extracted bytes covers both the store-or-deflate choice and
    // the fact that the stored fallback still round-trips.
    EXPECT_EQ(reader.Entries()[i].method, cases[i].method) << cases[i].name;
    VectorSink sink;
    ASSERT_TRUE(reader.Extract(reader.Entries()[i], *source, sink, {}).IsOk()) << cases[i].name;
    EXPECT_EQ(sink.bytes, contents[i]) << cases[i].name;
  }
}

#ifndef _WIN32
// The system's unzip and zip are an independent implementation of the format.
bool HaveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

// Lets unzip -tqq test an archive holding a deflated file, a stored file and a directory, once
// plain and once with forced ZIP64; exit status 0 means every entry passed its integrity check.
TEST(ZipInterchange, SystemUnzipAcceptsOurArchives) {
  if (!HaveTool("unzip")) GTEST_SKIP() << "unzip not installed";
  const ScratchFolder scratch("zip");
  for (bool force : {false, true}) {
    ZipWriterOptions options;
    options.forceZip64 = force;
    const auto bytes = BuildArchive({{"a/b.txt", MakeData(100000, true)}, {"c.bin", MakeData(1000, false), ZipMethod::kStored},
                                     {"d/", {}, ZipMethod::kStored, true}},
                                    options);
    // Both iterations write the same path; the second write truncates the first archive.
    const auto path = scratch / "interchange.zip";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_EQ(std::system(("unzip -tqq " + path.string() + " >/dev/null").c_str()), 0) << "forceZip64=" << force;
  }
}

// zip runs from inside "in", so the entry names are relative: sub/x.txt and the directory sub/.
TEST(ZipInterchange, ReadsArchivesOfTheSystemZip) {
  if (!HaveTool("zip")) GTEST_SKIP() << "zip not installed";
  const ScratchFolder scratch("zip");
  const std::filesystem::path& dir = scratch.Path();
  std::filesystem::create_directories(dir / "in/sub");
  const auto data = MakeData(50000, true);
  std::ofstream(dir / "in/sub/x.txt", std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
  ASSERT_EQ(std::system(("cd " + (dir / "in").string() + " && zip -qr ../made.zip sub").c_str()), 0);
  auto source = StdioFileSource::Open(dir / "made.zip");
  ASSERT_TRUE(source);
  ZipReader reader;
  ASSERT_TRUE(reader.Open(*source).IsOk());
  // Looked up by the name exactly as zip stored it, with a forward slash.
  auto index = reader.Find("sub/x.txt");
  ASSERT_TRUE(index.has_value());
  const ZipEntry& entry = reader.Entries()[*index];
  EXPECT_TRUE(entry.fileTime.has_value());  // from the extended timestamp field
  VectorSink sink;
  ASSERT_TRUE(reader.Extract(entry, *source, sink, {}).IsOk());
  EXPECT_EQ(sink.bytes, data);
  // Find also matches an upper-case, backslash spelling of the same name, and finds the directory
  // by its name without the trailing slash.
  ASSERT_TRUE(reader.Find("SUB\\X.TXT").has_value());
  EXPECT_TRUE(reader.Entries()[*reader.Find("sub")].isDirectory);
}
#endif

}  // namespace
}  // namespace vantrel::archive
