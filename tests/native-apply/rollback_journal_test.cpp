// A deferred apply that fails half-way, rolled back through the run's journal: the machine ends
// exactly as it was before the run, and this run's undo records are gone with the changes.

#include <gtest/gtest.h>

#include "apply_fixture.h"
#include "vantrel/native/journal.h"

namespace vantrel::native {
namespace {

using namespace std::string_literals;

// The inner FakeMachine holds the real state, and a JournalingMachine wraps it. The state uses the
// wrapper as both its machine and its journal, so every change the run makes passes through the
// journal.
TEST(RollbackThroughTheJournal, PutsBackEveryValueAndFolderTheRunChangedByteForByte) {
  auto inner = std::make_shared<testing::FakeMachine>();
  inner->AddFolder("C:\\Program Files");
  inner->AddFolder("C:\\ProgramData\\Recovery");
  ASSERT_EQ(inner->WriteValue(RegistryRoot::kLocalMachine, "Software\\Vendor", "Path", Sz("C:\\Old")), kOk);
  // "List" lives in the x64 view and "Path" in Win32. The view is set back to Win32 before the
  // snapshot.
  inner->SetBitness("x64");
  ASSERT_EQ(inner->WriteValue(RegistryRoot::kLocalMachine, "Software\\Vendor", "List",
                              {regtype::kMultiString, "a\0\0"s}),
            kOk);
  inner->SetBitness("Win32");
  const std::string before = inner->Snapshot();

  auto journaling = std::make_shared<JournalingMachine>(inner, "C:\\ProgramData\\Recovery\\{PRODUCT}", "0001");
  testing::FakeApplyHost host;
  host.variables["PRODUCTCODE"] = "{PRODUCT}";
  NativeState state;
  state.cacheFolder = "C:\\ProgramData\\Cache\\Rev1\\";
  state.machine = journaling;
  state.journal = journaling;
  // Appends a change-set entry whose third field is the comma text of the values.
  const auto record = [&](std::string name, const std::vector<std::string>& values, std::string bitness) {
    state.changeSet.push_back({std::move(name), "1", script::ToCommaText(values), std::move(bitness)});
  };
  record("Write Registry", {"FALSE", "2", "Software\\Vendor", "Path", "C:\\New", "EXPANDSTRING"}, "Win32");
  record("Write Registry", {"FALSE", "2", "Software\\Vendor", "List", "b", "APPEND"}, "x64");
  record("Write Registry", {"FALSE", "2", "Software\\Vendor\\App\\Settings", "Mode", "7", "INTEGER"}, "x64");
  record("Create Folder", {"C:\\Program Files\\Vendor\\App"}, "Win32");
  record("Write Registry", {"FALSE", "9", "Software\\Vendor", "Never", "x", "STRING"}, "Win32");  // throws
  record("Write Registry", {"FALSE", "2", "Software\\Vendor", "After", "x", "STRING"}, "Win32");

  // The deferred run stops at the throwing entry with an unexpected outcome. The earlier entries
  // have already changed the inner machine: the folder exists and "b" has been appended to List.
  ASSERT_EQ(RunApply(host, state, *journaling, {"DELAYEDINSTALL", {}, 0, "Win32"}), kOutcomeUnexpected);
  ASSERT_TRUE(inner->HasFolder("C:\\Program Files\\Vendor\\App"));
  ASSERT_EQ(inner->Value(RegistryRoot::kLocalMachine, "Software\\Vendor", "List", true),
            (RegistryData{regtype::kMultiString, "a\0b\0\0"s}));
  ASSERT_FALSE(state.pendingUndo.empty());

  // The rollback must restore the snapshot exactly, empty the pending undo records and close its
  // log block last.
  EXPECT_EQ(RunApply(host, state, *journaling, {"ROLLBACK", {}, 0, "Win32"}), kOutcomeDone);

  EXPECT_EQ(inner->Snapshot(), before);
  EXPECT_TRUE(state.pendingUndo.empty());
  EXPECT_EQ(host.lines.back(), "      </NATIVE ROLLBACK>");
}

}  // namespace
}  // namespace vantrel::native
