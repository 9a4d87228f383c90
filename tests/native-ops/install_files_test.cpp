// "Install Files": the native file table, the file group copy with its flags, files in use and the
// byte-counted progress.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops_fixture.h"
#include "vantrel/native/apply_operations.h"

namespace vantrel::native {
namespace {

using testing::FakeMachine;

TEST(FileGroupTest, FindsTheGroupOfAHeaderAmongOpeningPairsOnly) {
  const std::vector<std::string> table = {
      "Docs", "NEWHEADER", "readme.txt", "",  // a file line equal to a header does not open a group
      "Main", "NEWHEADER", "app.exe", "", "lib\\x.dll", "bin", "Main", "",
      "Other", "NEWHEADER", "o.txt", "", "dangling"};
  struct Case {
    std::string header;
    std::vector<FilePair> files;
  };
  const Case cases[] = {
      {"main", {{"app.exe", ""}, {"lib\\x.dll", "bin"}, {"Main", ""}}},
      {"DOCS", {{"readme.txt", ""}}},
      {"Other", {{"o.txt", ""}}},  // the unpaired last line is no file
      {"Missing", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FileGroup(table, c.header), c.files) << c.header;
}

struct InstallFlags {
  bool readOnly = false;
  bool hidden = false;
  bool allRequired = false;
  bool shared = false;
  bool permanent = false;
  bool onlyIfAbsent = false;
};

std::vector<std::string> InstallValues(const InstallFlags& f) {
  const auto text = [](bool b) { return std::string(b ? "TRUE" : "FALSE"); };
  return {"Main", "C:\\Prog\\P", text(f.readOnly), text(f.hidden), "FALSE", text(f.allRequired), "FALSE",
          text(f.shared), text(f.permanent), text(f.onlyIfAbsent)};
}

// A machine whose next copies fail after writing part (or all) of the target, as a copy that
// breaks off without a journal underneath does.
class BrokenCopyMachine : public FakeMachine {
 public:
  int failures = 0;
  std::size_t leftBehind = 0;  // bytes of the source the failed copy leaves at the target
  ErrorCode CopyFile(std::string_view source, std::string_view target, const CopyProgress& progress) override {
    if (failures == 0) return FakeMachine::CopyFile(source, target, progress);
    --failures;
    (void)WriteFile(target, FindFile(source)->bytes.substr(0, leftBehind));
    return 112;  // ERROR_DISK_FULL
  }
};

template <class MachineType>
class InstallFilesFixture : public OpsFixture<MachineType> {
 protected:
  InstallFilesFixture() {
    this->state.nativeFileTable = {"Main", "NEWHEADER", "app.exe", "", "lib\\x.dll", "bin"};
    this->machine.AddFile("C:\\Setup\\data\\app.exe", "new app", 200);
    this->machine.AddFile("C:\\Setup\\data\\lib\\x.dll", "new dll!", 200);
  }
  bool Install(const InstallFlags& flags = {}) {
    return this->Apply(ApplyInstallFiles, "Install Files", InstallValues(flags));
  }
};
using InstallFilesTest = InstallFilesFixture<FakeMachine>;

TEST_F(InstallFilesTest, CopiesTheGroupIntoItsSubFoldersWithUndoRecordsAndLogLines) {
  ASSERT_TRUE(Install());
  EXPECT_EQ(Bytes("C:\\Prog\\P\\app.exe"), "new app");
  EXPECT_EQ(Bytes("C:\\Prog\\P\\bin\\x.dll"), "new dll!");
  EXPECT_TRUE(HasUndo("Delete File", "C:\\Prog\\P\\app.exe"));
  EXPECT_TRUE(HasUndo("Delete File", "C:\\Prog\\P\\bin\\x.dll"));
  EXPECT_TRUE(host.Logged("        < C:\\Prog\\P\\app.exe >"));
  EXPECT_TRUE(host.Logged("        < C:\\Prog\\P\\bin\\x.dll >"));
  // A file-bearing command counts the bytes it copies.
  EXPECT_EQ(Progress(), "15");
}

TEST_F(InstallFilesTest, OnlyIfAbsentKeepsAnExistingFileWithoutAQuestion) {
  host.variables["NATIVE_OVERWRITE"] = "PROMPT";
  machine.AddFile("C:\\Prog\\P\\app.exe", "old", 100);
  InstallFlags flags;
  flags.onlyIfAbsent = true;
  flags.allRequired = true;  // a file kept on purpose is not a missing one
  ASSERT_TRUE(Install(flags));
  EXPECT_EQ(Bytes("C:\\Prog\\P\\app.exe"), "old");
  EXPECT_EQ(Bytes("C:\\Prog\\P\\bin\\x.dll"), "new dll!");
  EXPECT_TRUE(host.questions.empty());
  EXPECT_FALSE(HasUndo("Delete File", "C:\\Prog\\P\\app.exe"));
}

TEST_F(InstallFilesTest, AFileNotOverwrittenFailsTheCommandOnlyWhenAllFilesAreRequired) {
  for (const bool allRequired : {false, true}) {
    (void)machine.DeleteFile("C:\\Prog\\P\\bin\\x.dll");
    machine.AddFile("C:\\Prog\\P\\app.exe", "old", 100);
    host.variables["NATIVE_OVERWRITE"] = "NEVER";
    InstallFlags flags;
    flags.allRequired = allRequired;
    EXPECT_EQ(Install(flags), !allRequired) << allRequired;
    EXPECT_EQ(Bytes("C:\\Prog\\P\\app.exe"), "old");
    // The command stops at the first file it could not install.
    EXPECT_EQ(Bytes("C:\\Prog\\P\\bin\\x.dll"), allRequired ? "<missing>" : "new dll!") << allRequired;
  }
}

TEST_F(InstallFilesTest, ATargetInUseIsMovedAsideToTheNextFreeNumberAndDeletedAtRestart) {
  machine.AddFile("C:\\Prog\\P\\app.exe", "old", 100);
  machine.AddFile("C:\\Prog\\P\\app.exe.0", "left from before", 100);
  machine.FindFile("C:\\Prog\\P\\app.exe")->locked = true;
  ASSERT_TRUE(Install());
  EXPECT_EQ(Bytes("C:\\Prog\\P\\app.exe"), "new app");
  EXPECT_EQ(Bytes("C:\\Prog\\P\\app.exe.0"), "left from before");
  EXPECT_EQ(Bytes("C:\\Prog\\P\\app.exe.1"), "old");
  ASSERT_EQ(machine.restartSchedule.size(), 1u);
  EXPECT_EQ(machine.restartSchedule[0], std::make_pair(std::string("C:\\Prog\\P\\app.exe.1"), std::string()));
  EXPECT_FALSE(state.restartRequired);
}

TEST_F(InstallFilesTest, ATargetThatCannotBeMovedIsReplacedAtRestartThroughAPlaceholder) {
  machine.AddFile("C:\\Prog\\P\\app.exe", "old", 100);
  machine.FindFile("C:\\Prog\\P\\app.exe")->lockedAgainstMove = true;
  ASSERT_TRUE(Install());
  EXPECT_EQ(Bytes("C:\\Prog\\P\\app.exe"), "old");
  EXPECT_EQ(Bytes("C:\\Cache\\{PRODUCT}\\move.0"), "new app");
  ASSERT_EQ(machine.restartSchedule.size(), 1u);
  EXPECT_EQ(machine.restartSchedule[0],
            std::make_pair(std::string("C:\\Cache\\{PRODUCT}\\move.0"), std::string("C:\\Prog\\P\\app.exe")));
  EXPECT_TRUE(state.restartRequired);
  // The undo record names the file the restart puts in place.
  EXPECT_TRUE(HasUndo("Delete File", "C:\\Prog\\P\\app.exe"));
}

TEST_F(InstallFilesTest, AFailedCopyIsNotCountedTwiceWhenItIsRetried) {
  host.variables["NATIVE_ERROR"] = "RETRY";
  // The counted copy and its plain fallback fail, the retry succeeds.
  machine.FailNext("C:\\Prog\\P\\app.exe", kErrorAccessDenied);
  machine.FailNext("C:\\Prog\\P\\app.exe", kErrorAccessDenied);
  ASSERT_TRUE(Install());
  EXPECT_EQ(Bytes("C:\\Prog\\P\\app.exe"), "new app");
  EXPECT_EQ(Progress(), "15");
}

TEST_F(InstallFilesTest, AStopDuringTheCopyFailsTheCommandWithoutAQuestionAndTakesBackItsBytes) {
  host.variables["NATIVE_ERROR"] = "PROMPT";
  host.silent = false;
  machine.AddFolder("C:\\Prog\\P");  // no folder to create: its progress would come in between
  host.stopAfterPublishes = 2;  // the file's progress text and the copy's start; the copy's callback stops
  EXPECT_FALSE(Install());
  EXPECT_TRUE(host.questions.empty());
  EXPECT_EQ(Bytes("C:\\Prog\\P\\app.exe"), "<missing>");
  EXPECT_EQ(Progress(), "0");
  EXPECT_FALSE(HasUndo("Delete File", "C:\\Prog\\P\\app.exe"));
}

TEST_F(InstallFilesTest, PermanentAndSharedFilesLeaveNoCreateFileRecordAndAttributesAreSet) {
  struct Case {
    bool permanent, shared, recorded;
  };
  for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
    state.pendingUndo.clear();
    host.lines.clear();
    InstallFlags flags;
    flags.permanent = c.permanent;
    flags.shared = c.shared;
    flags.readOnly = true;
    flags.hidden = true;
    ASSERT_TRUE(Install(flags));
    EXPECT_EQ(HasUndo("Delete File", "C:\\Prog\\P\\app.exe"), c.recorded) << c.permanent << c.shared;
    const auto* installed = machine.FindFile("C:\\Prog\\P\\app.exe");
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->attributes, attribute::kReadOnly | attribute::kHidden);
    EXPECT_TRUE(host.Logged("          < attributes C:\\Prog\\P\\app.exe >"));
  }
}

using BrokenCopyTest = InstallFilesFixture<BrokenCopyMachine>;

TEST_F(BrokenCopyTest, AFailedCopyCountsOnlyWhenItLeftTheWholeFile) {
  struct Case {
    std::size_t leftBehind;
    bool installed;
  };
  for (const Case c : {Case{3, false}, Case{7, true}}) {
    state.pendingUndo.clear();
    host.lines.clear();
    machine.failures = 2;  // the counted copy and the plain fallback
    machine.leftBehind = c.leftBehind;
    ASSERT_TRUE(Install()) << c.leftBehind;
    EXPECT_EQ(Bytes("C:\\Prog\\P\\app.exe"), c.installed ? "new app" : "<missing>") << c.leftBehind;
    EXPECT_EQ(HasUndo("Delete File", "C:\\Prog\\P\\app.exe"), c.installed) << c.leftBehind;
    EXPECT_EQ(host.Logged("        < C:\\Prog\\P\\app.exe >"), c.installed) << c.leftBehind;
    (void)machine.DeleteFile("C:\\Prog\\P\\app.exe");
  }
}

}  // namespace
}  // namespace vantrel::native
