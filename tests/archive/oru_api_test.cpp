// The four exports of oru.lib, called through the import library the way the launcher calls them:
// listing, extraction into sub-folders, each error code, overwrite answers, progress and stop,
// and the guarantee that nothing is written outside the target or left half-written.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>

#include "oru_test_support.h"
#include "vantrel/archive/entry_path.h"
#include "vantrel/archive/oru_api.h"
#include "zip_test_support.h"

namespace vantrel::archive {
namespace {

using testing::BuildArchive;
using testing::Exists;
using testing::FindRecord;
using testing::Item;
using testing::MakeData;
using testing::PartialFiles;
using testing::ReadFileBytes;
using testing::Write16;
using testing::Write32;

// The byte offsets of OruEntry are pinned by static_assert because callers of the exports read the
// returned array field by field. Moving or resizing a field fails the build here instead of
// shifting every value a caller sees.
static_assert(offsetof(OruEntry, name) == 0);
static_assert(offsetof(OruEntry, unpackedSize) == 8);
static_assert(offsetof(OruEntry, packedSize) == 16);
static_assert(offsetof(OruEntry, fileTimeLow) == 32);
static_assert(offsetof(OruEntry, attributes) == 40);
static_assert(offsetof(OruEntry, crc32) == 44);

// Result of one listing: the error read right after OpenListArchive, plus copies of each entry and
// its name, in the order the library returned them.
struct Listing {
  int32_t error = 0;
  std::vector<OruEntry> entries;
  std::vector<std::string> names;
};

// Lists the archive the way a caller does: open with the entry out-pointers, read the error, copy
// count entries, then close. On a zero handle it returns at once with empty vectors, so tests can
// check just the error.
Listing List(const std::string& archive) {
  Listing listing;
  OruEntry* entries = nullptr;
  int32_t count = -1;
  const intptr_t handle = OpenListArchive(archive.c_str(), 0, nullptr, 0, 0, 0, "", &entries, &count);
  // Read before CloseListArchive, because closing can set the thread's error as well (an unknown
  // handle gives kOruErrorBadArgument), which would hide the result of the open.
  listing.error = GetLastArchiveError(0);
  if (!handle) return listing;
  for (int32_t i = 0; i < count; ++i) {
    listing.entries.push_back(entries[i]);
    // Names are copied into std::string before the handle is closed, so nothing is read from the
    // library's array afterwards.
    listing.names.emplace_back(entries[i].name);
  }
  CloseListArchive(handle);
  return listing;
}

// Callbacks left null are passed to ExtractArchive as null; each test sets only the ones it
// checks.
struct Callbacks {
  OruPasswordCallback password = nullptr;
  OruProgressCallback progress = nullptr;
  OruNotifyCallback notify = nullptr;
  OruOverwriteCallback overwrite = nullptr;
};

// Wraps ExtractArchive with the names turned into a C pointer array, which stays valid because
// names outlives the call. Returns the thread's error code, 0 on success, and also checks that the
// return value is nonzero exactly when that code is 0.
int32_t Extract(const std::string& archive, const std::string& dest, const std::vector<std::string>& names,
                int32_t askOverwrite = 0, const char* password = "", Callbacks callbacks = {}) {
  std::vector<const char*> pointers;
  for (const auto& n : names) pointers.push_back(n.c_str());
  const int32_t ok = ExtractArchive(archive.c_str(), 1, dest.c_str(), pointers.data(), static_cast<int32_t>(pointers.size()),
                                    askOverwrite, password, callbacks.password, callbacks.progress, callbacks.notify,
                                    callbacks.overwrite);
  const int32_t error = GetLastArchiveError(0);
  EXPECT_EQ(ok != 0, error == 0) << "result and last error disagree";
  return error;
}

// Covers each entry shape the listing converts: two files with the default method, one stored file
// whose packed size equals its size, and a directory entry with a trailing slash and no data.
std::vector<Item> SampleItems() {
  return {
      {"readme.txt", MakeData(20000, true)},
      {"dialogs/welcome.dfm", MakeData(70000, true)},
      {"dialogs/images/logo.bin", MakeData(150000, false), ZipMethod::kStored},
      {"empty/", {}, ZipMethod::kStored, true},
  };
}

class OruApi : public testing::OruTest {};

TEST_F(OruApi, ListsEntriesWithBackslashPathsSizesTimesAndAttributes) {
  const auto items = SampleItems();
  const auto archive = WriteArchive("a.zip", BuildArchive(items));
  const Listing listing = List(archive);
  ASSERT_EQ(listing.error, 0);
  // In the listing, '/' becomes '\\' and the directory entry loses its trailing slash; entries
  // keep the archive's order.
  ASSERT_EQ(listing.names, (std::vector<std::string>{"readme.txt", "dialogs\\welcome.dfm", "dialogs\\images\\logo.bin", "empty"}));
  EXPECT_EQ(listing.entries[2].unpackedSize, 150000u);
  EXPECT_EQ(listing.entries[2].packedSize, 150000u);  // stored
  EXPECT_LT(listing.entries[1].packedSize, 70000u);
  EXPECT_EQ(listing.entries[0].attributes, static_cast<uint32_t>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(listing.entries[3].attributes, static_cast<uint32_t>(FILE_ATTRIBUTE_DIRECTORY));
  // 2024-05-17 10:30:12 UTC, the time the test archives carry.
  SYSTEMTIME st{2024, 5, 0, 17, 10, 30, 12, 0};
  FILETIME expected{};
  // wDayOfWeek is 0 and is ignored by SystemTimeToFileTime; the expected FILETIME is compared half
  // by half with the entry's two 32-bit fields.
  SystemTimeToFileTime(&st, &expected);
  EXPECT_EQ(listing.entries[0].fileTimeLow, expected.dwLowDateTime);
  EXPECT_EQ(listing.entries[0].fileTimeHigh, expected.dwHighDateTime);
}

TEST_F(OruApi, ExtractsTheListedEntriesIntoSubFolders) {
  const auto items = SampleItems();
  const auto archive = WriteArchive("a.zip", BuildArchive(items));
  const Listing listing = List(archive);
  // out\\deep does not exist yet, so the extraction has to create the missing folders itself.
  ASSERT_EQ(Extract(archive, Path("out\\deep"), listing.names), 0);
  for (const Item& item : items) {
    std::string path = Path("out\\deep\\" + item.name);
    // Item names use '/', while files on disk are reached with '\\'.
    for (char& c : path) c = c == '/' ? '\\' : c;
    if (item.directory) {
      EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) << path;
      continue;
    }
    EXPECT_EQ(ReadFileBytes(path), item.data) << path;
  }
  // The file time is the entry's.
  HANDLE file = CreateFileA(Path("out\\deep\\readme.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // The last-write time set on the file must equal the time the listing reported for entry 0,
  // readme.txt.
  FILETIME written{};
  GetFileTime(file, nullptr, nullptr, &written);
  CloseHandle(file);
  EXPECT_EQ(written.dwLowDateTime, listing.entries[0].fileTimeLow);
  EXPECT_EQ(written.dwHighDateTime, listing.entries[0].fileTimeHigh);
  // No file ending in .oru-part may remain anywhere in the scratch folder after a successful run.
  EXPECT_TRUE(PartialFiles(scratch_.Text()).empty());
}

TEST_F(OruApi, ExtractsOnlyTheRequestedNamesInEitherSeparatorAndCase) {
  const auto archive = WriteArchive("a.zip", BuildArchive(SampleItems()));
  // Upper case and '/' in the request still match dialogs/welcome.dfm. Only that entry and its
  // parent folder are written, not readme.txt and not the images sub-folder.
  ASSERT_EQ(Extract(archive, Path("out"), {"DIALOGS/Welcome.dfm"}), 0);
  EXPECT_TRUE(Exists(Path("out\\dialogs\\welcome.dfm")));
  EXPECT_FALSE(Exists(Path("out\\readme.txt")));
  EXPECT_FALSE(Exists(Path("out\\dialogs\\images")));
}

TEST_F(OruApi, ReadOnlyAttributeFromTheArchiveIsApplied) {
  MemoryZipOutput output;
  ZipWriter writer;
  // Built by hand because the entry needs a DOS read-only attribute, which SampleItems cannot set.
  ASSERT_TRUE(writer.Open(output, {.fixedTime = DosDateTime{2020, 1, 1}}).IsOk());
  ZipEntryOptions readOnly;
  readOnly.dosAttributes = FILE_ATTRIBUTE_READONLY;
  const auto data = MakeData(100, true);
  ASSERT_TRUE(writer.AddBytes(data, "ro.txt", readOnly).IsOk());
  ASSERT_TRUE(writer.Finish().IsOk());
  const auto archive = WriteArchive("a.zip", output.Bytes());
  ASSERT_EQ(Extract(archive, Path("out"), {"ro.txt"}), 0);
  EXPECT_TRUE(GetFileAttributesA(Path("out\\ro.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  // Replacing it again works: a read-only target does not block an ordinary overwrite.
  ASSERT_EQ(Extract(archive, Path("out"), {"ro.txt"}), 0);
}

// An archive whose second entry climbs out of the target folder (the writer refuses such names,
// so the name is patched in afterwards).
std::vector<uint8_t> TraversalArchive(const char* evilName) {
  // The placeholder second name is 19 characters long, and exactly 19 bytes are copied over it.
  // The name length fields, record sizes and offsets therefore stay as the writer produced them.
  auto bytes = BuildArchive({{"good.txt", MakeData(10, true)}, {"xxxxxxxxxxxxxxx.txt", MakeData(10, true)}});
  // 0x04034b50 and 0x02014b50 are the ZIP local and central header signatures, and index 1 picks
  // the second entry's records. Names start 30 bytes into a local header and 46 bytes into a
  // central one.
  const std::size_t local = FindRecord(bytes, 0x04034b50, 1);
  const std::size_t central = FindRecord(bytes, 0x02014b50, 1);
  std::copy_n(evilName, 19, bytes.begin() + local + 30);
  std::copy_n(evilName, 19, bytes.begin() + central + 46);
  return bytes;
}

TEST_F(OruApi, TraversalIsRefusedAndNothingIsWrittenOutside) {
  for (const char* evil : {"..\\..\\..\\escape.txt", "../../../escape.txt", "C:\\windows\\esc.txt", "\\\\srv\\share\\esc.txt"}) {
    SCOPED_TRACE(evil);
    const auto archive = WriteArchive("evil.zip", TraversalArchive(evil));
    // One bad name rejects the whole archive: listing fails, and even the clean good.txt is
    // refused, so no part of a hostile archive is extracted.
    EXPECT_EQ(List(archive).error, kOruErrorIllegalPath);
    EXPECT_EQ(Extract(archive, Path("a\\b\\c"), {"good.txt"}), kOruErrorIllegalPath);
    EXPECT_EQ(Extract(archive, Path("a\\b\\c"), {evil}), kOruErrorIllegalPath);
    // Following the three '..' from a\\b\\c would land escape.txt in the scratch root, which is
    // why that path is checked.
    EXPECT_FALSE(Exists(Path("escape.txt")));
    EXPECT_FALSE(Exists(Path("a\\b\\c\\good.txt")));
  }
  // Requested names are checked as well, even against a clean archive.
  const auto clean = WriteArchive("clean.zip", BuildArchive(SampleItems()));
  // Each request is refused as an illegal path: a parent step, a drive, a leading backslash, and a
  // '..' pair that climbs one level above the target after entering dialogs.
  for (const char* request : {"..\\readme.txt", "C:\\readme.txt", "\\readme.txt", "dialogs\\..\\..\\readme.txt"}) {
    EXPECT_EQ(Extract(clean, Path("out"), {request}), kOruErrorIllegalPath) << request;
  }
  EXPECT_FALSE(Exists(Path("readme.txt")));
}

TEST_F(OruApi, ErrorCodes) {
  const auto good = BuildArchive(SampleItems());
  const auto archive = WriteArchive("good.zip", good);
  const std::vector<std::string> all = List(archive).names;

  EXPECT_EQ(List(Path("missing.zip")).error, kOruErrorNotFound);
  EXPECT_EQ(Extract(Path("missing.zip"), Path("out"), all), kOruErrorNotFound);
  // A folder that does not exist gives the same code as a missing file.
  EXPECT_EQ(List(Path("no-folder\\missing.zip")).error, kOruErrorNotFound);

  // Bytes that are no ZIP at all give kOruErrorUnsupported, not a corrupt-archive code.
  const auto notZip = WriteArchive("not.zip", MakeData(5000, false));
  EXPECT_EQ(List(notZip).error, kOruErrorUnsupported);

  auto method = good;
  // Sets method 14 in a central record (+10) and in the local header at offset 0 (+8), which
  // belongs to the first entry, readme.txt, so the two headers still agree. Listing is unaffected,
  // but extraction refuses the method.
  Write16(method, FindRecord(method, 0x02014b50) + 10, 14);
  Write16(method, 8, 14);
  const auto methodArchive = WriteArchive("method.zip", method);
  EXPECT_EQ(List(methodArchive).error, 0);
  EXPECT_EQ(Extract(methodArchive, Path("out"), {"readme.txt"}), kOruErrorUnsupported);

  EXPECT_EQ(Extract(archive, Path("out"), {"not-there.txt"}), kOruErrorEntryNotFound);
  // A second argument of 2 instead of 1 is refused with kOruErrorBadArgument, and the call returns
  // 0.
  EXPECT_EQ(ExtractArchive(archive.c_str(), 2, Path("out").c_str(), nullptr, 0, 0, "", nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastArchiveError(0), kOruErrorBadArgument);
  EXPECT_EQ(ExtractArchive(nullptr, 1, Path("out").c_str(), nullptr, 0, 0, "", nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastArchiveError(0), kOruErrorBadArgument);
  OruEntry* entries = nullptr;
  int32_t count = 0;
  // A null entries out-pointer is refused even though count is valid.
  EXPECT_EQ(OpenListArchive(archive.c_str(), 0, nullptr, 0, 0, 0, nullptr, nullptr, &count), 0);
  EXPECT_EQ(GetLastArchiveError(0), kOruErrorBadArgument);
  CloseListArchive(12345);  // an unknown handle is refused, not followed
  EXPECT_EQ(GetLastArchiveError(0), kOruErrorBadArgument);
  // Success clears the code.
  const intptr_t handle = OpenListArchive(archive.c_str(), 0, nullptr, 0, 0, 0, nullptr, &entries, &count);
  EXPECT_NE(handle, 0);
  EXPECT_EQ(GetLastArchiveError(0), 0);
  CloseListArchive(handle);
  // None of the failed calls above may have written readme.txt.
  EXPECT_FALSE(Exists(Path("out\\readme.txt")));
}

TEST_F(OruApi, DamagedDataFailsAndLeavesNoFile) {
  auto bytes = BuildArchive({{"first.txt", MakeData(1000, true)}, {"big.bin", MakeData(3'000'000, false), ZipMethod::kStored}});
  // Flip the stored CRC of big.bin: its data is written completely before the check fails.
  const std::size_t central = FindRecord(bytes, 0x02014b50, 1);
  Write32(bytes, central + 16, testing::Read32(bytes, central + 16) ^ 0x10);
  const auto archive = WriteArchive("crc.zip", bytes);
  // Even after the whole entry was written, the failure removes the file and leaves no .oru-part
  // file behind.
  EXPECT_EQ(Extract(archive, Path("out"), {"big.bin"}), kOruErrorCorrupt);
  EXPECT_FALSE(Exists(Path("out\\big.bin")));
  EXPECT_TRUE(PartialFiles(scratch_.Text()).empty());

  // A small entry is checked before its file is created at all.
  auto smallBytes = BuildArchive({{"small.txt", MakeData(5000, true)}});
  const std::size_t smallCentral = FindRecord(smallBytes, 0x02014b50);
  Write32(smallBytes, smallCentral + 16, testing::Read32(smallBytes, smallCentral + 16) ^ 0x10);
  const auto smallArchive = WriteArchive("small.zip", smallBytes);
  EXPECT_EQ(Extract(smallArchive, Path("out"), {"small.txt"}), kOruErrorCorrupt);
  EXPECT_FALSE(Exists(Path("out\\small.txt")));
  const auto previousSmall = MakeData(10, true, 98);
  // A file with different content already sits at the target, and the failed replacement must
  // leave its bytes unchanged.
  std::ofstream(Path("out\\small.txt"), std::ios::binary).write(reinterpret_cast<const char*>(previousSmall.data()), previousSmall.size());
  EXPECT_EQ(Extract(smallArchive, Path("out"), {"small.txt"}), kOruErrorCorrupt);
  EXPECT_EQ(ReadFileBytes(Path("out\\small.txt")), previousSmall);

  // An existing file of that name survives a failed replacement untouched.
  const auto previous = MakeData(10, true, 99);
  std::ofstream(Path("out\\big.bin"), std::ios::binary).write(reinterpret_cast<const char*>(previous.data()), previous.size());
  EXPECT_EQ(Extract(archive, Path("out"), {"big.bin"}), kOruErrorCorrupt);
  EXPECT_EQ(ReadFileBytes(Path("out\\big.bin")), previous);

  // Truncated inside the data: the directory is gone, so the archive does not open.
  auto cut = BuildArchive({{"big.bin", MakeData(300000, false)}});
  // Halving drops the central directory at the end of the archive. Only a nonzero error is
  // required, and no file may appear.
  cut.resize(cut.size() / 2);
  EXPECT_NE(Extract(WriteArchive("cut.zip", cut), Path("out2"), {"big.bin"}), 0);
  EXPECT_FALSE(Exists(Path("out2\\big.bin")));
}

// Overwrite answers. The callbacks count their calls in globals: each test runs in its own process.
int gOverwriteAsked = 0;
// Value the callback returns, set for each case before the extraction.
int32_t gOverwriteAnswer = 0;
// Counts each question and returns the preset answer; the name passed in must not be null.
int32_t ORU_CALL AnswerOverwrite(const char* name) {
  ++gOverwriteAsked;
  EXPECT_NE(name, nullptr);
  return gOverwriteAnswer;
}

TEST_F(OruApi, OverwriteAnswers) {
  std::vector<Item> items = {{"a.txt", MakeData(100, true, 1)}, {"b.txt", MakeData(100, true, 2)}, {"c.txt", MakeData(100, true, 3)}};
  const auto archive = WriteArchive("a.zip", BuildArchive(items));
  const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt"};
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  // Rewrites every target to the 3 bytes "old" and zeroes the counter, so each case starts with
  // all three files present and differing from the archive data.
  auto reset = [&] {
    for (const auto& n : names) std::ofstream(Path("out\\" + n), std::ios::binary).write("old", 3);
    gOverwriteAsked = 0;
  };
  // One flag per name, true when the file now holds its archive bytes.
  auto replaced = [&] {
    std::vector<bool> r;
    for (std::size_t i = 0; i < names.size(); ++i) r.push_back(ReadFileBytes(Path("out\\" + names[i])) == items[i].data);
    return r;
  };
  std::filesystem::create_directories(Path("out"));
  struct Case {
    int32_t ask;
    OruOverwriteCallback callback;
    int32_t answer;
    int expectedAsks;
    std::vector<bool> expectedReplaced;
  };
  // With ask 0 the callback is ignored. Keep and This are asked for each of the three files.
  // KeepAll and All are asked once, at a.txt, and then applied to b.txt and c.txt without asking
  // again.
  const Case cases[] = {
      {0, AnswerOverwrite, kOruOverwriteKeep, 0, {true, true, true}},  // plain replacement: nobody asked
      {1, nullptr, 0, 0, {false, false, false}},                       // asked but no callback: keep
      {1, AnswerOverwrite, kOruOverwriteKeep, 3, {false, false, false}},
      {1, AnswerOverwrite, kOruOverwriteThis, 3, {true, true, true}},
      {1, AnswerOverwrite, kOruOverwriteKeepAll, 1, {false, false, false}},
      {1, AnswerOverwrite, kOruOverwriteAll, 1, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ask " << c.ask << " answer " << c.answer);
    reset();
    gOverwriteAnswer = c.answer;
    Callbacks callbacks;
    callbacks.overwrite = c.callback;
    // Keeping a file is not an error, so every case must still return 0.
    EXPECT_EQ(Extract(archive, Path("out"), names, c.ask, "", callbacks), 0);
    EXPECT_EQ(gOverwriteAsked, c.expectedAsks);
    EXPECT_EQ(replaced(), c.expectedReplaced);
  }
  // A missing target is written without asking.
  std::filesystem::remove(Path("out\\b.txt"));
  // A Keep answer would show here if the callback ran, yet b.txt must be written and
  // gOverwriteAsked must stay 0.
  gOverwriteAsked = 0;
  gOverwriteAnswer = kOruOverwriteKeep;
  Callbacks callbacks;
  callbacks.overwrite = AnswerOverwrite;
  EXPECT_EQ(Extract(archive, Path("out"), {"b.txt"}, 1, "", callbacks), 0);
  EXPECT_EQ(gOverwriteAsked, 0);
  EXPECT_EQ(ReadFileBytes(Path("out\\b.txt")), items[1].data);
}

// Progress: what the callbacks see, checked after the call. They run on the calling thread.
struct ProgressLog {
  // Thread that called Extract; LogProgress sets otherThread when a callback arrives on any other
  // thread.
  DWORD callerThread = 0;
  bool otherThread = false;
  // (done, total) pairs, in call order.
  std::vector<std::pair<int64_t, int64_t>> calls;
  std::vector<std::string> notified;
  // -1 never stops. A value N of 0 or more stops on call N+1; for example, 0 makes the first call
  // return 0, since calls.size() is then 1 > 0.
  int stopAfter = -1;
};
ProgressLog gLog;

int32_t ORU_CALL LogProgress(const char* name, int64_t done, int64_t total) {
  if (GetCurrentThreadId() != gLog.callerThread) gLog.otherThread = true;
  EXPECT_NE(name, nullptr);
  gLog.calls.emplace_back(done, total);
  // Returns 1 to continue and 0 to stop the extraction.
  return gLog.stopAfter >= 0 && static_cast<int>(gLog.calls.size()) > gLog.stopAfter ? 0 : 1;
}
int32_t ORU_CALL LogNotify(const char* name) {
  gLog.notified.emplace_back(name);
  return 1;
}
// Answers stop to the first entry it is told about.
int32_t ORU_CALL StopNotify(const char*) { return 0; }

TEST_F(OruApi, ProgressIsMonotonicEndsAtTheTotalAndStaysOnTheCallingThread) {
  std::vector<Item> items;
  // Twelve entries of 400000 + i*1000 bytes, alternating MakeData's second argument. The total is
  // 12*400000 + 1000*66 = 4,866,000 bytes.
  for (int i = 0; i < 12; ++i) items.push_back({"f" + std::to_string(i) + ".bin", MakeData(400000 + i * 1000, i % 2 == 0, i)});
  const auto archive = WriteArchive("a.zip", BuildArchive(items));
  const Listing listing = List(archive);
  int64_t total = 0;
  // The expected total comes from the listing's unpacked sizes, independent of what the progress
  // calls report.
  for (const auto& e : listing.entries) total += static_cast<int64_t>(e.unpackedSize);
  // gLog is global because the callback signatures carry no context pointer, so it is reset before
  // each use.
  gLog = {};
  gLog.callerThread = GetCurrentThreadId();
  Callbacks callbacks;
  callbacks.progress = LogProgress;
  callbacks.notify = LogNotify;
  ASSERT_EQ(Extract(archive, Path("out"), listing.names, 0, "", callbacks), 0);
  ASSERT_FALSE(gLog.calls.empty());
  EXPECT_FALSE(gLog.otherThread);
  for (std::size_t i = 0; i < gLog.calls.size(); ++i) {
    // Every call reports the same total, and done never goes back.
    EXPECT_EQ(gLog.calls[i].second, total);
    if (i > 0) {
      EXPECT_GE(gLog.calls[i].first, gLog.calls[i - 1].first);
    }
  }
  EXPECT_EQ(gLog.calls.back().first, total);
  EXPECT_EQ(gLog.notified, listing.names);  // told about each entry, in order
}

TEST_F(OruApi, StopFromProgressOrNotifyFailsWithCancelAndLeavesNoPartialFile) {
  // 64 MiB of zeros: a tiny archive whose one entry takes long enough to be stopped half-way.
  const std::vector<uint8_t> big(64 * 1024 * 1024);
  const auto archive = WriteArchive("a.zip", BuildArchive({{"big.bin", big}, {"later.txt", MakeData(10, true)}}));
  gLog = {};
  gLog.callerThread = GetCurrentThreadId();
  // With stopAfter at 0, the very first progress call answers stop.
  gLog.stopAfter = 0;
  Callbacks callbacks;
  callbacks.progress = LogProgress;
  // later.txt is requested as well, but the whole call reports kOruErrorCancelled.
  EXPECT_EQ(Extract(archive, Path("out"), {"big.bin", "later.txt"}, 0, "", callbacks), kOruErrorCancelled);
  EXPECT_FALSE(Exists(Path("out\\big.bin")));
  EXPECT_TRUE(PartialFiles(scratch_.Text()).empty());

  Callbacks stop;
  stop.notify = StopNotify;
  // A stop from the notify callback alone also cancels, and no file appears.
  EXPECT_EQ(Extract(archive, Path("out2"), {"big.bin"}, 0, "", stop), kOruErrorCancelled);
  EXPECT_FALSE(Exists(Path("out2\\big.bin")));
}

TEST_F(OruApi, LastErrorIsPerThread) {
  const auto archive = WriteArchive("a.zip", BuildArchive(SampleItems()));
  EXPECT_EQ(List(Path("missing.zip")).error, kOruErrorNotFound);
  int32_t other = -1;
  std::thread([&] {
    // A successful listing on another thread sets only that thread's code to 0; the main thread's
    // kOruErrorNotFound survives.
    List(archive);
    other = GetLastArchiveError(0);
  }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(GetLastArchiveError(0), kOruErrorNotFound);
}

TEST_F(OruApi, LibraryIsLoadedFromTheProgramFolderUnderItsOwnName) {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  // Looks up the already loaded module by the name oru.lib; a null handle means it was not loaded
  // under that name.
  HMODULE library = GetModuleHandleA("oru.lib");
  ASSERT_NE(library, nullptr);
  char loaded[MAX_PATH];
  GetModuleFileNameA(library, loaded, MAX_PATH);
  std::string folder(exe);
  // Keeps the exe's folder with its trailing backslash, so appending oru.lib gives the expected
  // full path.
  folder.resize(folder.find_last_of('\\') + 1);
  EXPECT_EQ(FoldCase(loaded), FoldCase(folder + "oru.lib"));
}

}  // namespace
}  // namespace vantrel::archive
