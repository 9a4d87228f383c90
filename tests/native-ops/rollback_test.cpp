// Every apply of this family through the journaling machine: a rollback leaves the machine as it
// was, files replaced, moved aside, moved away and deleted included.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ops_fixture.h"
#include "vantrel/native/apply_operations.h"
#include "vantrel/native/journal.h"
#include "vantrel/script/comma_text.h"

namespace vantrel::native {
namespace {

using testing::FakeMachine;

// Builds the FakeMachine the rollback test starts from. It holds staged new files in the data
// folder, older installed targets (one read-only, one locked), a file to move, a file to delete,
// an INI key and an expandable PATH value. The test snapshots this machine and wraps it in a run
// journal. It then applies Install Files, Copy/Move Local Files, Delete Files, Edit INI File, Set
// Environment, Create Shortcut and Create File Type through the journal and checks some effects
// between steps. RollBack must finally give a snapshot equal to the first one.
std::shared_ptr<FakeMachine> MachineBefore() {
  auto m = std::make_shared<FakeMachine>();
  m->AddFolder("C:\\ProgramData");
  m->AddFolder("C:\\Menu");
  m->AddFile("C:\\Setup\\data\\app.exe", "new app", 200);
  m->AddFile("C:\\Setup\\data\\in.dll", "new in", 200);
  m->AddFile("C:\\Setup\\data\\lib\\x.dll", "new dll", 200);
  m->AddFile("C:\\Prog\\P\\app.exe", "old app", 100);
  m->FindFile("C:\\Prog\\P\\app.exe")->attributes = attribute::kReadOnly | attribute::kArchive;
  m->AddFile("C:\\Prog\\P\\in.dll", "old in", 100);
  m->FindFile("C:\\Prog\\P\\in.dll")->locked = true;
  m->AddFile("C:\\Src\\m.txt", "moved", 100);
  m->AddFile("C:\\Data\\old.tmp", "deleted", 100);
  (void)m->WriteIni("C:\\Data\\app.ini", "Main", "Key", "old");
  (void)m->WriteValue(RegistryRoot::kCurrentUser, "Environment", "PATH", {regtype::kExpandString, std::string("%A%\0", 4)});
  return m;
}

TEST(OpsRollbackTest, RollingBackEveryApplyRestoresTheMachine) {
  const auto fake = MachineBefore();
  const std::string before = fake->Snapshot();
  // The journal wraps fake: the applies go through journaled, while the snapshots are taken on
  // fake directly.
  const auto journaled = MakeRunJournal(fake, JournalFolderFor("{PRODUCT}", "C:\\ProgramData"));
  NativeState state;
  state.dataFolder = "C:\\Setup\\data\\";
  state.cacheFolder = "C:\\Cache\\{PRODUCT}\\";
  state.nativeFileTable = {"Main", "NEWHEADER", "app.exe", "", "in.dll", "", "lib\\x.dll", "bin"};
  RecordingHost host;
  host.variables = {{"NATIVE_OVERWRITE", "ALWAYS"}, {"NATIVE_OVERWRITE_OLDER", "TRUE"}, {"NATIVE_ERROR", "ABORT"}};
  ApplyContext context(host, state, *journaled);
  const auto apply = [&](bool (*applyRecord)(ApplyContext&), std::string operation, std::vector<std::string> values) {
    context.operation = std::move(operation);
    context.values = std::move(values);
    return applyRecord(context);
  };

  ASSERT_TRUE(apply(ApplyInstallFiles, "Install Files",
                    {"Main", "C:\\Prog\\P", "TRUE", "FALSE", "FALSE", "TRUE", "FALSE", "FALSE", "FALSE", "FALSE"}));
  // The locked in.dll is moved aside as in.dll.0 rather than left in place, so the rollback has to
  // bring it back.
  ASSERT_EQ(*fake->ReadFile("C:\\Prog\\P\\in.dll.0"), "old in");
  ASSERT_TRUE(apply(ApplyCopyMoveLocalFiles, "Copy/Move Local Files", {"C:\\Src", "*.txt", "C:\\Dst", "FALSE", "FALSE", ""}));
  ASSERT_EQ(*fake->ReadFile("C:\\Dst\\m.txt"), "moved");
  // The move leaves m.txt only at C:\Dst.
  ASSERT_FALSE(fake->ReadFile("C:\\Src\\m.txt"));
  ASSERT_TRUE(apply(ApplyDeleteFiles, "Delete Files", {"C:\\Data", "*.tmp"}));
  ASSERT_FALSE(fake->ReadFile("C:\\Data\\old.tmp"));
  ASSERT_TRUE(apply(ApplyEditIniFile, "Edit INI File", {"C:\\Data\\app.ini", "Main", "Key", "new", "3"}));
  // This appends ";C:\\P" to the existing expandable PATH, so the rollback has to restore the old
  // type and bytes.
  ASSERT_TRUE(apply(ApplySetEnvironment, "Set Environment", {"PATH", ";C:\\P", "0", "1", "TRUE", "FALSE"}));
  ASSERT_TRUE(apply(ApplyCreateShortcut, "Create Shortcut",
                    {"P", "", "C:\\Menu\\Vendor", "C:\\Prog\\P\\app.exe", "", "", "", "", "0"}));
  ASSERT_TRUE(apply(ApplyCreateFileType, "Create File Type",
                    {"P.Doc", "C:\\Prog\\P\\app.exe", "Doc", "", "", ".pdoc", script::ToCommaText({"open,%1"})}));
  // Without this check, a run of applies that changed nothing would let the final comparison pass
  // trivially.
  ASSERT_NE(fake->Snapshot(), before);

  // After the rollback, the two snapshot strings taken on fake must be equal.
  EXPECT_TRUE(journaled->RollBack({}));
  EXPECT_EQ(fake->Snapshot(), before);
}

}  // namespace
}  // namespace vantrel::native
