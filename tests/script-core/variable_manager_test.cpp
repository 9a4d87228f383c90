/*
 * Tests the variable store and its free helpers. The store cases cover case-folded names,
 * existence apart from emptiness, creation-ordered dumps and self-reference on assignment. They
 * also cover command-line overrides guarded in silent runs, and concurrent access. The helper
 * cases cover truth values, reference names, newline markers and build constants.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "vantrel/script/variable_manager.h"

namespace vantrel::script {
namespace {

using ::testing::ElementsAre;

// Get returns "" both for a missing name and for an empty value, so only Exists and TryGet tell
// the two apart.
TEST(VariableStore, NamesFoldCaseAndExistenceDiffersFromEmptiness) {
  TVariableManager store;
  store.Set("abc", "1");
  EXPECT_EQ(store.Get("ABC"), "1");
  EXPECT_TRUE(store.Exists("aBc"));

  store.Set("EMPTY", "");
  EXPECT_TRUE(store.Exists("empty"));
  EXPECT_EQ(store.TryGet("empty"), std::optional<std::string>(""));
  EXPECT_EQ(store.TryGet("missing"), std::nullopt);
  EXPECT_EQ(store.Get("missing"), "");

  store.Remove("ABC");
  store.Remove("ABC");  // absent: nothing happens
  EXPECT_FALSE(store.Exists("abc"));

  // An empty name never exists, so "$$" can never expand.
  store.Set("", "x");
  EXPECT_FALSE(store.Exists(""));
  EXPECT_EQ(store.Count(), 1u);
  store.Clear();
  EXPECT_EQ(store.Count(), 0u);
}

// Dump replaces the vector's old content with names and values in turn and returns how many
// strings it wrote, so three variables give 6.
TEST(VariableStore, DumpListsPairsInCreationOrderUnderTheFirstSpelling) {
  TVariableManager store;
  store.Set("Zeta", "1");
  store.Set("alpha", "2");
  store.Set("ZETA", "3");  // replaces the value, keeps place and spelling
  store.Set("mid", "");
  std::vector<std::string> out{"stale"};
  EXPECT_EQ(store.Dump(out), 6u);
  EXPECT_THAT(out, ElementsAre("Zeta", "3", "alpha", "2", "mid", ""));
}

// Assign and Initialise store an empty value when the value is exactly a reference to the target
// itself, matched in any case; no other expansion happens at store time.
TEST(VariableStore, SelfReferenceStoresEmpty) {
  TVariableManager store;
  store.Assign("TARGETDIR", "$TARGETDIR$", "Set Variable Action");  // creates
  EXPECT_TRUE(store.Exists("TARGETDIR"));
  EXPECT_EQ(store.Get("TARGETDIR"), "");
  store.Assign("TARGETDIR", "C:\\x", "Set Variable Action");
  store.Assign("TargetDir", "$targetdir$", "Set Variable Action");  // replaces, any case
  EXPECT_EQ(store.Get("TARGETDIR"), "");
  store.Initialise("OTHER", "$OTHER$", "Initialization");
  EXPECT_EQ(store.Get("OTHER"), "");
  // A reference to another name is stored as written.
  store.Assign("A", "$B$", "Set Variable Action");
  EXPECT_EQ(store.Get("A"), "$B$");
}

// One row of the override table, which sets whether the run is silent and whether TARGETDIR exists
// beforehand. It also sets the context string passed in and which of the two store calls is made.
struct OverrideCase {
  std::string what;
  bool silent;
  bool exists;  // variable present before the assignment
  std::string_view context;
  bool initialise;  // Initialise instead of Assign
  std::string expected;
};

class OverrideProtection : public ::testing::TestWithParam<OverrideCase> {};

// The override names TARGETDIR in lower case, so protection matches names in any case; value_or
// turns an absent variable into "<missing>" for comparison.
TEST_P(OverrideProtection, SilentRunKeepsCommandLineValue) {
  const OverrideCase& c = GetParam();
  TVariableManager store;
  store.SetOverrides({{"targetdir", "D:\\cmdline"}, {"OTHER", "1"}}, c.silent);
  if (c.exists) store.Set("TARGETDIR", "D:\\cmdline");
  if (c.initialise) {
    store.Initialise("TargetDir", "C:\\script", c.context);
  } else {
    store.Assign("TargetDir", "C:\\script", c.context);
  }
  EXPECT_EQ(store.TryGet("TARGETDIR").value_or("<missing>"), c.expected);
}

// In a silent run, kOverrideContext replaces an overridden value while the two other contexts here
// leave it; interactive runs replace in every row.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverrideProtection,
    ::testing::Values(
        OverrideCase{"SilentAssignKeeps", true, true, "Set Variable Action", false, "D:\\cmdline"},
        OverrideCase{"InteractiveAssignReplaces", false, true, "Set Variable Action", false, "C:\\script"},
        OverrideCase{"SilentInjectionReplaces", true, true, kOverrideContext, false, "C:\\script"},
        // Assign to a missing overridden name is refused as well (the check comes first).
        OverrideCase{"SilentAssignDoesNotCreate", true, false, "Set Variable Action", false, "<missing>"},
        // Initialise creates a missing variable directly, and continues as Assign otherwise.
        OverrideCase{"SilentInitialiseCreates", true, false, "Initialization", true, "C:\\script"},
        OverrideCase{"SilentInitialiseKeeps", true, true, "Initialization", true, "D:\\cmdline"},
        OverrideCase{"InteractiveInitialiseReplaces", false, true, "Initialization", true, "C:\\script"}),
    [](const auto& info) { return info.param.what; });

// SetSilent later turns protection off while the override list stays; names missing from that list
// are never guarded.
TEST(VariableStore, OverrideProtectionFollowsSilentSwitchAndLeavesOtherNames) {
  TVariableManager store;
  store.SetOverrides({{"TARGETDIR", "D:\\cmdline"}}, true);
  store.Assign("TARGETDIR", "D:\\cmdline", kOverrideContext);
  store.Assign("OTHERDIR", "x", "Set Variable Action");
  EXPECT_EQ(store.Get("OTHERDIR"), "x");
  store.Assign("TARGETDIR", "C:\\a", "Set Variable Action");
  EXPECT_EQ(store.Get("TARGETDIR"), "D:\\cmdline");
  store.SetSilent(false);  // SILENT=FALSE read back by the interpreter
  store.Assign("TARGETDIR", "C:\\a", "Set Variable Action");
  EXPECT_EQ(store.Get("TARGETDIR"), "C:\\a");
}

// IsTrue accepts TRUE in any case and exactly "-1"; nothing is trimmed, and "1" is false.
TEST(TruthTest, Table) {
  struct {
    std::string_view value;
    bool expected;
  } cases[] = {{"TRUE", true}, {"true", true}, {"TrUe", true}, {"-1", true},   {"1", false},
               {"yes", false}, {"", false},    {" TRUE", false}, {"-1 ", false}, {"FALSE", false}};
  for (const auto& c : cases) EXPECT_EQ(IsTrue(c.value), c.expected) << "'" << c.value << "'";
  EXPECT_EQ(BoolText(true), "TRUE");
  EXPECT_EQ(BoolText(false), "FALSE");
}

// ReferenceName returns the text between the dollars only when the whole text is one reference
// with exactly two dollars, inner spaces kept; VariableName returns non-references unchanged.
TEST(ReferenceName, Table) {
  struct {
    std::string_view text;
    std::string_view name;
  } cases[] = {{"$TARGETDIR$", "TARGETDIR"}, {"TARGETDIR", ""}, {"$A$B$", ""}, {"$A", ""},
               {"$$", ""},                   {"$", ""},         {"A$", ""},    {"$ a b $", " a b "}};
  for (const auto& c : cases) EXPECT_EQ(ReferenceName(c.text), c.name) << c.text;
  EXPECT_EQ(VariableName("$X$"), "X");
  EXPECT_EQ(VariableName("X"), "X");
  EXPECT_EQ(VariableName("$A$B$"), "$A$B$");
}

// GetReferenced accepts a name with or without dollars and expands its value once more, so
// SETUPPATH resolves through EXEDIR; an undefined name yields a fixed marker text.
TEST(VariableStore, GetReferencedExpandsOnceMoreOrMarksUndefined) {
  TVariableManager store;
  store.Set("EXEDIR", "C:\\setup\\");
  store.Set("SETUPPATH", "$EXEDIR$");
  EXPECT_EQ(store.GetReferenced("$SETUPPATH$"), "C:\\setup\\");
  EXPECT_EQ(store.GetReferenced("SETUPPATH"), "C:\\setup\\");
  EXPECT_EQ(store.GetReferenced("$NOPE$"), "$ZEPHNX$");
  EXPECT_EQ(store.GetReferencedOrEmpty("$NOPE$"), "");
  store.Set("EMPTY", "");
  EXPECT_EQ(store.GetReferenced("$EMPTY$"), "");
}

// Only a CR LF pair becomes the marker, and the reverse matches the marker in any case but needs
// both dollars.
TEST(NewlineConversion, BothDirections) {
  EXPECT_EQ(NewlineToText("a\r\nb\r\n"), "a$NEWLINE$b$NEWLINE$");
  EXPECT_EQ(NewlineToText("a\nb\rc"), "a\nb\rc");  // only the pair converts
  EXPECT_EQ(TextToNewline("a$newline$b$NEWLINE$"), "a\r\nb\r\n");
  EXPECT_EQ(TextToNewline("$NEWLINE"), "$NEWLINE");
  EXPECT_EQ(TextToNewline(NewlineToText("x\r\n\r\ny")), "x\r\n\r\ny");
}

// Constants are name, value pairs, and "#name#" is matched in any case; unknown or unclosed
// markers stay, and a store has no constants until SetBuildConstants.
TEST(BuildConstants, ReplacesInTableOrderAndRepeats) {
  const std::vector<std::string> constants = {"SINGLEINSTANCE", "TRUE", "OUTER", "[#INNER#]", "INNER", "in"};
  EXPECT_EQ(ExpandBuildConstants("#singleinstance#/#SINGLEINSTANCE#", constants), "TRUE/TRUE");
  // INNER is replaced in the same round, after OUTER brought it in (table order).
  EXPECT_EQ(ExpandBuildConstants("#OUTER#", constants), "[in]");
  EXPECT_EQ(ExpandBuildConstants("#UNKNOWN# # x", constants), "#UNKNOWN# # x");
  EXPECT_EQ(ExpandBuildConstants("no constants", constants), "no constants");

  // A constant brought in by a later entry is replaced in the next round.
  const std::vector<std::string> backwards = {"A", "a", "B", "#A#"};
  EXPECT_EQ(ExpandBuildConstants("#B#", backwards), "a");

  TVariableManager store;
  EXPECT_EQ(store.ExpandBuildConstants("#LOCMODE#"), "#LOCMODE#");
  store.SetBuildConstants({"LOCMODE", "VARSONLY"});
  EXPECT_EQ(store.ExpandBuildConstants("#LOCMODE#"), "VARSONLY");
}

// Cycles and growth must end: an alternating pair settles on one of its two texts, and
// self-doubling stops within 1 MiB of the constant's characters.
TEST(BuildConstants, ConstantsReferringToEachOtherTerminate) {
  // Alternates for ever under the plain repeat rule.
  EXPECT_THAT(ExpandBuildConstants("#A#", {"A", "#B#", "B", "#A#"}), ::testing::AnyOf("#A#", "#B#"));
  // Doubles every round.
  const std::string grown = ExpandBuildConstants("#A#", {"A", "#A##A#"});
  EXPECT_LE(grown.size(), std::size_t{1} << 20);
  EXPECT_EQ(grown.find_first_not_of("#A"), std::string::npos);
}

// One thread switches SHARED between values of 200 and 300 characters and adds names while this
// thread reads. Every expansion must see one whole value, and every dump must hold whole pairs.
// The reads go on until the writer stops and at least 1000 have been made.
TEST(VariableStore, ConcurrentWritersNeverShowHalfWrittenValues) {
  TVariableManager store;
  const std::string a(200, 'a');
  const std::string b(300, 'b');
  store.Set("SHARED", a);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      store.Assign("shared", (i % 2) ? a : b, "Worker");
      std::string name(1, 'W');
      name += std::to_string(i % 50);
      store.Set(name, "x");
    }
    stop = true;
  });
  int reads = 0;
  while (!stop || reads < 1000) {
    const std::string seen = store.Expand("[$SHARED$]");
    ASSERT_TRUE(seen == "[" + a + "]" || seen == "[" + b + "]");
    std::vector<std::string> dump;
    store.Dump(dump);
    ASSERT_EQ(dump.size() % 2, 0u);
    ++reads;
  }
  writer.join();
}

}  // namespace
}  // namespace vantrel::script
