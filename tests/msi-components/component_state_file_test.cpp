// The component state file: its exact bytes, the update form, loading with and without merge, a
// file that ends early, and the stand-in found for a missing file.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "memory_files.h"
#include "vantrel/msi/component_commands.h"
#include "vantrel/msi/component_state_file.h"
#include "vantrel/script/command_context.h"
#include "vantrel/script/testing/fake_run_host.h"
#include "vantrel/script/testing/test_script.h"

namespace vantrel::msi {
namespace {

using Lines = std::vector<std::string>;

// One script run with its own store and component list.
struct TestRun {
  // The members are built in declaration order, so script, store and host already exist when run's
  // initializer hands them to it; moving run above them would pass it unbuilt objects.
  TestRun() : script(script::testing::MakeScript(Lines{})), run(script, store, host, {}) {}

  script::CompiledScript script;
  script::TVariableManager store;
  script::testing::FakeRunHost host;
  script::ScriptRun run;
  // The component list sits outside the run because the load, compose and write functions under
  // test take the list and the run as separate arguments.
  ComponentList components;
};

// The sections in order are: names, states, the deleted list (empty here), hidden, locked and the
// size table as name/size pairs, each ending in "$". Then come the four folder lines, with the
// cache folder fourth. Then name/value pairs for the persisted variables, with line breaks turned
// into $NEWLINE$. The file ends with the bitness, OVERRIDECACHE and NATIVE_ENGINE pairs.
// Descriptions are never written.
const std::string kSaved =
    "A\r\nA\\B\r\n$\r\n"
    "TRUE\r\nFALSE\r\n$\r\n"
    "$\r\n"
    "A\\B\r\n$\r\n"
    "A\r\n$\r\n"
    "A\r\n10\r\nA\\B\r\n20\r\n$\r\n"
    "C:\\Program Files\\App\\\r\n1\r\nApp\r\nC:\\CACHE~1\\\r\n"
    "NOTES\r\none$NEWLINE$two$NEWLINE$three\r\nUSER\r\nme\r\n"
    "ZEPH64WOW\r\nx64\r\nOVERRIDECACHE\r\n\r\nNATIVE_ENGINE\r\nTRUE\r\n";

// The descriptions are filled so that their absence from kSaved shows they are not saved. NOTES
// holds one CR LF and one bare LF, and both come out as $NEWLINE$. OVERRIDECACHE is left unset, so
// its value line in kSaved is empty.
void FillSaved(TestRun& r) {
  ComponentList::Lists& lists = r.components.MutableContents();
  lists.names = {"A", "A\\B"};
  lists.states = {"TRUE", "FALSE"};
  lists.descriptions = {"never saved", ""};
  lists.hidden = {"A\\B"};
  lists.locked = {"A"};
  lists.sizeTable = {"A", "10", "A\\B", "20"};
  r.store.SetAll({{"TARGETDIR", "C:\\Program Files\\App\\"}, {"ALLUSERS", "1"}, {"STARTMENU", "App"},
                  {"NOTES", "one\r\ntwo\nthree"}, {"USER", "me"}, {"NATIVE_ENGINE", "TRUE"}});
  // Only these two variables become pairs, in this order. TARGETDIR, ALLUSERS and STARTMENU reach
  // the file through the fixed folder lines, not as pairs.
  r.run.PersistedVariables() = {"NOTES", "USER"};
  r.run.SetBitnessMode("x64");
}

TEST(ComponentStateFile, ComposesEveryPartInOrderWithCrLf) {
  TestRun r;
  FillSaved(r);
  // The cache folder is not read from the store; it is passed in and lands as the fourth folder
  // line.
  EXPECT_EQ(ComposeStateFile(r.components, r.run, "C:\\CACHE~1\\"), kSaved);
}

TEST(ComponentStateFile, LoadWithoutMergeAndComposeAgainGivesTheSameBytes) {
  // The second pass strips every CR to check that LF-only input loads the same way.
  for (const bool lfOnly : {false, true}) {
    std::string text = kSaved;
    if (lfOnly) std::erase(text, '\r');
    TestRun r;
    // A load without merge returns the cache folder line.
    EXPECT_EQ(LoadStateFile(text, false, r.components, r.run), "C:\\CACHE~1\\");
    // $NEWLINE$ always comes back as CR LF, so the bare LF that FillSaved stored is not restored.
    EXPECT_EQ(r.store.Get("NOTES"), "one\r\ntwo\r\nthree");
    EXPECT_EQ(r.run.PersistedVariables(), (Lines{"NOTES", "USER"}));
    EXPECT_EQ(r.run.BitnessMode(), "x64");
    // Composing after an LF-only load still gives CR LF, so line endings in the output never
    // follow the input.
    EXPECT_EQ(ComposeStateFile(r.components, r.run, "C:\\CACHE~1\\"), kSaved) << (lfOnly ? "LF" : "CR LF");
  }
}

TEST(ComponentStateFile, MergeTakesStatesOfKnownNamesAndTheThreeListsOnly) {
  TestRun r;
  r.components.Define("Core", true, "the core");
  r.components.Define("Help", true, "");
  r.components.Define("Extra", false, "");
  r.components.SetVisibility("Extra", false);
  r.run.PersistedVariables() = {"USER"};
  // USER is both overridden and set, so the file's "from file" must not replace it.
  r.store.SetOverrides({{"USER", "admin"}}, true);
  r.store.Set("USER", "admin");
  const ComponentList::Lists before = r.components.Contents();
  // Trace of the merge: "help" matches Help regardless of case and takes FALSE. "Gone" matches no
  // component, so its TRUE is dropped. "EXTRA" takes TRUE. Core keeps TRUE. The deleted, hidden
  // and locked lists are replaced by "Core", nothing and "Help", and the size pair "Help 999" is
  // ignored.
  const std::string file =
      "help\r\nGone\r\nEXTRA\r\n$\r\nFALSE\r\nTRUE\r\nTRUE\r\n$\r\nCore\r\n$\r\n$\r\nHelp\r\n$\r\nHelp\r\n999\r\n$\r\n"
      "D:\\App\\\r\n\r\nApp\r\nC:\\CACHE~1\\\r\nUSER\r\nfrom file\r\nMORE\r\nx\r\nZEPH64WOW\r\nia64\r\n"
      "OVERRIDECACHE\r\nD:\\c\\\r\n";
  // A merge returns an empty cache folder even though the file holds one.
  EXPECT_EQ(LoadStateFile(file, true, r.components, r.run), "");
  const ComponentList::Lists& after = r.components.Contents();
  EXPECT_EQ(after.states, (Lines{"TRUE", "FALSE", "TRUE"}));
  EXPECT_EQ(after.deleted, Lines{"Core"});
  // Extra was hidden before the load; the file's empty hidden section clears that.
  EXPECT_TRUE(after.hidden.empty());
  EXPECT_EQ(after.locked, Lines{"Help"});
  EXPECT_EQ(after.names, before.names);
  EXPECT_EQ(after.descriptions, before.descriptions);
  EXPECT_EQ(after.sizeTable, before.sizeTable);
  EXPECT_EQ(r.store.Get("TARGETDIR"), "D:\\App\\");
  EXPECT_EQ(r.store.Get("USER"), "admin");  // the command line's value wins in a silent run
  EXPECT_EQ(r.store.Get("MORE"), "x");
  EXPECT_EQ(r.store.Get("OVERRIDECACHE"), "D:\\c\\");
  // MORE, found only in the file, is appended to the persisted list after the existing USER.
  EXPECT_EQ(r.run.PersistedVariables(), (Lines{"USER", "MORE"}));
  EXPECT_EQ(r.run.BitnessMode(), "Win32");  // only "Win32" and "x64" are taken
}

// The file stops right after the first state, so no later section reaches the lists or the store.
TEST(ComponentStateFile, FileThatEndsEarlyLeavesTheRestUntouched) {
  for (const bool merge : {true, false}) {
    TestRun r;
    r.components.Define("A", true, "");
    r.components.Define("B", true, "");
    r.components.SetVisibility("B", false);
    r.store.Set("TARGETDIR", "kept");
    EXPECT_EQ(LoadStateFile("A\r\nB\r\n$\r\nFALSE", merge, r.components, r.run), "");
    const ComponentList::Lists& lists = r.components.Contents();
    EXPECT_EQ(lists.hidden, Lines{"B"});
    EXPECT_EQ(r.store.Get("TARGETDIR"), "kept");
    if (merge) {
      EXPECT_EQ(lists.states, (Lines{"FALSE", "TRUE"}));
    } else {
      // Without merge, the file's names are appended to the defined ones rather than replacing
      // them. Only the one state read is appended.
      EXPECT_EQ(lists.names, (Lines{"A", "B", "A", "B"}));
      EXPECT_EQ(lists.states, (Lines{"TRUE", "TRUE", "FALSE"}));
    }
  }
}

TEST(ComponentStateFile, UpdateKeepsTheListsAndFoldersAndRewritesVariablesAndClosingPairs) {
  TestRun r;
  r.store.SetAll({{"NEWVAR", "new"}, {"OVERRIDECACHE", "E:\\"}});
  r.run.PersistedVariables() = {"NEWVAR"};
  // The kept prefix ends where NOTES starts, so it is everything before the first persisted pair:
  // the lists and the four folder lines.
  const std::string kept = kSaved.substr(0, kSaved.find("NOTES"));
  // The old pairs are dropped. NEWVAR comes from this run's persisted list. The bitness is this
  // run's Win32. OVERRIDECACHE and NATIVE_ENGINE are read from this store, where NATIVE_ENGINE is
  // unset and so its value is empty.
  EXPECT_EQ(ComposeUpdatedStateFile(kSaved, r.run),
            kept + "NEWVAR\r\nnew\r\nZEPH64WOW\r\nWin32\r\nOVERRIDECACHE\r\nE:\\\r\nNATIVE_ENGINE\r\n\r\n");
}

TEST(ComponentStateFile, WriteReplacesTheFileOrUpdatesOnlyAnExistingOne) {
  testing::MemoryFiles memory;
  const ComponentFiles files = memory.Files();
  TestRun r;
  FillSaved(r);
  // With no existing file and the replace flag false, nothing is created.
  WriteStateFile(files, "C:\\c\\setup.dat", false, "", r.components, r.run);
  EXPECT_TRUE(memory.files.empty());
  WriteStateFile(files, "C:\\c\\setup.dat", true, "C:\\CACHE~1\\", r.components, r.run);
  EXPECT_EQ(memory.files["C:\\c\\setup.dat"], kSaved);
  r.run.PersistedVariables().clear();
  // The file now exists, so the update form keeps the lists and folders. With no persisted
  // variables, only the closing pairs follow, and they carry this run's x64 and NATIVE_ENGINE.
  WriteStateFile(files, "C:\\c\\setup.dat", false, "", r.components, r.run);
  EXPECT_EQ(memory.files["C:\\c\\setup.dat"], kSaved.substr(0, kSaved.find("NOTES")) +
                                                  "ZEPH64WOW\r\nx64\r\nOVERRIDECACHE\r\n\r\nNATIVE_ENGINE\r\nTRUE\r\n");
}

TEST(ComponentStateFile, MissingFileIsReplacedByACompleteCacheSetInItsFolderWithoutMerge) {
  testing::MemoryFiles memory;
  // a.dat has a.res and a.par but no a.exe, and that alone keeps it from being picked; b.dat has
  // all three.
  memory.Add("C:\\c\\a.dat", "X\r\n$\r\n");  // no a.exe beside it
  memory.Add("C:\\c\\b.dat", kSaved);
  for (const char* name : {"a.res", "a.par", "b.exe", "b.res", "b.par"}) memory.Add(std::string("C:\\c\\") + name, "");
  const ComponentFiles files = memory.Files();
  {
    TestRun r;
    EXPECT_EQ(LoadStateFileFrom(files, "C:\\c\\setup.dat", false, r.components, r.run), std::nullopt)
        << "a folder without oru.lib has no stand-in";
    EXPECT_EQ(LoadStateFileFrom(files, "C:\\c\\setup.dat", true, r.components, r.run), std::nullopt);
  }
  // memory.Files() captured this object, so files sees oru.lib even though it was taken before
  // this Add.
  memory.Add("C:\\c\\oru.lib", "");
  TestRun r;
  EXPECT_EQ(LoadStateFileFrom(files, "C:\\c\\setup.dat", true, r.components, r.run), std::nullopt)
      << "a merge looks for no stand-in";
  // The load picks b.dat and returns its cache line, and its component names are loaded.
  EXPECT_EQ(LoadStateFileFrom(files, "C:\\c\\setup.dat", false, r.components, r.run), "C:\\CACHE~1\\");
  EXPECT_EQ(r.components.Contents().names, (Lines{"A", "A\\B"}));
}

}  // namespace
}  // namespace vantrel::msi
