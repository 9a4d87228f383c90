// The listing behind "Find All Files" and "Delete Files Recursive": folder and mask, order,
// recursion, folders, masks, links, stop requests, and the list text.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake_file_search_system.h"
#include "vantrel/script/commands/find_listing.h"

namespace vantrel::script::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

TEST(SplitFolderAndMask, SplitsAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* folder;
    const char* mask;
  };
  const Case cases[] = {
      {R"(C:\data\*.txt)", R"(C:\data\)", "*.txt"},
      {R"(C:\data\sub\)", R"(C:\data\sub\)", ""},
      {R"(C:\*)", R"(C:\)", "*"},
      {"C:*.log", "C:", "*.log"},
      {"C:/data/a?.ini", "C:/data/", "a?.ini"},
      {R"(\\server\share\file name.txt)", R"(\\server\share\)", "file name.txt"},
      {"*.*", "", "*.*"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const FolderAndMask parts = SplitFolderAndMask(c.path);
    EXPECT_EQ(parts.folder, c.folder) << c.path;
    EXPECT_EQ(parts.mask, c.mask) << c.path;
  }
}

std::string ListText(std::initializer_list<const char*> paths) {
  FileListText text;
  for (const char* path : paths) text.Add(path, false, false);
  return text.Take();
}

TEST(FileListText, QuotesItemsWithBlanksQuotesAndBars) {
  EXPECT_EQ(ListText({}), "");
  EXPECT_EQ(ListText({R"(C:\a.txt)"}), R"(C:\a.txt)");
  EXPECT_EQ(ListText({R"(C:\a.txt)", R"(C:\my files\b.txt)", R"(C:\c)"}), R"(C:\a.txt|"C:\my files\b.txt"|C:\c)");
  EXPECT_EQ(ListText({R"(x"y)", "p|q", "tab\there"}), R"("x""y"|"p|q"|tab	here)");
}

std::vector<std::string> Paths(const std::vector<ListedPath>& items) {
  std::vector<std::string> paths;
  for (const ListedPath& item : items) paths.push_back(item.path);
  return paths;
}

// C:\t\ holds, in system order: sub-folder b, file z.txt, sub-folder a, file y.log; b holds
// b1.txt and the sub-folder deep with d.txt; a holds a1.log.
class ListingTest : public ::testing::Test {
 protected:
  ListingTest() {
    fs.AddFolder(R"(C:\t)");
    fs.AddFolder(R"(C:\t\b)");
    fs.AddFile(R"(C:\t\z.txt)");
    fs.AddFolder(R"(C:\t\a)");
    fs.AddFile(R"(C:\t\y.log)");
    fs.AddFile(R"(C:\t\b\b1.txt)");
    fs.AddFolder(R"(C:\t\b\deep)");
    fs.AddFile(R"(C:\t\b\deep\d.txt)");
    fs.AddFile(R"(C:\t\a\a1.log)");
  }

  std::vector<std::string> List(const std::string& mask, bool subfolders, bool folders) {
    return Paths(ListFiles(fs, R"(C:\t\)", mask, {subfolders, folders}));
  }

  FakeFileSearchSystem fs;
};

TEST_F(ListingTest, SubFoldersComeFirstInSystemOrderThenTheFolderFiles) {
  EXPECT_THAT(List("*", true, true),
              ElementsAre(R"(C:\t\b\deep\d.txt)", R"(C:\t\b\deep)", R"(C:\t\b\b1.txt)", R"(C:\t\b)",
                          R"(C:\t\a\a1.log)", R"(C:\t\a)", R"(C:\t\z.txt)", R"(C:\t\y.log)"));
  EXPECT_THAT(List("*.*", true, false),
              ElementsAre(R"(C:\t\b\deep\d.txt)", R"(C:\t\b\b1.txt)", R"(C:\t\a\a1.log)", R"(C:\t\z.txt)",
                          R"(C:\t\y.log)"));
  EXPECT_THAT(List("*", false, true), ElementsAre(R"(C:\t\b)", R"(C:\t\a)", R"(C:\t\z.txt)", R"(C:\t\y.log)"));
  EXPECT_THAT(List("*", false, false), ElementsAre(R"(C:\t\z.txt)", R"(C:\t\y.log)"));
}

TEST_F(ListingTest, TheMaskSelectsFilesOnlyAndSubFoldersAreSearchedWithIt) {
  fs.AddFolder(R"(C:\t\folder.txt)");
  EXPECT_THAT(List("*.txt", true, false), ElementsAre(R"(C:\t\b\deep\d.txt)", R"(C:\t\b\b1.txt)", R"(C:\t\z.txt)"));
  // Folders are listed whatever their names; a folder matching the mask is never listed as a file.
  EXPECT_THAT(List("?1.*", false, true),
              ElementsAre(R"(C:\t\b)", R"(C:\t\a)", R"(C:\t\folder.txt)"));
  EXPECT_THAT(List("", true, false), IsEmpty());
}

TEST_F(ListingTest, AMaskMatchingEverythingListsEachFolderOnce) {
  List("*.*", true, true);
  EXPECT_THAT(fs.listed, ElementsAre(R"(C:\t\*)", R"(C:\t\b\*)", R"(C:\t\b\deep\*)", R"(C:\t\a\*)"));
  fs.listed.clear();
  List("*.txt", false, false);
  EXPECT_THAT(fs.listed, ElementsAre(R"(C:\t\*)", R"(C:\t\*.txt)"));
}

TEST_F(ListingTest, LinksAreListedButNeverSearched) {
  fs.AddFolder(R"(C:\outside)");
  fs.AddFile(R"(C:\outside\secret.txt)");
  fs.AddFolderLink(R"(C:\t\a\junction)", R"(C:\outside)");
  fs.AddFolderLink(R"(C:\t\a\loop)", R"(C:\t)");
  fs.AddFileLink(R"(C:\t\a\file link.txt)");
  const std::vector<ListedPath> items = ListFiles(fs, R"(C:\t\a\)", "*", {true, true});
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].path, R"(C:\t\a\junction)");
  EXPECT_TRUE(items[0].folder && items[0].link);
  EXPECT_EQ(items[1].path, R"(C:\t\a\loop)");
  EXPECT_EQ(items[3].path, R"(C:\t\a\file link.txt)");
  EXPECT_TRUE(!items[3].folder && items[3].link);
  EXPECT_THAT(fs.listed, ElementsAre(R"(C:\t\a\*)"));
}

TEST_F(ListingTest, MissingFolderGivesNothing) {
  EXPECT_THAT(Paths(ListFiles(fs, R"(C:\nothing\)", "*", {true, true})), IsEmpty());
}

class RecordingObserver final : public ListingObserver {
 public:
  void FolderVisited() override { events.push_back("folder"); }
  void FileFound(std::string_view path) override { events.emplace_back(path); }
  bool StopRequested() override { return ++asked > stopAfter; }

  std::vector<std::string> events;
  int asked = 0;
  int stopAfter = 1 << 30;
};

TEST_F(ListingTest, ObserverHearsEachFolderBeforeItsListingAndEachFileFound) {
  RecordingObserver observer;
  ListFiles(fs, R"(C:\t\)", "*.txt", {true, false}, &observer);
  EXPECT_THAT(observer.events, ElementsAre("folder", "folder", "folder", R"(C:\t\b\deep\d.txt)", R"(C:\t\b\b1.txt)",
                                           "folder", R"(C:\t\z.txt)"));
}

TEST_F(ListingTest, AStopRequestEndsTheListingWithWhatItHas) {
  const std::vector<std::string> full = List("*", true, true);
  for (int stopAfter = 0; stopAfter < 12; ++stopAfter) {
    RecordingObserver observer;
    observer.stopAfter = stopAfter;
    const std::vector<std::string> partial = Paths(ListFiles(fs, R"(C:\t\)", "*", {true, true}, &observer));
    ASSERT_LT(partial.size(), full.size()) << stopAfter;
    EXPECT_THAT(partial, ElementsAreArray(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(partial.size())))
        << stopAfter;
  }
}

}  // namespace
}  // namespace vantrel::script::testing
