// Undo records: the operation, data and weight of each change, and the key and folder walks that
// decide what an uninstall may remove.
#include <gtest/gtest.h>

#include "vantrel/native/testing/fake_machine.h"
#include "vantrel/native/undo_log.h"
#include "vantrel/script/comma_text.h"

namespace vantrel::native {
namespace {

using script::ToCommaText;
using testing::FakeMachine;
using Items = std::vector<std::string>;

// The handle text that RootFromHandleText maps to RegistryRoot::kLocalMachine, as the root handle
// test below shows; registry data starts with it.
constexpr const char* kHklm = "-2147483646";

// A change with one item stores it as one-item comma text, quoted only when it needs it, as with
// "a b.txt". A change with several items stores their comma text wrapped once more as a single
// item, and Edit INI File wraps twice. The weights depend on the operation: Unshare Self
// Registering File's 102912 is Unregister File's 102400 plus Unshare File's 512.
TEST(UndoRecordsTest, EachChangeRecordsItsUndoOperation) {
  const Items nestedValues = {"C:\\a b.ini", "Section", "key", ""};
  const struct {
    const char* change;
    Items items;
    UndoRecord record;
  } cases[] = {
      {"Create File", {"C:\\App\\a b.txt"}, {"Delete File", "\"C:\\App\\a b.txt\"", "1024", "x64"}},
      {"Register File", {"C:\\App\\x.dll"}, {"Unregister File", "C:\\App\\x.dll", "102400", "x64"}},
      {"Share File", {"C:\\App\\x.dll"}, {"Unshare File", "C:\\App\\x.dll", "512", "x64"}},
      {"Share Self Registering File",
       {"C:\\App\\x.dll"},
       {"Unshare Self Registering File", "C:\\App\\x.dll", "102912", "x64"}},
      {"Install Assembly", {"Acme, Version=1.0"}, {"Remove Assembly", "\"Acme, Version=1.0\"", "102400", "x64"}},
      {"Create Service", {"AcmeSvc"}, {"Delete Service", "AcmeSvc", "5120", "x64"}},
      {"Install ODBC Driver",
       {"Acme Driver", "C:\\d.dll", ""},
       {"Delete ODBC Driver", ToCommaText({"\"Acme Driver\",C:\\d.dll,"}), "10240", "x64"}},
      {"Set Environment",
       {"-2147483647", "Environment", "PATH", "C:\\bin", "2", "FALSE"},
       {"Delete Environment", ToCommaText({"-2147483647,Environment,PATH,C:\\bin,2,FALSE"}), "1024", "x64"}},
      {"Edit INI File", nestedValues, {"Remove INI Entry", ToCommaText({ToCommaText(nestedValues)}), "10240", "x64"}},
      {"Create ODBC DSN",
       {"AcmeDSN", "Acme Driver", "TRUE"},
       {"Remove ODBC DSN", ToCommaText({"AcmeDSN,\"Acme Driver\",TRUE"}), "5120", "x64"}},
  };
  // Each case gets a fresh machine and state, so pendingUndo holds exactly the one record that
  // this change added.
  for (const auto& c : cases) {
    FakeMachine machine;
    NativeState state;
    EXPECT_TRUE(AddUndoRecord(state, machine, c.change, c.items, "x64")) << c.change;
    ASSERT_EQ(state.pendingUndo.size(), 1u);
    EXPECT_EQ(state.pendingUndo[0], c.record) << c.change;
    // The undo side reads back the values that were given.
    EXPECT_EQ(UndoDataItems(c.record.operation, state.pendingUndo[0].data), c.items) << c.change;
  }

  FakeMachine machine;
  NativeState state;
  // These names have no undo mapping, including the undo name Delete File and the empty name: each
  // returns false and adds no record, whatever the bits are.
  for (const char* change : {"Delete Files", "Create Shortcut", "Delete File", ""}) {
    EXPECT_FALSE(AddUndoRecord(state, machine, change, {"C:\\x"}, "Win32"));
  }
  EXPECT_TRUE(state.pendingUndo.empty());
}

// The record lists the root, the key and the value, then every key below the root that does not
// yet exist in the write's view, deepest first. A trailing backslash is dropped. The second case
// finds Software\Acme present and its two lower levels missing, which gives a weight of 1536.
TEST(UndoRecordsTest, RegistryWriteListsTheKeysItWillCreateDeepestFirst) {
  const struct {
    const char* what;
    const char* key;
    Items newKeys;
  } cases[] = {
      {"existing key", "Software\\Acme", {}},
      {"two levels below an existing key", "Software\\Acme\\App\\1.0\\",
       {"Software\\Acme\\App\\1.0", "Software\\Acme\\App"}},
      {"missing top-level key", "Vantrel\\Test", {"Vantrel\\Test", "Vantrel"}},
      {"the root itself", "", {}},
  };
  for (const auto& c : cases) {
    FakeMachine machine;
    machine.AddKey(RegistryRoot::kLocalMachine, "Software\\Acme");
    // This key exists only in the other view, so the Win32 write still counts it as a key it will
    // create.
    machine.AddKey(RegistryRoot::kLocalMachine, "Software\\Acme\\App\\1.0", true);  // other view only
    NativeState state;
    // Even a key that already exists, or the root itself, gets a record with no new keys.
    ASSERT_TRUE(AddUndoRecord(state, machine, "Write Registry", {kHklm, c.key, "Value"}, "Win32")) << c.what;
    Items data = {kHklm, c.key, "Value"};
    data.insert(data.end(), c.newKeys.begin(), c.newKeys.end());
    EXPECT_EQ(state.pendingUndo[0].operation, "Delete Registry");
    EXPECT_EQ(UndoDataItems("Delete Registry", state.pendingUndo[0].data), data) << c.what;
    // The weight is 512 plus 512 for each new key, so two new keys give 512 + 1024 = 1536.
    EXPECT_EQ(state.pendingUndo[0].weight, std::to_string(512 + 512 * c.newKeys.size())) << c.what;
  }
}

// The walk climbs until it reaches a path that exists, whether folder or file, or a drive or share
// root. Only the folders below that point are listed, deepest first. When none are new, nothing is
// recorded.
TEST(UndoRecordsTest, FolderCreationListsTheFoldersItWillCreateDeepestFirst) {
  const struct {
    const char* what;
    const char* folder;
    Items newFolders;  // empty: no record at all
  } cases[] = {
      {"two levels below an existing folder", "C:\\Program Files\\Acme\\App\\",
       {"C:\\Program Files\\Acme\\App", "C:\\Program Files\\Acme"}},
      {"existing folder", "C:\\Program Files", {}},
      {"a new folder on a drive", "D:\\New", {"D:\\New"}},
      {"a drive root", "D:\\", {}},
      {"a file in the way", "C:\\Program Files\\file.txt\\sub", {"C:\\Program Files\\file.txt\\sub"}},
      {"a new share folder", "\\\\server\\share\\new", {"\\\\server\\share\\new"}},
  };
  for (const auto& c : cases) {
    FakeMachine machine;
    machine.AddFolder("C:\\Program Files");
    machine.AddFile("C:\\Program Files\\file.txt", "x");
    NativeState state;
    // The return value is whether the folder needs creating: false leaves pendingUndo empty.
    EXPECT_EQ(AddUndoRecord(state, machine, "Create Folder", {c.folder}, "Win32"), !c.newFolders.empty()) << c.what;
    if (c.newFolders.empty()) {
      EXPECT_TRUE(state.pendingUndo.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(state.pendingUndo.size(), 1u);
    EXPECT_EQ(state.pendingUndo[0].operation, "Delete Folder");
    EXPECT_EQ(UndoDataItems("Delete Folder", state.pendingUndo[0].data), c.newFolders) << c.what;
    // The weight is 1024 per folder, so the first case's two folders give 2048.
    EXPECT_EQ(state.pendingUndo[0].weight, std::to_string(1024 * c.newFolders.size())) << c.what;
  }
}

TEST(UndoRecordsTest, DroppingRemovesOnlyTheNewestRecord) {
  FakeMachine machine;
  NativeState state;
  // Dropping with nothing pending must not fail, so the two adds below start from an empty list.
  DropLastUndoRecord(state);  // nothing pending: nothing happens
  ASSERT_TRUE(AddUndoRecord(state, machine, "Create File", {"C:\\a"}, "Win32"));
  ASSERT_TRUE(AddUndoRecord(state, machine, "Create File", {"C:\\b"}, "x64"));
  DropLastUndoRecord(state);
  ASSERT_EQ(state.pendingUndo.size(), 1u);
  // The survivor keeps its own bits column, Win32, not the x64 of the dropped record.
  EXPECT_EQ(state.pendingUndo[0], (UndoRecord{"Delete File", "C:\\a", "1024", "Win32"}));
}

// Handles are the predefined key values written as signed 32-bit decimals; HKEY_CLASSES_ROOT's
// 0x80000000 is -2147483648.
TEST(UndoRecordsTest, RootHandlesAreTheSignedPredefinedKeyValues) {
  const struct {
    RegistryRoot root;
    const char* handle;
    const char* name;
  } cases[] = {
      {RegistryRoot::kClassesRoot, "-2147483648", "HKEY_CLASSES_ROOT"},
      {RegistryRoot::kCurrentUser, "-2147483647", "HKEY_CURRENT_USER"},
      {RegistryRoot::kLocalMachine, "-2147483646", "HKEY_LOCAL_MACHINE"},
      {RegistryRoot::kUsers, "-2147483645", "HKEY_USERS"},
      {RegistryRoot::kCurrentConfig, "-2147483643", "HKEY_CURRENT_CONFIG"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RootHandleText(c.root), c.handle);
    EXPECT_EQ(RootFromHandleText(c.handle), c.root);
    EXPECT_EQ(RootName(c.root), c.name);
  }
  // Only the exact signed text is accepted. The unsigned form of HKLM (2147483650), a trailing
  // blank or the key's name all give nullopt.
  for (const char* bad : {"", "2", "2147483650", "-2147483646 ", "HKEY_LOCAL_MACHINE"}) {
    EXPECT_EQ(RootFromHandleText(bad), std::nullopt) << bad;
  }
}

TEST(UndoRecordsTest, FlatDataIsNeverUnwrapped) {
  // A single path with a blank is one item, however the comma-text reader would split it.
  EXPECT_EQ(UndoDataItems("Delete File", ToCommaText({"C:\\a b\\c d.txt"})), (Items{"C:\\a b\\c d.txt"}));
  // Delete File and Delete Folder data are read as one parsed item and never split further.
  EXPECT_EQ(UndoDataItems("Delete Folder", ToCommaText({"C:\\a b"})), (Items{"C:\\a b"}));
  // Nested data written twice over still reads as its values.
  const Items values = {"C:\\x y.ini", "S", "k", ""};
  // Remove INI Entry unwraps layer by layer down to its values, here three layers, one more than
  // AddUndoRecord writes.
  EXPECT_EQ(UndoDataItems("Remove INI Entry", ToCommaText({ToCommaText({ToCommaText(values)})})), values);
}

// Only FALSE in any letter case turns logging off. Empty text, other words, a padded FALSE or a
// log path leave it on.
TEST(UndoRecordsTest, LoggingIsOffOnlyForFalse) {
  for (const char* off : {"FALSE", "false", "False"}) EXPECT_TRUE(NativeLoggingOff(off)) << off;
  for (const char* on : {"", "TRUE", "0", "FALSE ", "C:\\logs\\app"}) EXPECT_FALSE(NativeLoggingOff(on)) << on;
}

}  // namespace
}  // namespace vantrel::native
