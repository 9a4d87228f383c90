#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "vantrel/script/compiled_script.h"

namespace vantrel::script {
namespace {

// Builds a payload from sections given as text: each element is one section, lists already
// closed with their "$" line. Sections left out stay absent (a truncated payload).
std::string Payload(std::initializer_list<std::string_view> sections) {
  std::string out;
  for (auto s : sections) out += s;
  return out;
}

constexpr std::string_view kIdA = "{11111111-1111-1111-1111-111111111111}";
constexpr std::string_view kIdB = "{22222222-2222-2222-2222-222222222222}";

std::string TwoCommandPayload(std::string_view parameterLines) {
  return Payload({"Set Variable\r\nIf\r\n$\r\n", std::string(kIdA) + "\r\n" + std::string(kIdB) + "\r\n$\r\n",
                  std::string(parameterLines) + "$\r\n", "\r\nC\r\n$\r\n", "{PRODUCT}\r\n", "My Title\r\n"});
}

TEST(CompiledScriptReader, ReadsParallelListsAndParameters) {
  auto s = ReadCompiledScript(TwoCommandPayload(
      "{11111111-1111-1111-1111-111111111111}\r\nNAME\r\nvalue\r\n{22222222-2222-2222-2222-222222222222}\r\ncond\r\n"));
  ASSERT_EQ(s.CommandCount(), 2u);
  EXPECT_EQ(s.CommandName(1), "If");
  EXPECT_EQ(s.CommandId(0), kIdA);
  EXPECT_FALSE(s.IsDisabled(0));
  EXPECT_TRUE(s.IsDisabled(1));
  EXPECT_EQ(s.productCode, "{PRODUCT}");
  EXPECT_EQ(s.title, "My Title");
  EXPECT_EQ(s.Parameter(0, 1), "NAME");
  EXPECT_EQ(s.Parameter(0, 2), "value");
  EXPECT_EQ(s.Parameter(1, 1), "cond");
}

TEST(CompiledScriptReader, ParameterLookupEdges) {
  // Lower-case identifier line, a duplicate record, a record running to the end of the section.
  auto s = ReadCompiledScript(TwoCommandPayload(
      "{11111111-1111-1111-1111-111111111111}\r\nfirst\r\n"
      "{11111111-1111-1111-1111-111111111111}\r\nsecond\r\n"
      "{22222222-2222-2222-2222-222222222222}\r\nlast\r\n"));
  EXPECT_EQ(s.Parameter(0, 1), "first");  // first record wins
  EXPECT_EQ(s.Parameter(0, 2), "");       // would be the duplicate's identifier line
  EXPECT_EQ(s.Parameter(0, 3), "");       // would be the duplicate's parameter
  EXPECT_EQ(s.Parameter(1, 1), "last");
  EXPECT_EQ(s.Parameter(1, 2), "");       // past the section
  EXPECT_EQ(s.Parameter(1, 0), "");
  EXPECT_EQ(s.Parameter(7, 1), "");       // no such command
  EXPECT_EQ(s.parameters.Get("{11111111-1111-1111-1111-111111111111}", 1), "first");
}

TEST(CompiledScriptReader, IdentifierWithoutRecordReadsEmpty) {
  auto s = ReadCompiledScript(TwoCommandPayload("{22222222-2222-2222-2222-222222222222}\r\nx\r\n"));
  EXPECT_EQ(s.Parameter(0, 1), "");
  EXPECT_EQ(s.Parameter(1, 1), "x");
}

TEST(CompiledScriptReader, IdentifierLookupIgnoresCase) {
  auto s = ReadCompiledScript(TwoCommandPayload("{abcdef00-0000-0000-0000-000000000000}\r\nv\r\n"));
  EXPECT_EQ(s.parameters.Get("{ABCDEF00-0000-0000-0000-000000000000}", 1), "v");
}

TEST(CompiledScriptReader, DollarEscapes) {
  struct Case {
    const char* line;
    const char* read;
  } cases[] = {
      {"$DOLLAR$", "$"},      {"$dollar$", "$"},          {"$WILD_DOLLAR$", "$"},
      {"$Wild_Dollar$", "$"}, {"x$DOLLAR$", "x$DOLLAR$"}, {"$DOLLAR$ ", "$DOLLAR$ "},
  };
  for (const auto& c : cases) {
    auto s = ReadCompiledScript(TwoCommandPayload(std::string(kIdA) + "\r\n" + c.line + "\r\n"));
    EXPECT_EQ(s.Parameter(0, 1), c.read) << c.line;
  }
}

TEST(CompiledScriptReader, EmptyLinesAreValuesAndBareLfEndsLines) {
  auto s = ReadCompiledScript("A\n\nB\n$\n");
  EXPECT_EQ(s.commandNames, (Lines{"A", "", "B"}));
}

// Every section filled with its own value v ("v1", "v2", ... in section order), so that a section
// lost to a cut shows: single-line sections hold v, list sections lines(v), the parameter list
// parameters(v).
CompiledScript EverySectionFilled(const std::function<Lines(const std::string&)>& lines,
                                  const std::function<Lines(const std::string&)>& parameters) {
  CompiledScript s;
  int n = 0;
  for (const auto& section : kSections) {
    const std::string v = "v" + std::to_string(++n);
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, std::string CompiledScript::*>) {
            s.*member = v;
          } else if constexpr (std::is_same_v<M, Lines CompiledScript::*>) {
            s.*member = lines(v);
          } else {
            s.*member = ParameterList(parameters(v));
          }
        },
        section.member);
  }
  return s;
}

// A section's content as lines, whatever its kind.
Lines SectionLines(const CompiledScript& s, const SectionInfo& section) {
  return std::visit(
      [&](auto member) -> Lines {
        using M = decltype(member);
        if constexpr (std::is_same_v<M, std::string CompiledScript::*>) {
          return (s.*member).empty() ? Lines{} : Lines{s.*member};
        } else if constexpr (std::is_same_v<M, Lines CompiledScript::*>) {
          return s.*member;
        } else {
          return (s.*member).Lines();
        }
      },
      section.member);
}

TEST(CompiledScriptReader, TruncatedPayloadKeepsEarlierSectionsAndLeavesLaterOnesEmpty) {
  const CompiledScript full =
      EverySectionFilled([](const std::string& v) { return Lines{v, v + "b"}; },
                         [](const std::string& v) { return Lines{"{ID}", v, v + "b"}; });
  const std::string text = WriteCompiledScript(full);
  // Where each section ends in the text: one line for a single-line section, up to and including
  // its "$" line for a list.
  std::vector<std::size_t> ends;
  std::size_t at = 0;
  for (const auto& section : kSections) {
    for (;;) {
      const std::size_t eol = text.find("\r\n", at);
      ASSERT_NE(eol, std::string::npos);
      const std::string_view line = std::string_view(text).substr(at, eol - at);
      at = eol + 2;
      if (!section.IsList() || line == "$") break;
    }
    ends.push_back(at);
  }
  ASSERT_EQ(ends.back(), text.size());

  for (std::size_t whole = 0; whole <= kSections.size(); ++whole) {
    // Cut right after the last whole section, and again half-way into the next one's first line.
    const std::size_t cleanCut = whole == 0 ? 0 : ends[whole - 1];
    for (const std::size_t cut : {cleanCut, std::min(cleanCut + 1, text.size())}) {
      const CompiledScript s = ReadCompiledScript(std::string_view(text).substr(0, cut));
      for (std::size_t k = 0; k < kSections.size(); ++k) {
        const Lines got = SectionLines(s, kSections[k]);
        if (k < whole) {
          EXPECT_EQ(got, SectionLines(full, kSections[k])) << "section " << k + 1 << ", cut at " << cut;
        } else if (k > whole) {
          EXPECT_TRUE(got.empty()) << "section " << k + 1 << ", cut at " << cut;
        }
      }
      (void)s.Parameter(0, 1);
      (void)s.Parameter(1, 3);
    }
  }
}

TEST(CompiledScriptReader, MissingTerminatorShiftsLaterSections) {
  // The command list never closes: everything is read into it.
  auto s = ReadCompiledScript("A\r\nB\r\n{X}\r\n");
  EXPECT_EQ(s.commandNames.size(), 3u);
  EXPECT_TRUE(s.commandIds.empty());
}

TEST(CompiledScriptWriter, RoundTripsEverySection) {
  const CompiledScript s =
      EverySectionFilled([](const std::string& v) { return Lines{v, "", v + "b"}; },
                         [](const std::string&) { return Lines{"{ID}", "$", "", "x$DOLLAR$"}; });
  const std::string text = WriteCompiledScript(s);
  const CompiledScript back = ReadCompiledScript(text);
  EXPECT_EQ(WriteCompiledScript(back), text);
  EXPECT_EQ(back.parameters.Lines(), (Lines{"{ID}", "$", "", "x$DOLLAR$"}));
  EXPECT_EQ(back.nativeFileTable, (Lines{"v27", "", "v27b"}));
  EXPECT_EQ(back.nativeProgressTotal, "v26");
}

TEST(CompiledScriptWriter, RefusesWhatTheFormatCannotHold) {
  CompiledScript lineBreak;
  lineBreak.title = "a\r\nb";
  EXPECT_THROW(WriteCompiledScript(lineBreak), ScriptFormatError);
  CompiledScript dollarInList;
  dollarInList.commandNames = {"$"};
  EXPECT_THROW(WriteCompiledScript(dollarInList), ScriptFormatError);
  CompiledScript escapeSpelled;
  escapeSpelled.parameters = ParameterList({"{ID}", "$dollar$"});
  EXPECT_THROW(WriteCompiledScript(escapeSpelled), ScriptFormatError);
}

TEST(MediaKey, DescrambleRecoversKeyAndIsInverseOfScramble) {
  // "Ab": 0x41 -> "14", 0x62 -> "26"; then each character XOR its position.
  std::string scrambled = "1426";
  for (std::size_t i = 0; i < scrambled.size(); ++i) scrambled[i] = char(scrambled[i] ^ char(i));
  EXPECT_EQ(DescrambleMediaKey(scrambled), "Ab");
  EXPECT_EQ(ScrambleMediaKey("Ab"), scrambled);
  const std::string key = "p4ssw0rd with spaces & symbols!";
  EXPECT_EQ(DescrambleMediaKey(ScrambleMediaKey(key)), key);
}

}  // namespace
}  // namespace vantrel::script
