/*
 * Tests the text format of .vsc sources through CompileSourceText and the value helpers. It covers
 * how sections, list values and indented command blocks are read into a CompiledScript, how quoted
 * values and escapes survive decoding, and the rules for lone dollars and line breaks. It also
 * checks the file:line errors for bad input and the warnings for ids that are not GUIDs. Compile
 * and ErrorOf use the fixed file name demo.vsc, which every expected message begins with.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "vantrel/authoring/source_compiler.h"
#include "vantrel/authoring/value_text.h"

namespace vantrel::authoring {
namespace {

using ::testing::HasSubstr;

script::CompiledScript Compile(std::string_view text) { return CompileSourceText(text, "demo.vsc").script; }

// Returns "(no error)" when the text compiles, so a source that should fail gives a readable
// HasSubstr failure.
std::string ErrorOf(std::string_view text) {
  try {
    (void)CompileSourceText(text, "demo.vsc");
  } catch (const SourceError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(SourceFormat, ReadsSectionsAndCommandBlocks) {
  // Shows that section names ignore case ("Title"), that "#" begins a comment only at the start of
  // a line, that trailing blanks are trimmed and CRLF and LF mix freely, and that indentation does
  // not matter.
  const auto s = Compile(
      "# a comment\r\n"
      "Title: Demo # not a comment\r\n"
      "version:1.0   \r\n"
      "\r\n"
      "build-constants:\r\n"
      "  | #SINGLEINSTANCE#\r\n"
      "  # comments and blank lines do not end a list\r\n"
      "\r\n"
      "  | TRUE\r\n"
      "command: Set Variable\r\n"
      "  |   NAME  \r\n"
      "  |\r\n"
      "    command: Comment\n"
      "    disabled\n"
      "    plugin-folder: Plug\\\n"
      "command: End");
  EXPECT_EQ(s.title, "Demo # not a comment");
  EXPECT_EQ(s.version, "1.0");
  EXPECT_EQ(s.buildConstants, (script::Lines{"#SINGLEINSTANCE#", "TRUE"}));
  EXPECT_EQ(s.commandNames, (script::Lines{"Set Variable", "Comment", "End"}));
  // "disabled" is stored as the flag C, and other commands get an empty flag.
  EXPECT_EQ(s.disableFlags, (script::Lines{"", "C", ""}));
  EXPECT_EQ(s.pluginFolders, (script::Lines{"", "Plug\\", ""}));
  EXPECT_EQ(s.sourceMap, (script::Lines{"demo.vsc*9", "demo.vsc*12", "demo.vsc*15"}));
  // Index 0 of a record holds its id, so values start at 1.
  EXPECT_EQ(s.Parameter(0, 1), "NAME");
  EXPECT_EQ(s.Parameter(0, 2), "");
  // Commands without parameters get no record.
  EXPECT_EQ(s.parameters.Lines().size(), 3u);
  // A script that leaves build-kind out gets "0".
  EXPECT_EQ(s.buildKind, "0");
}

TEST(SourceFormat, QuotedValuesKeepWhatRawTextCannot) {
  const auto s = Compile(
      "title: \"  padded \\\"quoted\\\" \\t\\x01\\\\ \"\n"
      "command: Run\n"
      "\"  lead\"\n"
      "| \"C:\\Program Files\\App\\app.exe\" /s\n"
      "\"\\xFF\"\n");
  EXPECT_EQ(s.title, "  padded \"quoted\" \t\x01\\ ");
  EXPECT_EQ(s.Parameter(0, 1), "  lead");
  EXPECT_EQ(s.Parameter(0, 2), "\"C:\\Program Files\\App\\app.exe\" /s");  // a "|" line is raw
  EXPECT_EQ(s.Parameter(0, 3), "\xFF");

  // For each awkward value, under both settings of the field flag, the spelling NeedsQuotes and
  // QuoteValue choose must decode back to the same value. A quoted spelling is always decoded as
  // quoted.
  for (std::string_view value : {"x", "  x", "x\t", "\"q", "a\x01z", "\\x41", "#x", "| y", ""}) {
    for (bool field : {true, false}) {
      const std::string spelled = NeedsQuotes(value, field) ? QuoteValue(value) : std::string(value);
      const auto back = DecodeValue(spelled, field || NeedsQuotes(value, field));
      ASSERT_TRUE(std::holds_alternative<std::string>(back)) << spelled;
      EXPECT_EQ(std::get<std::string>(back), value) << spelled;
    }
  }
}

// A lone "$" parameter is written into the payload as $DOLLAR$, while $NEWLINE$ and a $DOLLAR$
// inside a longer line pass through as written.
TEST(SourceFormat, DollarAndLineBreakRules) {
  const auto s = Compile(
      "command: Set Variable\n"
      "| $\n"
      "| first$NEWLINE$second\n"
      "| $DOLLAR$ inside a longer line\n");
  EXPECT_EQ(s.Parameter(0, 1), "$");
  EXPECT_EQ(s.Parameter(0, 2), "first$NEWLINE$second");
  const std::string payload = script::WriteCompiledScript(s);
  EXPECT_THAT(payload, HasSubstr("\r\n$DOLLAR$\r\nfirst$NEWLINE$second\r\n$DOLLAR$ inside a longer line\r\n"));
  // A single-line section may hold a lone "$": it is not a list.
  EXPECT_EQ(Compile("title: $").title, "$");
}

// A source text and a part of the error message it must raise.
struct BadInput {
  const char* source;
  const char* message;
};

TEST(SourceFormat, BadInputNamesFileAndLine) {
  const BadInput cases[] = {
      {"title: x\nfoo: 1", "demo.vsc:2: unknown section 'foo'"},
      {"title: x\n\nSet Variable", "demo.vsc:3: unknown directive 'Set Variable'"},
      {"command: X\nidd: 1", "demo.vsc:2: unknown section 'idd'"},
      {"| stray", "demo.vsc:1: a value line belongs below a list section or a command"},
      {"title: a\ntitle: b", "demo.vsc:2: section 'title' is given twice (first at line 1)"},
      {"build-constants: x", "demo.vsc:1: section 'build-constants' is a list"},
      {"id: {0}", "demo.vsc:1: 'id' belongs inside a command block"},
      {"disabled", "demo.vsc:1: 'disabled' belongs inside a command block"},
      {"command: X\ndisabled\ndisable-flag: C",
       "demo.vsc:3: the disable flag is given twice for this command (first at line 2)"},
      {"command: X\n\"abc", "demo.vsc:2: quoted value has no closing '\"'"},
      {"command: X\n\"a\\qb\"", "demo.vsc:2: unknown escape '\\q'"},
      {"command: X\n\"a\\x4\"", "demo.vsc:2: '\\x' needs two hex digits"},
      {"command: X\n\"a\" b", "demo.vsc:2: text after the closing '\"'"},
      {"build-constants:\n| A\n| $", "demo.vsc:3: a line holding just \"$\" would end the list 'build-constants'"},
      {"command: $", "demo.vsc:1: a line holding just \"$\" would end the list 'commands'"},
      {"command: X\nplugin-folder: $", "demo.vsc:2: a line holding just \"$\" would end the list 'plugin-folders'"},
      {"command: X\n| a\n$\n",
       "demo.vsc:3: a line holding just \"$\" ends nothing here; write a lone dollar sign as the value line '| $'"},
      {"command: X\n| ok\n| $dollar$", "demo.vsc:3: the parameter \"$dollar$\" would read back as \"$\""},
      {"command: X\n| $WILD_DOLLAR$", "demo.vsc:2: the parameter \"$WILD_DOLLAR$\" would read back"},
      {"command: X\n\"a\\x0Db\"", "demo.vsc:2: a value holds a line break; write it as $NEWLINE$"},
      {"title: \"a\\x0Ab\"", "demo.vsc:1: a value holds a line break"},
      {"command:\n| x", "demo.vsc:1: a command needs a name"},
      {"command: Y\ncommands:\n| X", "demo.vsc:2: section 'commands' cannot be combined with command blocks"},
      {"command: A\nid: {11111111-1111-1111-1111-111111111111}\ncommand: B\nid: {11111111-1111-1111-1111-111111111111}",
       "demo.vsc:4: command id {11111111-1111-1111-1111-111111111111} is already used by the command at line 1"},
      {"command: A\nid: {11111111-1111-1111-1111-111111111111}\ncommand: B\n| {11111111-1111-1111-1111-111111111111}",
       "demo.vsc:4: the parameter equals the id of the command at line 1"},
  };
  // Matched with HasSubstr, so a message may carry more text than listed, as in the $WILD_DOLLAR$
  // and line-break cases.
  for (const auto& c : cases) EXPECT_THAT(ErrorOf(c.source), HasSubstr(c.message)) << c.source;
}

// The GUID product-code raises nothing, and each non-GUID id is kept as written after its warning.
TEST(SourceFormat, WarnsAboutIdentifiersThatAreNotGuids) {
  const auto out = CompileSourceText(
      "product-code: {12345678-1234-1234-1234-123456789ABC}\n"
      "revision-code: 42\n"
      "command: A\n"
      "id: my-id\n",
      "demo.vsc");
  ASSERT_EQ(out.warnings.size(), 2u);
  EXPECT_THAT(out.warnings[0].ToString(), HasSubstr("demo.vsc:2: warning: revision-code is not a GUID"));
  EXPECT_THAT(out.warnings[1].ToString(), HasSubstr("demo.vsc:4: warning: the id is not a GUID"));
  EXPECT_EQ(out.script.commandIds.front(), "my-id");
}

// Raw sections are taken without cross-checks: two names with one id, an orphan parameter line and
// no disable flags all pass unchanged.
TEST(SourceFormat, SectionsWithoutCommandBlocksAreTakenAsGiven) {
  const auto s = Compile(
      "commands:\n| A\n| B\n"
      "command-ids:\n| {1}\n"
      "parameters:\n| {1}\n| $\n| orphan\n"
      "source-map:\n| elsewhere.vsc*3\n");
  EXPECT_EQ(s.commandNames, (script::Lines{"A", "B"}));
  EXPECT_EQ(s.commandIds, (script::Lines{"{1}"}));
  EXPECT_EQ(s.parameters.Lines(), (script::Lines{"{1}", "$", "orphan"}));
  EXPECT_TRUE(s.disableFlags.empty());
  EXPECT_EQ(s.sourceMap, (script::Lines{"elsewhere.vsc*3"}));
}

}  // namespace
}  // namespace vantrel::authoring
