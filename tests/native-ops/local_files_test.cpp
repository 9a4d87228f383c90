// "Delete Files" and "Copy/Move Local Files".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops_fixture.h"
#include "vantrel/native/apply_operations.h"

namespace vantrel::native {
namespace {

// Tests Delete Files and Copy/Move Local Files on a FakeMachine through OpsFixture, checking the
// files left behind, the undo records, the log lines and the progress variable. FakeMachineReset
// puts the three source files back, empties C:\Dst and clears undo records, log lines and
// progress, so each table case starts from the same state. FileName turns a listed path into the
// bare name that the expected targets use.
class LocalFilesTest : public OpsFixture<> {
 protected:
  // Sources in place, the destination empty, nothing recorded.
  void FakeMachineReset() {
    // Every file found below C:\Dst, subfolders included, is deleted, so targets from an earlier
    // case never show up in the next listing.
    for (const FoundFile& file : machine.ListFiles("C:\\Dst", "*", true)) (void)machine.DeleteFile(file.path);
    machine.AddFile("C:\\Src\\a.txt", "a");
    machine.AddFile("C:\\Src\\Sub\\b.txt", "bb");
    machine.AddFile("C:\\Src\\Sub\\deep.log", "d");
    state.pendingUndo.clear();
    host.lines.clear();
    host.variables["NATIVE_PROGRESS"] = "0";
  }
  // Without a backslash, rfind gives npos and npos + 1 wraps to 0, so the whole path is returned;
  // "C:\\Dst\\a.txt" gives "a.txt".
  static std::string FileName(const std::string& path) { return path.substr(path.rfind('\\') + 1); }
};

TEST_F(LocalFilesTest, DeleteFilesChangesNothingForAFolderThatIsNotSafe) {
  machine.AddFile("C:\\top.tmp", "root file");
  machine.AddFile("C:\\Data\\a.tmp", "a");
  machine.AddFile("\\\\server\\share\\s.tmp", "s");
  // The refused inputs cover an empty, relative or drive-relative folder, a drive root, a path
  // whose ".." steps lead back to the root, a UNC server or share root, and an empty mask or a
  // mask that leaves the folder through ".." or a drive.
  const std::pair<std::string, std::string> refused[] = {
      {"", "*.tmp"},           {"Data", "*.tmp"},        {"\\Data", "*.tmp"},
      {"C:Data", "*.tmp"},     {"C:\\", "*.tmp"},        {"C:", "*.tmp"},
      {"C:\\Data\\..", "*.tmp"}, {"C:\\Data\\.\\..\\", "*.tmp"}, {"\\\\server\\share", "*.tmp"},
      {"\\\\server\\share\\", "*.tmp"}, {"\\\\server", "*.tmp"},
      {"C:\\Data\\Sub", ""},   {"C:\\Data\\Sub", "..\\*.tmp"}, {"C:\\Data\\Sub", "C:*.tmp"},
  };
  for (const auto& [folder, mask] : refused) {
    host.lines.clear();
    ASSERT_TRUE(Apply(ApplyDeleteFiles, "Delete Files", {folder, mask})) << folder << " " << mask;
    // A refusal is not a failure: the apply still returns true and logs exactly one line.
    ASSERT_EQ(host.lines.size(), 1u) << folder << " " << mask;
    // rfind from position 0 can only match at the start, so this checks that the line begins with
    // the refusal text.
    EXPECT_EQ(host.lines[0].rfind("        Delete Files refused \"", 0), 0u) << host.lines[0];
  }
  // None of the files that a refused input could have reached was deleted.
  EXPECT_EQ(Bytes("C:\\top.tmp"), "root file");
  EXPECT_EQ(Bytes("C:\\Data\\a.tmp"), "a");
  EXPECT_EQ(Bytes("\\\\server\\share\\s.tmp"), "s");
}

TEST_F(LocalFilesTest, DeleteFilesDeletesTheMatchesOfOneFolderReadOnlyOnesIncluded) {
  machine.AddFile("C:\\Data\\a.tmp", "a");
  machine.AddFile("C:\\Data\\b.tmp", "b");
  machine.AddFile("C:\\Data\\keep.txt", "k");
  machine.AddFile("C:\\Data\\Sub\\c.tmp", "c");
  // The read-only b.tmp must be deleted all the same.
  machine.FindFile("C:\\Data\\b.tmp")->attributes = attribute::kReadOnly;
  ASSERT_TRUE(Apply(ApplyDeleteFiles, "Delete Files", {"C:\\Data", "*.tmp"}));
  EXPECT_EQ(Bytes("C:\\Data\\a.tmp"), "<missing>");
  EXPECT_EQ(Bytes("C:\\Data\\b.tmp"), "<missing>");
  EXPECT_EQ(Bytes("C:\\Data\\keep.txt"), "k");
  // Only the named folder is searched, so the match in Sub survives.
  EXPECT_EQ(Bytes("C:\\Data\\Sub\\c.tmp"), "c");
  EXPECT_TRUE(host.Logged("        < C:\\Data\\*.tmp >"));
  // Deleting files leaves no undo record.
  EXPECT_TRUE(state.pendingUndo.empty());
}

TEST_F(LocalFilesTest, CopyMoveRecursesAndUsesTheNewNameOnlyForASingleFile) {
  struct Case {
    std::string mask;
    bool copy;
    bool recurse;
    std::string newName;
    std::vector<std::string> targets;  // below C:\Dst
  };
  // The new name replaces the file name only when the mask names one file without wildcards and
  // the new name has none either. In the last case "z*.txt" is ignored and a.txt keeps its name.
  const Case cases[] = {
      {"*.txt", true, true, "", {"a.txt", "Sub\\b.txt"}},
      {"*.txt", false, true, "", {"a.txt", "Sub\\b.txt"}},
      {"*.txt", true, false, "", {"a.txt"}},
      {"a.txt", true, false, "z.txt", {"z.txt"}},
      {"*.txt", true, false, "z.txt", {"a.txt"}},  // a wildcard mask keeps every name
      {"a.txt", true, false, "z*.txt", {"a.txt"}},
  };
  for (const Case& c : cases) {
    FakeMachineReset();
    const std::string what = c.mask + (c.copy ? " copy" : " move") + (c.recurse ? " recurse " : " ") + c.newName;
    ASSERT_TRUE(Apply(ApplyCopyMoveLocalFiles, "Copy/Move Local Files",
                      {"C:\\Src", c.mask, "C:\\Dst", c.copy ? "TRUE" : "FALSE", c.recurse ? "TRUE" : "FALSE",
                       c.newName}))
        << what;
    std::vector<std::string> found;
    // Each entry joins the path relative to C:\Dst with the file name, e.g. "Sub\\b.txt", in the
    // order ListFiles returns them.
    for (const FoundFile& file : machine.ListFiles("C:\\Dst", "*", true)) found.push_back(file.relative + FileName(file.path));
    EXPECT_EQ(found, c.targets) << what;
    for (const std::string& target : c.targets) {
      // Every created target gets a "Delete File" undo record that holds its bare path.
      EXPECT_TRUE(HasUndo("Delete File", "C:\\Dst\\" + target)) << what << " " << target;
    }
    // A move takes the file away from its source; a copy leaves it.
    EXPECT_EQ(Bytes("C:\\Src\\a.txt"), c.copy ? "a" : "<missing>") << what;
    // deep.log does not match "*.txt", so it stays put in every case.
    EXPECT_EQ(Bytes("C:\\Src\\Sub\\deep.log"), "d") << what;
    EXPECT_TRUE(host.Logged("        < C:\\Src\\" + c.mask + " -> C:\\Dst\\ >")) << what;
  }
}

TEST_F(LocalFilesTest, CopyMoveCountsBytesPerFileOnlyInADeferredRun) {
  // Two files match: a.txt with 1 byte and Sub\\b.txt with 2 bytes.
  for (const bool deferred : {false, true}) {
    FakeMachineReset();
    context.deferredRun = deferred;
    ASSERT_TRUE(Apply(ApplyCopyMoveLocalFiles, "Copy/Move Local Files",
                      {"C:\\Src", "*.txt", "C:\\Dst", "TRUE", "TRUE", ""}));
    // A deferred run adds the byte counts, 1 + 2 = 3. Otherwise the progress variable ends at
    // 1048576 for the same two files.
    EXPECT_EQ(Progress(), deferred ? "3" : "1048576") << deferred;
  }
}

TEST_F(LocalFilesTest, CopyMoveKeepsAFileNotToBeOverwrittenAndNeverCopiesAFileOntoItself) {
  FakeMachineReset();
  machine.AddFile("C:\\Dst\\a.txt", "mine");
  // NEVER keeps the existing a.txt. The move therefore neither overwrites it nor takes the source
  // away, and it leaves no undo record for a file this run did not create.
  host.variables["NATIVE_OVERWRITE"] = "NEVER";
  ASSERT_TRUE(Apply(ApplyCopyMoveLocalFiles, "Copy/Move Local Files",
                    {"C:\\Src", "*.txt", "C:\\Dst", "FALSE", "FALSE", ""}));
  EXPECT_EQ(Bytes("C:\\Dst\\a.txt"), "mine");
  EXPECT_EQ(Bytes("C:\\Src\\a.txt"), "a");
  EXPECT_FALSE(HasUndo("Delete File", "C:\\Dst\\a.txt"));

  host.variables["NATIVE_OVERWRITE"] = "ALWAYS";
  // This moves C:\Src onto itself, recursively, with ALWAYS set. Both files must keep their bytes
  // rather than be deleted as the source of the move.
  ASSERT_TRUE(Apply(ApplyCopyMoveLocalFiles, "Copy/Move Local Files",
                    {"C:\\Src", "*.txt", "C:\\Src", "FALSE", "TRUE", ""}));
  EXPECT_EQ(Bytes("C:\\Src\\a.txt"), "a");
  EXPECT_EQ(Bytes("C:\\Src\\Sub\\b.txt"), "bb");
}

}  // namespace
}  // namespace vantrel::native
