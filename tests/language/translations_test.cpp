/*
 * Tests the launcher's translation lookups: splitting a translation file into rows, finding a
 * command's text by key and position, and finding a dialog component's text by dialog file and
 * component name. The rows are held in a TranslationLists of four parallel lists (map, keys,
 * texts, originals), where one index is one row of every list. Command lookups also read the
 * #LOCMODE# and other build constants from a script::TVariableManager. The cases show that a
 * lookup hands back the caller's text whenever no usable row is found.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "vantrel/launcher/translations.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::launcher {
namespace {

using Lines = std::vector<std::string>;

// Only CRLF and LF end a row, and a final line break adds no empty row. For example, "a\rb\r\n"
// gives the single row "a\rb" because a lone CR stays inside it.
TEST(TranslationFileLines, SplitsOnCrLfOrLfWithoutATrailingEmptyLine) {
  const struct {
    std::string contents;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      // Empty rows are rows: the lists stay parallel.
      {"\r\na\r\n\r\n", {"", "a", ""}},
      {"a\rb\r\n", {"a\rb"}},
  };
  for (const auto& c : cases) {
    // Labels a failing case with the input that produced it.
    SCOPED_TRACE(c.contents);
    EXPECT_EQ(TranslationFileLines(c.contents), c.lines);
  }
}

// In CommandLists this key owns rows 1 and 2, so positions 1 and 2 select those rows.
constexpr const char* kGreet = "{5C2D9A4E-0B1F-4C8E-9F3A-2D7E6B1C0A11}";
constexpr const char* kAsk = "{0A000000-0000-0000-0000-000000000002}";
// The marker on both ends is what the VARSONLY cases treat as a variable row. The case with only
// the leading marker stays untranslated.
constexpr const char* kVariable = "DOVUZAVO$GREETING$DOVUZAVO";

// Rows as the setup builder writes them: a dialog row, a command with two texts, a command whose
// translation is missing, a variable row.
TranslationLists CommandLists() {
  // The rows are indexed 0 to 4. Only the dialog row fills map, and command rows leave it empty.
  TranslationLists lists;
  lists.map = {"welcome.dfm", "", "", "", ""};
  lists.keys = {"Next", kGreet, kGreet, kAsk, kVariable};
  // Row 3 has an empty translation, which the EmptyTranslatedRow case expects to fall back to the
  // caller's text.
  lists.texts = {"&Suivant >", "Bonjour", "Installer #PRODUCT# $TARGETDIR$ ?", "", "Salut"};
  lists.originals = {"&Next >", "Hello", "Install #PRODUCT# $TARGETDIR$?", "Continue?", "Hi"};
  return lists;
}

struct CommandCase {
  const char* name;
  const char* mode;  // #LOCMODE#, nullptr when the setup defines none
  const char* text;
  const char* key;
  // Counts rows with the same key from 1, so for kGreet 1 means row 1 and 2 means row 2. 0 matches
  // no row.
  std::size_t position;
  const char* expected;
};

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class CommandText : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandText, FollowsTheModeAndFallsBackToTheText) {
  const CommandCase& c = GetParam();
  script::TVariableManager store;
  std::vector<std::string> constants{"PRODUCT", "Vantrel Demo"};
  // Adds LOCMODE only when the case names a mode, so nullptr tests the default behaviour, which
  // acts like NEWONLY.
  if (c.mode != nullptr) constants.insert(constants.end(), {"LOCMODE", c.mode});
  // The constants are given as a flat list of alternating names and values.
  store.SetBuildConstants(constants);
  EXPECT_EQ(TranslateCommandText(CommandLists(), c.text, c.key, c.position, store), c.expected);
}

// Traced example: SecondPositionWithBuildConstants finds row 2 for kGreet. Its original matches
// the text, so the translation "Installer #PRODUCT# $TARGETDIR$ ?" comes back with #PRODUCT#
// expanded to "Vantrel Demo" and $TARGETDIR$ left as it is. The last argument names each instance
// after the case.
INSTANTIATE_TEST_SUITE_P(
    Lookups, CommandText,
    ::testing::Values(
        CommandCase{"NoModeIsNewOnlyAndTranslatesTheRecordedText", nullptr, "Hello", kGreet, 1, "Bonjour"},
        CommandCase{"NoModeKeepsATextTheScriptChanged", nullptr, "Hello there", kGreet, 1, "Hello there"},
        CommandCase{"NewOnlyComparesTheOriginalExactly", "NEWONLY", "hello", kGreet, 1, "hello"},
        CommandCase{"ModeIgnoresCase", "newonly", "Hello there", kGreet, 1, "Hello there"},
        CommandCase{"OtherModesTranslateAChangedText", "ALL", "Hello there", kGreet, 1, "Bonjour"},
        CommandCase{"KeyIgnoresCase", nullptr, "Hello", "{5c2d9a4e-0b1f-4c8e-9f3a-2d7e6b1c0a11}", 1, "Bonjour"},
        // Build constants are expanded in the translation; variable references are the caller's.
        CommandCase{"SecondPositionWithBuildConstants", nullptr, "Install #PRODUCT# $TARGETDIR$?", kGreet, 2,
                    "Installer Vantrel Demo $TARGETDIR$ ?"},
        CommandCase{"VarsOnlySkipsCommandTexts", "VARSONLY", "Hello", kGreet, 1, "Hello"},
        CommandCase{"VarsOnlyTranslatesVariableTexts", "VarsOnly", "Hi", kVariable, 1, "Salut"},
        CommandCase{"VarsOnlyNeedsBothMarkers", "VARSONLY", "Hi", "DOVUZAVO$GREETING", 1, "Hi"},
        CommandCase{"UnknownKey", nullptr, "Hello", "{FFFFFFFF-0000-0000-0000-000000000000}", 1, "Hello"},
        CommandCase{"EmptyTranslatedRow", nullptr, "Continue?", kAsk, 1, "Continue?"},
        CommandCase{"RowPastTheEndOfTheLists", nullptr, "Hi", kVariable, 2, "Hi"},
        CommandCase{"RowPastTheEndWithoutComparison", "ALL", "Hi", kVariable, 3, "Hi"},
        CommandCase{"PositionZeroIsNoRow", "ALL", "Hello", kGreet, 0, "Hello"}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST(CommandTextLists, ShortListsFallBackToTheText) {
  script::TVariableManager store;
  TranslationLists lists = CommandLists();
  // The store has no LOCMODE here, so the default mode compares the text with the missing original
  // and falls back.
  lists.originals.resize(2);  // row 2 (position 2 of kGreet) has no recorded original
  EXPECT_EQ(TranslateCommandText(lists, "Install?", kGreet, 2, store), "Install?");
  lists = CommandLists();
  lists.texts.resize(2);
  EXPECT_EQ(TranslateCommandText(lists, "Install #PRODUCT# $TARGETDIR$?", kGreet, 2, store),
            "Install #PRODUCT# $TARGETDIR$?");
  EXPECT_EQ(TranslateCommandText(lists, "Hello", kGreet, 1, store), "Bonjour");
}

// Both rows record the same original, so the position alone chooses between the two translations.
TEST(CommandTextLists, TheFirstRowOfAKeyCounts) {
  script::TVariableManager store;
  TranslationLists lists;
  lists.map = {"", ""};
  lists.keys = {kGreet, kGreet};
  lists.texts = {"Bonjour", "Salut"};
  lists.originals = {"Hello", "Hello"};
  EXPECT_EQ(TranslateCommandText(lists, "Hello", kGreet, 1, store), "Bonjour");
  EXPECT_EQ(TranslateCommandText(lists, "Hello", kGreet, 2, store), "Salut");
}

TEST(DialogText, MatchesDialogAndComponentIgnoringCaseElseTheTemplate) {
  TranslationLists lists;
  // welcome.dfm with Next appears at rows 1 and 3, and the cases expect the earlier row to win.
  lists.map = {"welcome.dfm", "welcome.dfm", "finish.dfm", "welcome.dfm", "welcome.dfm", "license.dfm"};
  lists.keys = {"Back", "Next", "Next", "Next", "Title", "Accept"};
  lists.texts = {"< &Retour", "&Suivant >", "&Terminer", "ignored: a later row", "", "J'accepte"};
  lists.originals = {"", "", "", "", "", ""};
  const struct {
    const char* dialog;
    const char* component;
    const char* expected;
  } cases[] = {
      {"welcome.dfm", "Next", "&Suivant >"},
      {"WELCOME.DFM", "next", "&Suivant >"},
      {"finish.dfm", "Next", "&Terminer"},
      {"finish.dfm", "Back", "template"},
      {"other.dfm", "Next", "template"},
      {"welcome.dfm", "Title", "template"},  // empty translated row
      {"welcome.dfm", "welcome.dfm", "template"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + "." + c.component);
    // Each miss, whether a wrong dialog, a wrong component, an empty translation or a component
    // named like the dialog, yields the template text passed as the last argument.
    EXPECT_EQ(TranslateDialogText(lists, c.dialog, c.component, "template"), c.expected);
  }

  // Rows some list does not reach are not translations.
  lists.texts.resize(5);
  // The license row is index 5, which texts no longer reaches after the resize to 5.
  EXPECT_EQ(TranslateDialogText(lists, "license.dfm", "Accept", "I accept"), "I accept");
  lists.texts.push_back("J'accepte");
  lists.keys.resize(5);
  // Now texts reaches row 5 again, but keys does not, which is still treated as no row.
  EXPECT_EQ(TranslateDialogText(lists, "license.dfm", "Accept", "I accept"), "I accept");
}

}  // namespace
}  // namespace vantrel::launcher
