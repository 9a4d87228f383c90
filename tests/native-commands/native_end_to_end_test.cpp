// The native commands with the real apply thread on the in-memory machine: what a recorded batch
// does to the machine when "Apply Changes" applies it, and what an immediate command does at once.

#include <gtest/gtest.h>

#include "vantrel/native/testing/native_run_fixture.h"

namespace vantrel::native::testing {
namespace {

class EndToEnd : public NativeRunFixture {
 protected:
  EndToEnd() {
    // The real apply thread replaces the stub, so the checks read the in-memory machine itself.
    services.runApply = RunApply;
    store.Set("PRODUCTCODE", "{P}");
    store.Set("REVISIONCODE", "{R}");
  }

  std::optional<RegistryData> Value(RegistryRoot root, const char* key, const char* name, bool view64) {
    return machine->Value(root, key, name, view64);
  }
};

TEST_F(EndToEnd, PerMachineOrPerUserIsDecidedWhenRecorded) {
  store.Set("DELAYUNTIL_APPLYCHANGES", "TRUE");
  store.Set("ALLUSERS", "FALSE");
  // With ALLUSERS FALSE when the command is recorded, the value goes to the current user, even
  // though ALLUSERS is TRUE by the time Apply Changes runs.
  auto& commands = Start({"Write Registry|0|4|Software\\Demo|Name|data|TRUE|FALSE", "Apply Changes||R|TRUE|FALSE"});
  commands.Step(0);
  store.Set("ALLUSERS", "TRUE");
  commands.Step(1);
  EXPECT_EQ(store.Get("R"), "COMPLETE");
  const auto written = Value(RegistryRoot::kCurrentUser, "Software\\Demo", "Name", false);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->type, regtype::kString);
  EXPECT_FALSE(machine->HasKey(RegistryRoot::kLocalMachine, "Software\\Demo", false));
}

TEST_F(EndToEnd, SecondApplyChangesAppliesTheFirstBatchAgain) {
  store.Set("DELAYUNTIL_APPLYCHANGES", "TRUE");
  // The record appends "b" to a multi-string. Applying the same batch twice appends it twice: b,
  // NUL, b, NUL, NUL, five bytes.
  Start({"Write Registry|0|1|Software\\Demo|List|b|FALSE|APPEND", "Apply Changes||R|TRUE|FALSE",
         "Apply Changes||R|TRUE|FALSE"})
      .StepAll();
  const auto list = Value(RegistryRoot::kCurrentUser, "Software\\Demo", "List", false);
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->type, regtype::kMultiString);
  EXPECT_EQ(list->bytes, std::string("b\0b\0\0", 5));
}

TEST_F(EndToEnd, InstallFilesCopiesItsGroupFromTheDataFolder) {
  machine->AddFile("C:\\media\\data\\readme.txt", "read me");
  machine->AddFile("C:\\media\\data\\docs\\guide.txt", "guide");
  script::CompiledScript compiled = script::testing::MakeScript(
      {"Install Files|||C:\\Demo|FALSE|FALSE|FALSE|TRUE||FALSE|FALSE|FALSE|FALSE"});
  // Each file in the table is copied to the target under its relative path, so guide.txt ends up
  // in a docs sub-folder.
  compiled.nativeFileTable = {"0000ABCD", "NEWHEADER", "readme.txt", "", "docs\\guide.txt", "docs"};
  Start(std::move(compiled), {"0000ABCD", "0"}).StepAll();
  ASSERT_NE(machine->FindFile("C:\\Demo\\readme.txt"), nullptr);
  EXPECT_EQ(machine->FindFile("C:\\Demo\\readme.txt")->bytes, "read me");
  ASSERT_NE(machine->FindFile("C:\\Demo\\docs\\guide.txt"), nullptr);
}

TEST_F(EndToEnd, ImmediateCommandsChangeTheMachineInTheirBitnessMode) {
  // With no deferred mode each command is applied as it runs, and Write Registry uses the x64 view
  // selected just before it.
  Start({"Create Folder|C:\\Demo\\\\Sub", "Set 64 Bit Mode|FALSE|FALSE|TRUE",
         "Write Registry|0|2|Software\\Demo|Path|C:\\Demo|TRUE|FALSE", "Apply Changes||R|TRUE|FALSE"})
      .StepAll();
  EXPECT_TRUE(machine->HasFolder("C:\\Demo\\Sub"));
  EXPECT_TRUE(Value(RegistryRoot::kLocalMachine, "Software\\Demo", "Path", true).has_value());
  EXPECT_FALSE(Value(RegistryRoot::kLocalMachine, "Software\\Demo", "Path", false).has_value());
  EXPECT_EQ(store.Get("R"), "COMPLETE");
  // Nothing was recorded, yet Apply Changes with an empty batch still reports COMPLETE.
  EXPECT_EQ(State().changeSet.size(), 0u);
}

}  // namespace
}  // namespace vantrel::native::testing
