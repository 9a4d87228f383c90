/*
 * Checks that a compiled setup script survives every trip between its forms: source text, a built
 * setup.exe, printed source, and source compiled again. The checks run on a hand-written script
 * that fills every section and on randomly generated scripts. kSections drives the work: each
 * entry points at a single-string member or at a list member of CompiledScript, so the tests can
 * fill and inspect all sections without naming them. Comparisons use SameContent and the bytes
 * WriteCompiledScript produces, and a printed source must print again to the same text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "test_files.h"
#include "vantrel/authoring/setup_builder.h"
#include "vantrel/authoring/setup_reader.h"
#include "vantrel/authoring/source_compiler.h"
#include "vantrel/authoring/source_printer.h"

namespace vantrel::authoring {
namespace {

using script::CompiledScript;
using script::kSections;
using ::testing::HasSubstr;
using ::testing::Not;

// Every one of the 27 sections holds something, with the awkward values the format allows.
constexpr std::string_view kEverySection = R"(# Every section of the compiled script.
product-code: {8C6E0F4B-2D7A-4E55-9A43-6B7C1D2E3F40}
title: "  Title with \"quotes\" and blanks  "
company: Orbelle
contact: Support desk
help-link: https://example.com/help
update-info-url: https://example.com/update
comments: # not a comment | not a value
version: 2.1.0.7
build-kind: 2
revision-code: {0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}
language-dialog: TRUE
default-language: Deutsch
file-name-code-page: 1252
native-progress-total: 123456789012

plugin-names:
| My Plugin Action

media-keys:
| Block1
| 3?7>5;

component-sizes:
| ZEPH-PREDEF-COMPONENT
| 0
| Docs\Manual
| 9223372036854775807

media-placement:
| Block1
| bin\app.exe
| bin\

command-headers:
| 0A1B2C3D
| 4

build-constants:
| #SINGLEINSTANCE#
| TRUE
| #EMPTY#
|

native-file-table:
| 0A1B2C3D
| app.exe
| NEWHEADER

command: Set Variable
| NAME
| $
| line one$NEWLINE$line two
"trailing blank "
"\x01control"
| é 8-bit text

command: If
| NAME
| 4
| x
|

  command: Comment
  disabled
  | "quoted" remark | with bars # and hashes

  command: My Plugin Action
  id: {6B29FC40-CA47-1067-B31D-00DD010662DA}
  plugin-folder: MyPlugin\
  source: original.vsc*41
  | arguments
  | MyPlugin\plugin.dll

command: End
disable-flag: c

command: End
)";

// Returns the lines of list section i: an entry holding a pointer to a Lines member is read
// through it, and any other entry falls to parameters.Lines(), so callers pass only list sections
// here.
const script::Lines& ListOf(const CompiledScript& s, std::size_t i) {
  if (auto list = std::get_if<script::Lines CompiledScript::*>(&kSections[i].member)) return s.**list;
  return s.parameters.Lines();
}

// First proves the sample fills every section, so the later SameContent checks cannot pass just
// because a section is empty on both sides.
TEST(RoundTrip, EverySectionSurvivesSourceSetupSource) {
  const CompiledScript original = CompileSourceText(kEverySection, "every.vsc").script;
  for (std::size_t i = 0; i < kSections.size(); ++i) {
    // A list section counts as used when it has a line, a single section when its string is
    // non-empty; for a single section the entry must hold a string pointer or std::get throws.
    const bool used = kSections[i].IsList()
                          ? !ListOf(original, i).empty()
                          : !(original.*std::get<std::string CompiledScript::*>(kSections[i].member)).empty();
    EXPECT_TRUE(used) << "section " << kSections[i].name << " is not exercised";
  }

  // A minimal project for the builder: the source, an empty payload folder, a stub that passes as
  // a PE image and an archive library.
  testing::ScratchFolder temp{"authoring"};
  testing::WriteFile(temp.Path() / "project" / "every.vsc", kEverySection);
  std::filesystem::create_directories(temp.Path() / "project" / "payload");
  testing::WriteFile(temp.Path() / "stub.exe", testing::FakePeImage());
  testing::WriteFile(temp.Path() / "oru.lib", "library");
  // Positional fields in order: project folder, output folder, stub, archive library.
  BuildOptions options{temp.Path() / "project", temp.Path() / "out", temp.Path() / "stub.exe", temp.Path() / "oru.lib"};
  // The script shows the format, not a run: its last End is active (only "C" disables) and closes
  // no block, which the compilation pass would refuse.
  options.checkScript = false;
  BuildSetup(options);
  // The script read back from the built setup.exe must match the compiled source before any
  // printing, so a failure here points at building or reading rather than at the printer.
  const CompiledScript fromSetup = ReadSetupScript(temp.Path() / "out" / "setup.exe");
  ASSERT_TRUE(SameContent(fromSetup, original));

  const std::string printed = PrintSource(fromSetup);
  EXPECT_THAT(printed, Not(HasSubstr("command-ids:")));  // builder-made scripts print as blocks
  const CompiledScript reread = CompileSourceText(printed, "printed.vsc").script;
  // Printing the read-back script and compiling that text must give the same content again.
  EXPECT_TRUE(SameContent(reread, original)) << printed;
  // Also compares the compiled-format bytes of both scripts, beyond SameContent.
  EXPECT_EQ(script::WriteCompiledScript(reread), script::WriteCompiledScript(original));
  // Printing is a fixed point: the reread script prints to exactly the same text.
  EXPECT_EQ(PrintSource(reread), printed);
}

TEST(RoundTrip, PrintedBlocksLeaveOutWhatARebuildDerives) {
  const CompiledScript s = CompileSourceText("title: T\ncommand: Comment\n| x\ncommand: End\n", "t.vsc").script;
  const std::string printed = PrintSource(s);
  EXPECT_EQ(printed,
            "# Setup script printed by vantrel-build --dump.\n"
            "title: T\n"
            "\n"
            "command: Comment\n"
            "source: t.vsc*1\n"
            "| x\n"
            "\n"
            "command: End\n"
            "source: t.vsc*3\n");
}

// This layout cannot be expressed as command blocks, so the printer must fall back to raw
// sections, command-ids among them, and the printed text must still compile to the same content.
TEST(RoundTrip, ScriptsThatAreNotBlocksPrintAsSections) {
  // Out-of-order records, a record for an unknown id and a short flag list.
  CompiledScript s =
      script::ReadCompiledScript("A\r\nB\r\n$\r\n{1}\r\n{2}\r\n$\r\n{2}\r\nb1\r\n{1}\r\na1\r\n{9}\r\n$\r\nC\r\n$\r\n");
  const std::string printed = PrintSource(s);
  EXPECT_THAT(printed, HasSubstr("\ncommand-ids:\n| {1}\n| {2}\n"));
  EXPECT_TRUE(SameContent(CompileSourceText(printed, "p.vsc").script, s)) << printed;
}

// Random scripts from a small alphabet of troublesome characters: every script the compiled
// format can hold prints to a source that builds it again.
TEST(RoundTrip, RandomScriptsPrintLosslessly) {
  // A fixed seed makes any failing round reproducible; SCOPED_TRACE adds it to every failure
  // message.
  const unsigned seed = 20260114;
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  // Pieces that clash with the source syntax: dollars, blanks and tabs, quotes, bars, hashes,
  // colons, backslashes, a control byte, an 8-bit byte, escaped dollars, an id-like text, a flag
  // letter and a line that reads as a directive.
  const std::string_view pieces[] = {"$", " ",    "\t",   "\"",       "|",   "#", ":",   "\\",        "a",
                                     "Z", "\x01", "\xE9", "$DOLLAR$", "{1}", "C", "x y", "NEWHEADER", "command: X"};
  // Joins zero to four random pieces, so empty lines are frequent.
  auto randomLine = [&] {
    std::string line;
    const int n = std::uniform_int_distribution<int>(0, 4)(rng);
    for (int i = 0; i < n; ++i)
      line += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(rng)];
    return line;
  };
  int printedAsBlocks = 0;
  for (int round = 0; round < 300; ++round) {
    CompiledScript s;
    // The parameters entry matches neither pointer type, so both branches skip it and it is filled
    // below.
    for (const auto& section : kSections) {
      if (auto single = std::get_if<std::string CompiledScript::*>(&section.member)) {
        s.**single = randomLine();
      } else if (auto list = std::get_if<script::Lines CompiledScript::*>(&section.member)) {
        for (int i = std::uniform_int_distribution<int>(0, 3)(rng); i > 0; --i) (s.**list).push_back(randomLine());
      }
    }
    // Half the time, a script laid out the way the builder lays it out.
    if (round % 2 == 0) {
      // Builder layout: one id per command name, each parameter record opening with its id and
      // then one to three values, and the per-command lists resized to the command count. For
      // example, round 4, command 1 gets the id {4-1}.
      const std::size_t n = s.commandNames.size();
      s.commandIds.clear();
      script::Lines params;
      for (std::size_t i = 0; i < n; ++i) {
        s.commandIds.push_back("{" + std::to_string(round) + "-" + std::to_string(i) + "}");
        params.push_back(s.commandIds.back());
        for (int k = std::uniform_int_distribution<int>(1, 3)(rng); k > 0; --k) params.push_back(randomLine());
      }
      s.parameters = script::ParameterList(params);
      s.disableFlags.resize(n);
      s.pluginFolders.resize(n);
      s.sourceMap.resize(n);
    } else {
      script::Lines params;
      // Otherwise zero to four random parameter lines with no id structure.
      for (int i = std::uniform_int_distribution<int>(0, 4)(rng); i > 0; --i) params.push_back(randomLine());
      s.parameters = script::ParameterList(params);
    }
    std::string payload;
    try {
      // WriteCompiledScript throws ScriptFormatError for content the format cannot hold, and such
      // rounds are skipped.
      payload = script::WriteCompiledScript(s);
    } catch (const script::ScriptFormatError&) {
      continue;  // not a script the format can hold
    }
    // Comparison is made against what the payload reads back as, not against s.
    const CompiledScript read = script::ReadCompiledScript(payload);
    const std::string printed = PrintSource(read);
    // Counts a round as printed in blocks when any line after the first starts with "command:".
    if (printed.find("\ncommand:") != std::string::npos) ++printedAsBlocks;
    CompiledScript back;
    ASSERT_NO_THROW(back = CompileSourceText(printed, "r.vsc").script) << printed;
    ASSERT_TRUE(SameContent(back, read)) << "round " << round << "\n" << printed;
  }
  // More than 20 of the 300 rounds must print as blocks, so the block printer is exercised as well
  // as the section fallback.
  EXPECT_GT(printedAsBlocks, 20);
}

}  // namespace
}  // namespace vantrel::authoring
