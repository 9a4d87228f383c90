// "Edit INI File", "Set Environment", "Create Shortcut" and "Create File Type".

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ops_fixture.h"
#include "vantrel/native/apply_operations.h"
#include "vantrel/native/ini_list.h"
#include "vantrel/script/comma_text.h"

namespace vantrel::native {
namespace {

using SettingsTest = OpsFixture<>;

// Tests the settings operations on a FakeMachine: the INI list helpers, Edit INI File with its
// undo records, Set Environment for user and system keys, Create Shortcut with its failure
// question, and Create File Type under the classes root. Each table case clears the undo records
// and sets up the before state, then runs one apply and reads the result back from the machine.
// Text builds registry strings with their trailing NUL, and DefaultText reads a key's default
// value back up to the first NUL.
constexpr std::string_view kIni = "C:\\App\\app.ini";

TEST(IniListTest, RemovesOneItemInTheFormItWasWritten) {
  using Kind = IniListRemoval::Kind;
  struct Case {
    std::string current, item;
    Kind kind;
    std::string value;
  };
  // A removal keeps the separator style it finds, so ", " stays ", " and "," stays ",". Matching
  // ignores case and surrounding spaces and counts only whole items, so "y" is not found in "xyz".
  // Removing the only item asks for the key itself to be deleted.
  const Case cases[] = {
      {"x, y, z", "y", Kind::kChanged, "x, z"},
      {"x,y,z", "y", Kind::kChanged, "x,z"},
      {"Y, x", "y", Kind::kChanged, "x"},
      {"x, y", "y", Kind::kChanged, "x"},
      {"x,y", "y", Kind::kChanged, "x"},
      {"y", "y", Kind::kDeleteKey, ""},
      {"  Y ", "y", Kind::kDeleteKey, ""},
      {"w", "y", Kind::kUnchanged, ""},
      {"xyz", "y", Kind::kUnchanged, ""},  // contained, but not as an item
      {"", "y", Kind::kUnchanged, ""},
      {"x", "", Kind::kUnchanged, ""},
  };
  for (const Case& c : cases) {
    const IniListRemoval removal = RemoveFromIniList(c.current, c.item);
    EXPECT_EQ(removal.kind, c.kind) << c.current << " - " << c.item;
    // The value only matters for a changed list, so it is not checked in the other cases.
    if (c.kind == Kind::kChanged) {
      EXPECT_EQ(removal.value, c.value) << c.current << " - " << c.item;
    }
  }
  // The five characters over the limit are cut off, leaving exactly kIniValueLimit.
  EXPECT_EQ(CutIniValue(std::string(kIniValueLimit + 5, 'a')).size(), kIniValueLimit);
}

TEST_F(SettingsTest, EditIniFileOperationsWithTheirUndoRecords) {
  machine.AddFolder("C:\\App");
  struct Case {
    std::optional<std::string> before;
    std::string operation;
    std::optional<std::string> after;
    bool recorded;
  };
  // Operation codes as the table uses them: 0 always writes, 1 writes only when the key is absent,
  // 2 deletes the key, 3 puts the new item in front of the list and 4 removes it from the list.
  // Only writes that actually happen get a "Remove INI Entry" record.
  const Case cases[] = {
      {std::nullopt, "0", "new", true},
      {"old", "0", "new", true},
      {std::nullopt, "1", "new", true},
      {"old", "1", "old", false},  // kept, and the record goes again
      {"old", "3", "new, old", true},
      {std::nullopt, "3", "new", true},
      {"old", "2", std::nullopt, false},
      {"a, new, b", "4", "a, b", false},
      {"new", "4", std::nullopt, false},
      {"other", "4", "other", false},
  };
  for (const Case& c : cases) {
    state.pendingUndo.clear();
    // A nullopt before state leaves Key absent when the apply starts.
    ASSERT_EQ(machine.WriteIni(kIni, "Main", "Key", c.before), kOk);
    ASSERT_TRUE(Apply(ApplyEditIniFile, "Edit INI File", {std::string(kIni), "Main", "Key", "new", c.operation}));
    EXPECT_EQ(machine.ReadIni(kIni, "Main", "Key"), c.after) << c.before.value_or("-") << " op " << c.operation;
    EXPECT_EQ(UndoOperations(), c.recorded ? std::vector<std::string>{"Remove INI Entry"} : std::vector<std::string>{})
        << c.before.value_or("-") << " op " << c.operation;
  }
  // An unknown operation code throws instead of returning false.
  EXPECT_THROW((void)Apply(ApplyEditIniFile, "Edit INI File", {std::string(kIni), "Main", "Key", "new", "x"}),
               std::invalid_argument);
}

constexpr std::string_view kUserEnvironment = "Environment";
constexpr std::string_view kSystemEnvironment = "System\\CurrentControlSet\\Control\\Session Manager\\Environment";

// Registry strings carry their terminating NUL, so the expected data must include it.
RegistryData Text(std::uint32_t type, std::string_view text) { return {type, std::string(text) + '\0'}; }

TEST_F(SettingsTest, SetEnvironmentPlacesTheValueAndKeepsAnExpandableType) {
  struct Case {
    std::optional<RegistryData> before;
    std::string placement;
    RegistryData after;
  };
  // The new value is used as given, separator included: appending ";C:\\new" to "C:\\a" gives
  // "C:\\a;C:\\new", and prepending gives ";C:\\newC:\\a". Placement 2 replaces the value and
  // writes a plain string even over an expandable one, while appending keeps the expandable type.
  const Case cases[] = {
      {Text(regtype::kString, "C:\\a"), "0", Text(regtype::kString, ";C:\\newC:\\a")},
      {Text(regtype::kString, "C:\\a"), "1", Text(regtype::kString, "C:\\a;C:\\new")},
      {Text(regtype::kString, "C:\\a"), "2", Text(regtype::kString, ";C:\\new")},
      {Text(regtype::kExpandString, "%X%"), "1", Text(regtype::kExpandString, "%X%;C:\\new")},
      {Text(regtype::kExpandString, "%X%"), "2", Text(regtype::kString, ";C:\\new")},
      {std::nullopt, "1", Text(regtype::kString, ";C:\\new")},
  };
  for (const bool systemWide : {false, true}) {
    const RegistryRoot root = systemWide ? RegistryRoot::kLocalMachine : RegistryRoot::kCurrentUser;
    const std::string key(systemWide ? kSystemEnvironment : kUserEnvironment);
    for (const Case& c : cases) {
      state.pendingUndo.clear();
      (void)machine.DeleteValue(root, key, "MYPATH");
      if (c.before) {
        ASSERT_EQ(machine.WriteValue(root, key, "MYPATH", *c.before), kOk);
      }
      const std::size_t broadcasts = machine.environmentBroadcasts;
      ASSERT_TRUE(Apply(ApplySetEnvironment, "Set Environment",
                        {"MYPATH", ";C:\\new", "0", c.placement, "TRUE", systemWide ? "TRUE" : "FALSE"}));
      EXPECT_EQ(machine.ReadValue(root, key, "MYPATH"), c.after) << systemWide << " placement " << c.placement;
      // Each of these sets sends exactly one environment-change broadcast.
      EXPECT_EQ(machine.environmentBroadcasts, broadcasts + 1);
      // Each set records one "Delete Environment" undo, whatever the old value was.
      EXPECT_EQ(UndoOperations(), std::vector<std::string>{"Delete Environment"});
      EXPECT_TRUE(host.Logged("        < MYPATH=;C:\\new >"));
    }
  }
}

TEST_F(SettingsTest, SetEnvironmentOnlyIfAbsentAndRemove) {
  const RegistryRoot root = RegistryRoot::kCurrentUser;
  const std::string key(kUserEnvironment);
  ASSERT_EQ(machine.WriteValue(root, key, "V", Text(regtype::kString, "old")), kOk);
  // Mode 1 sets only when the variable is absent. V exists, so nothing is written, recorded or
  // broadcast.
  ASSERT_TRUE(Apply(ApplySetEnvironment, "Set Environment", {"V", "new", "1", "2", "TRUE", "FALSE"}));
  EXPECT_EQ(machine.ReadValue(root, key, "V"), Text(regtype::kString, "old"));
  EXPECT_TRUE(state.pendingUndo.empty());
  EXPECT_EQ(machine.environmentBroadcasts, 0u);

  // Mode 2 removes the variable.
  ASSERT_TRUE(Apply(ApplySetEnvironment, "Set Environment", {"V", "", "2", "2", "TRUE", "FALSE"}));
  EXPECT_EQ(machine.ReadValue(root, key, "V"), std::nullopt);
  EXPECT_TRUE(state.pendingUndo.empty());  // a removal has no undo record
  // Removing a variable that is not there is no failure to ask about.
  host.variables["NATIVE_ERROR"] = "PROMPT";
  host.silent = false;
  ASSERT_TRUE(Apply(ApplySetEnvironment, "Set Environment", {"V", "", "2", "2", "TRUE", "FALSE"}));
  EXPECT_TRUE(host.questions.empty());
}

TEST_F(SettingsTest, CreateShortcutWritesTheLinkWithItsShowMode) {
  struct Case {
    std::string mode;
    int showCommand;
  };
  // Show mode maps to show command: "0" and "" give 1, "1" gives 3 and "2" gives 7.
  const Case cases[] = {{"0", 1}, {"1", 3}, {"2", 7}, {"", 1}};
  for (const Case& c : cases) {
    machine.shortcuts.clear();
    state.pendingUndo.clear();
    // The icon index field is "2" only for mode "1"; for the other modes it is "x", which ends up
    // as index 0.
    ASSERT_TRUE(Apply(ApplyCreateShortcut, "Create Shortcut",
                      {"My App", "Starts it", "C:\\Menu\\Vendor", "C:\\Prog\\app.exe", "/x", "C:\\Prog",
                       "C:\\Prog\\app.ico", c.mode == "1" ? "2" : "x", c.mode}));
    ASSERT_EQ(machine.shortcuts.size(), 1u);
    const ShortcutSpec& link = machine.shortcuts[0];
    EXPECT_EQ(link.linkFile, "C:\\Menu\\Vendor\\My App.lnk");
    EXPECT_EQ(link.target, "C:\\Prog\\app.exe");
    EXPECT_EQ(link.arguments, "/x");
    // A non-empty working folder gets a trailing backslash.
    EXPECT_EQ(link.workingFolder, "C:\\Prog\\");
    EXPECT_EQ(link.description, "Starts it");
    EXPECT_EQ(link.iconIndex, c.mode == "1" ? 2 : 0);
    EXPECT_EQ(link.showCommand, c.showCommand) << c.mode;
    // This undo record holds the link path in double quotes, unlike the bare paths that Copy/Move
    // records.
    EXPECT_TRUE(HasUndo("Delete File", "\"C:\\Menu\\Vendor\\My App.lnk\"")) << c.mode;
  }
  // An empty working folder stays empty.
  ASSERT_TRUE(Apply(ApplyCreateShortcut, "Create Shortcut", {"B", "", "C:\\Menu", "C:\\b.exe", "", "", "", "", ""}));
  EXPECT_EQ(machine.shortcuts.back().workingFolder, "");
}

TEST_F(SettingsTest, AFailedShortcutIsAskedAboutEvenWithoutAnErrorCode) {
  host.variables["NATIVE_ERROR"] = "PROMPT";
  host.silent = false;
  host.answers = {BoxAnswer::kNo};
  machine.AddFolder("C:\\Menu");
  // FailNext makes the next write to that link fail with access denied.
  machine.FailNext("C:\\Menu\\B.lnk", kErrorAccessDenied);
  ASSERT_TRUE(Apply(ApplyCreateShortcut, "Create Shortcut", {"B", "", "C:\\Menu", "C:\\b.exe", "", "", "", "", ""}));
  // With PROMPT and a non-silent host, the failure becomes exactly one question. Answering No
  // still lets the apply return true, and no undo is recorded for the missing link.
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0].text.rfind("Unable to create shortcut\r\rC:\\Menu\\B.lnk", 0), 0u);
  EXPECT_TRUE(state.pendingUndo.empty());
}

std::optional<std::string> DefaultText(testing::FakeMachine& machine, std::string_view key) {
  const auto data = machine.Value(RegistryRoot::kClassesRoot, key, "", false);
  if (!data) return std::nullopt;
  // Only the text before the first NUL is kept.
  return data->bytes.substr(0, data->bytes.find('\0'));
}

TEST_F(SettingsTest, CreateFileTypeWritesTheTypeIconExtensionsAndVerbs) {
  // Each verb is a comma text of name, arguments, DDE command, DDE application and DDE topic, and
  // the verb list is a comma text of those entries.
  const std::string verbs = script::ToCommaText(
      {script::ToCommaText({"open", "\"%1\"", "", "", ""}),
       script::ToCommaText({"print", "/p \"%1\"", "[print(\"%1\")]", "MyApp", "System"})});
  ASSERT_TRUE(Apply(ApplyCreateFileType, "Create File Type",
                    {"MyApp.Doc", "C:\\Prog\\app.exe", "My document", "C:\\Prog\\doc.ico", "1", ".mya,.myb", verbs}));
  // The command joins the quoted program path, a space and the verb's arguments. The icon path and
  // index are joined with a comma, and each extension gets the type name as its default value.
  const std::pair<std::string, std::string> expected[] = {
      {"MyApp.Doc", "My document"},
      {"MyApp.Doc\\DefaultIcon", "C:\\Prog\\doc.ico,1"},
      {".mya", "MyApp.Doc"},
      {".myb", "MyApp.Doc"},
      {"MyApp.Doc\\Shell\\open\\Command", "\"C:\\Prog\\app.exe\" \"%1\""},
      {"MyApp.Doc\\Shell\\print\\Command", "\"C:\\Prog\\app.exe\" /p \"%1\""},
      {"MyApp.Doc\\Shell\\print\\ddeexec", "[print(\"%1\")]"},
      {"MyApp.Doc\\Shell\\print\\ddeexec\\application", "MyApp"},
      {"MyApp.Doc\\Shell\\print\\ddeexec\\topic", "System"},
  };
  for (const auto& [key, text] : expected) EXPECT_EQ(DefaultText(machine, key), text) << key;
  // A verb with an empty DDE command gets no ddeexec key.
  EXPECT_FALSE(machine.HasKey(RegistryRoot::kClassesRoot, "MyApp.Doc\\Shell\\open\\ddeexec", false));
  EXPECT_TRUE(host.Logged("        < MyApp.Doc: My document/C:\\Prog\\app.exe >"));

  // Without an icon index the icon file stands alone; without a name nothing is written.
  ASSERT_TRUE(Apply(ApplyCreateFileType, "Create File Type", {"T2", "a.exe", "d", "C:\\i.ico", "", "", ""}));
  // An empty icon index leaves the icon path on its own, without a comma.
  EXPECT_EQ(DefaultText(machine, "T2\\DefaultIcon"), "C:\\i.ico");
  const std::string before = machine.Snapshot();
  ASSERT_TRUE(Apply(ApplyCreateFileType, "Create File Type", {"", "a.exe", "d", "C:\\i.ico", "", ".x", ""}));
  // An empty type name writes nothing, even though an extension is given.
  EXPECT_EQ(machine.Snapshot(), before);
}

}  // namespace
}  // namespace vantrel::native
