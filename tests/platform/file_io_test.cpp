/*
 * Exercises the whole-file helpers against a scratch folder: writing, reading, ranged reads,
 * existence checks, wildcard listing, staging data through a temporary file, and replacing a
 * file's contents as a whole. Failures are expected as Win32Error exceptions whose text names the
 * path and whose code keeps the system error, while TryReadWholeFile turns a missing file into
 * nullopt. Handles opened directly with CreateFileA act as another holder to force sharing
 * failures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantrel/platform/file_io.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/platform/win32_error.h"
#include "vantrel/testing/scratch_folder.h"

namespace vantrel::platform {
namespace {

TEST(FileIo, WritesReadsAndReportsAbsence) {
  testing::ScratchFolder folder("io");
  const std::string path = folder.Text() + "data.bin";
  EXPECT_FALSE(FileExists(path));
  EXPECT_EQ(FileSizeOf(path), std::nullopt);

  std::string bytes = "head";
  // Embedded zero and 0xFF bytes check that the functions treat data as binary, not as C strings;
  // the explicit length 3 is needed because the pointer-only constructor would stop at the zero.
  bytes += std::string("\0\x01\xff", 3);
  bytes += "tail";
  WriteWholeFile(path, bytes);
  EXPECT_TRUE(FileExists(path));
  EXPECT_FALSE(DirectoryExists(path));
  EXPECT_TRUE(DirectoryExists(folder.Text()));
  EXPECT_FALSE(FileExists(folder.Text()));
  EXPECT_EQ(FileSizeOf(path), bytes.size());
  EXPECT_EQ(ReadWholeFile(path), bytes);
  // Offset 4 skips "head", so the range is exactly the three binary bytes; a zero-length read at
  // the end offset returns an empty string instead of throwing.
  EXPECT_EQ(ReadFileRange(path, 4, 3), std::string("\0\x01\xff", 3));
  EXPECT_EQ(ReadFileRange(path, bytes.size(), 0), "");

  WriteWholeFile(path, "x");  // truncates
  EXPECT_EQ(ReadWholeFile(path), "x");
  EXPECT_EQ(TryReadWholeFile(path), "x");
  EXPECT_EQ(TryReadWholeFile(folder.Text() + "missing.bin"), std::nullopt);
}

TEST(FileIo, ListingNamesFilesButNotFolders) {
  testing::ScratchFolder folder("list");
  WriteWholeFile(folder.Text() + "a.dat", "");
  WriteWholeFile(folder.Text() + "b.txt", "");
  ASSERT_TRUE(::CreateDirectoryA((folder.Text() + "c.dat").c_str(), nullptr));
  // The pattern also matches the c.dat folder, yet only a.dat is returned; a pattern inside a
  // folder that does not exist gives an empty list rather than throwing.
  EXPECT_EQ(ListFileNames(folder.Text() + "*.dat"), std::vector<std::string>{"a.dat"});
  EXPECT_TRUE(ListFileNames(folder.Text() + "none\\*").empty());
}

TEST(FileIo, FailuresNameTheFileAndTheError) {
  testing::ScratchFolder folder("io");
  const std::string path = folder.Text() + "short.bin";
  WriteWholeFile(path, "abc");
  try {
    (void)ReadFileRange(path, 2, 5);
    FAIL() << "reading past the end must throw";
  } catch (const Win32Error& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  try {
    (void)ReadWholeFile(folder.Text() + "missing.bin");
    FAIL() << "a missing file must throw";
  } catch (const Win32Error& e) {
    EXPECT_EQ(e.code(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(std::string(e.what()).find("missing.bin"), std::string::npos);
  }
  EXPECT_THROW(WriteWholeFile(folder.Text() + "no\\such\\folder\\x.bin", "x"), Win32Error);
}

TEST(FileIo, StagingReturnsTheBytesAndLeavesNoFile) {
  testing::ScratchFolder folder("io");
  const std::string path = folder.Text() + "oru.tmp";
  WriteWholeFile(path, "an older file of the same name");
  std::string payload(100000, '\0');
  // i * 7 truncated to char cycles through all 256 byte values because 7 is odd, so a dropped or
  // reordered chunk would show in the comparison.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
  EXPECT_EQ(StageThroughFile(path, payload), payload);
  // Staging deletes its file afterwards, even though a file of that name existed before.
  EXPECT_FALSE(FileExists(path));
}

TEST(FileIo, StagingFailsWhenAnotherHolderLocksTheName) {
  testing::ScratchFolder folder("io");
  const std::string path = folder.Text() + "oru.tmp";
  // Share mode zero keeps every other open of the name out, so staging's own open fails with
  // ERROR_SHARING_VIOLATION.
  UniqueFile holder(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(holder.valid());
  try {
    (void)StageThroughFile(path, "script");
    FAIL() << "a locked staging file must throw";
  } catch (const Win32Error& e) {
    EXPECT_EQ(e.code(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_NE(std::string(e.what()).find("oru.tmp"), std::string::npos);
  }
}

// The folder holds only the named file afterwards: no temporary file is left behind.
std::vector<std::string> FolderListing(const std::string& folder) {
  // Collects every entry matched by folder + "*" except "." and ".."; folder must end in a
  // separator. A folder that cannot be searched gives an empty list.
  std::vector<std::string> names;
  WIN32_FIND_DATAA data{};
  const UniqueFindHandle find(::FindFirstFileA((folder + "*").c_str(), &data));
  if (!find) return names;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (::FindNextFileA(find.get(), &data));
  return names;
}

TEST(FileIo, ReplacingContentsSwapsWholeFilesAndAFailureKeepsTheOldOne) {
  testing::ScratchFolder folder("io");
  const std::string path = folder.Text() + "state.dat";
  ReplaceFileContents(path, "first");
  ReplaceFileContents(path, "second, longer");
  EXPECT_EQ(ReadWholeFile(path), "second, longer");
  // Only state.dat remains, so the two replacements left no side file behind.
  EXPECT_EQ(FolderListing(folder.Text()), std::vector<std::string>{"state.dat"});

  // A holder that does not share deletion keeps the name from being replaced.
  UniqueFile holder(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder.valid());
  try {
    ReplaceFileContents(path, "third");
    FAIL() << "replacing a held file must throw";
  } catch (const Win32Error& e) {
    EXPECT_NE(std::string(e.what()).find("state.dat"), std::string::npos) << e.what();
  }
  // Once the holder is closed, the contents from before the failed replace are still there, and no
  // temporary file survived the failure.
  holder.reset();
  EXPECT_EQ(ReadWholeFile(path), "second, longer");
  EXPECT_EQ(FolderListing(folder.Text()), std::vector<std::string>{"state.dat"});
  EXPECT_THROW(ReplaceFileContents(folder.Text() + "no\\such\\folder\\x.dat", "x"), Win32Error);
}

}  // namespace
}  // namespace vantrel::platform
