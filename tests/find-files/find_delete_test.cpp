// "Delete Files Recursive" on an in-memory tree: the paths it refuses, the order of its passes,
// read-only and locked files, links, and the repeat rule.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake_file_search_system.h"
#include "vantrel/script/commands/find_delete.h"

namespace vantrel::script::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(RootLength, OfEachFormOfFullPath) {
  struct Case {
    const char* path;
    std::optional<std::size_t> root;
  };
  const Case cases[] = {
      {R"(C:\)", 3},
      {R"(c:/data)", 3},
      {R"(\\server\share)", 14},
      {R"(\\server\share\dir)", 15},
      {R"(\\?\C:\dir)", 7},
      {R"(\\.\D:\)", 7},
      {R"(\\?\UNC\server\share\x)", 21},
      {R"(\\?\unc\server\share)", 20},
      {R"(\\?\Volume{1}\x)", 14},
      {"C:", std::nullopt},
      {"C:dir", std::nullopt},
      {R"(\dir)", std::nullopt},
      {"dir", std::nullopt},
      {R"(\\server)", std::nullopt},
      {R"(\\server\)", std::nullopt},
      {R"(\\\share)", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(RootLength(c.path), c.root) << c.path;
}

TEST(DeleteRefusal, RefusesEveryPathThatIsNotAFolderBelowARoot) {
  FakeFileSearchSystem fs;
  fs.fullPaths[R"(C:\Windows\..\)"] = R"(C:\)";
  fs.fullPaths[R"(C:\data\.\)"] = R"(C:\data\)";
  fs.fullPaths[R"(C:\broken\)"] = "";
  struct Case {
    const char* path;
    const char* reason;  // nullptr: allowed
  };
  const Case cases[] = {
      {"", "the path is empty"},
      {"*.*", "the path has no folder"},
      {"data", "the path has no folder"},
      {"C:*.*", "the path is not a full path"},
      {R"(temp\*.*)", "the path is not a full path"},
      {R"(\temp\*.*)", "the path is not a full path"},
      {R"(C:\*.*)", "the folder is a drive or share root"},
      {R"(C:\)", "the folder is a drive or share root"},
      {"C:/", "the folder is a drive or share root"},
      {R"(\\server\share\*)", "the folder is a drive or share root"},
      {R"(\\server\share\)", "the folder is a drive or share root"},
      {R"(\\?\C:\*)", "the folder is a drive or share root"},
      {R"(\\?\UNC\server\share\*.*)", "the folder is a drive or share root"},
      {R"(C:\Windows\..\*.*)", "the folder is a drive or share root"},
      {R"(\\?\C:\x\..\*)", R"(the folder holds "." or "..")"},
      {R"(C:\broken\*)", "the folder cannot be resolved to a full path"},
      {R"(C:\data\*.*)", nullptr},
      {R"(C:\data\.\*.*)", nullptr},
      {R"(C:\data\sub\)", nullptr},
      {R"(\\server\share\dir\*.tmp)", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> refusal = DeleteRefusal(fs, c.path);
    if (c.reason == nullptr) {
      EXPECT_EQ(refusal, std::nullopt) << c.path;
    } else {
      EXPECT_EQ(refusal, std::optional<std::string>(c.reason)) << c.path;
    }
  }
}

TEST(DeleteFilesRecursive, FilesLastToFirstThenFoldersLastToFirstThenListsAgain) {
  FakeFileSearchSystem fs;
  fs.AddFolder(R"(C:\d)");
  fs.AddFolder(R"(C:\d\s)");
  fs.AddFile(R"(C:\d\s\1.txt)");
  fs.AddFile(R"(C:\d\2.txt)");
  const DeleteSummary summary = DeleteFilesRecursive(fs, R"(C:\d\*)");
  EXPECT_THAT(fs.changes, ElementsAre(R"(normal C:\d\2.txt)", R"(file C:\d\2.txt)", R"(normal C:\d\s)",
                                      R"(normal C:\d\s\1.txt)", R"(file C:\d\s\1.txt)", R"(folder C:\d\s)"));
  // The second listing finds nothing, which differs from three entries: one more (empty) pass.
  EXPECT_EQ(summary.passes, 2u);
  EXPECT_EQ(summary.left, 0u);
  EXPECT_TRUE(fs.Exists(R"(C:\d)"));
  EXPECT_FALSE(fs.Exists(R"(C:\d\s)"));
}

TEST(DeleteFilesRecursive, ReadOnlyFilesGoLockedFilesAndTheirFoldersStay) {
  FakeFileSearchSystem fs;
  fs.AddFolder(R"(C:\d)");
  fs.AddFolder(R"(C:\d\keep)");
  fs.AddFile(R"(C:\d\keep\held.dll)");
  fs.AddFile(R"(C:\d\keep\other.txt)");
  fs.AddFolder(R"(C:\d\gone)");
  fs.AddFile(R"(C:\d\gone\ro.txt)", true);
  fs.Lock(R"(C:\d\keep\held.dll)");
  const DeleteSummary summary = DeleteFilesRecursive(fs, R"(C:\d\*.*)");
  EXPECT_TRUE(fs.Exists(R"(C:\d\keep\held.dll)"));
  EXPECT_FALSE(fs.Exists(R"(C:\d\keep\other.txt)"));
  EXPECT_FALSE(fs.Exists(R"(C:\d\gone)"));
  EXPECT_EQ(summary.left, 2u);  // the locked file and its folder
  EXPECT_EQ(summary.passes, 2u);
}

TEST(DeleteFilesRecursive, AMaskLeavesOtherFilesAndTheFoldersHoldingThem) {
  FakeFileSearchSystem fs;
  fs.AddFolder(R"(C:\d)");
  fs.AddFolder(R"(C:\d\s)");
  fs.AddFile(R"(C:\d\s\a.log)");
  fs.AddFile(R"(C:\d\s\b.txt)");
  fs.AddFolder(R"(C:\d\logs)");
  fs.AddFile(R"(C:\d\logs\c.log)");
  fs.AddFile(R"(C:\d\d.log)");
  DeleteFilesRecursive(fs, R"(C:\d\*.log)");
  EXPECT_TRUE(fs.Exists(R"(C:\d\s\b.txt)"));
  EXPECT_FALSE(fs.Exists(R"(C:\d\s\a.log)"));
  EXPECT_FALSE(fs.Exists(R"(C:\d\logs)"));
  EXPECT_FALSE(fs.Exists(R"(C:\d\d.log)"));
}

TEST(DeleteFilesRecursive, LinksAreRemovedAsLinksWithoutTouchingTheirTargets) {
  FakeFileSearchSystem fs;
  fs.AddFolder(R"(C:\outside)");
  fs.AddFile(R"(C:\outside\precious.txt)", true);
  fs.AddFolder(R"(C:\d)");
  fs.AddFolderLink(R"(C:\d\junction)", R"(C:\outside)");
  fs.AddFileLink(R"(C:\d\file link)");
  DeleteFilesRecursive(fs, R"(C:\d\*)");
  EXPECT_FALSE(fs.Exists(R"(C:\d\junction)"));
  EXPECT_FALSE(fs.Exists(R"(C:\d\file link)"));
  EXPECT_TRUE(fs.Exists(R"(C:\outside\precious.txt)"));
  EXPECT_TRUE(fs.IsReadOnly(R"(C:\outside\precious.txt)"));
  for (const std::string& change : fs.changes) EXPECT_EQ(change.find("normal"), std::string::npos) << change;
  for (const std::string& listing : fs.listed) EXPECT_EQ(listing, R"(C:\d\*)");
}

TEST(DeleteFilesRecursive, NothingToDeleteListsTwiceAndStops) {
  FakeFileSearchSystem fs;
  fs.AddFolder(R"(C:\empty)");
  const DeleteSummary summary = DeleteFilesRecursive(fs, R"(C:\empty\*)");
  EXPECT_THAT(fs.changes, IsEmpty());
  EXPECT_EQ(summary.passes, 1u);
}

}  // namespace
}  // namespace vantrel::script::testing
