/*
 * Tests ParseCommandLine against a table of raw command lines and the fields each should produce,
 * then the lower-level SplitCommandLine and CommandTail on their own. The parser drops the program
 * part, keeps the rest verbatim as the tail, and reads switches that start with / or -. Only /g
 * and /m accept no dash. Switch values are lower-cased and the first occurrence wins. NAME=VALUE
 * arguments become overrides with an upper-cased name, kept in order with duplicates.
 */
#include <gtest/gtest.h>

#include "vantrel/launcher/command_line.h"

namespace vantrel::launcher {
namespace {

using Overrides = std::vector<script::CommandLineOverride>;

struct Case {
  const char* name;
  const char* raw;
  // Expected values; nullptr/empty means "absent".
  const char* tail;
  bool silent;
  bool update;
  const char* logFile;
  const char* groupPolicy;
  const char* wrapper;
  const char* dataFolder;
  // Listed in the order of the command line. A repeated name gives a second entry and does not
  // replace the first.
  Overrides overrides;
};

// Traced example: in "setup.exe  /S  X=1" one blank after the unquoted program is dropped, leaving
// " /S  X=1". The parser then sets silent from /S and adds the override X=1. In "switches match
// the whole argument", /silent, /sx and /s=1 are not /s, and the bare "s" and "qn" lack a prefix
// and an equals sign.
const Case kCases[] = {
    {"program alone", "setup.exe", "", false, false, "", "", "", "", {}},
    {"quoted program with blanks then /s", "\"C:\\Program Files\\My App\\setup.exe\" /s", "/s", true, false, "", "", "",
     "", {}},
    {"quoted program alone", "\"C:\\Program Files\\setup.exe\"", "", false, false, "", "", "", "", {}},
    {"unquoted program keeps the rest verbatim", "setup.exe  /S  X=1", " /S  X=1", true, false, "", "", "", "", {{"X", "1"}}},
    {"log value is lower-cased", "setup.exe /L=C:\\Logs\\Setup.LOG", "/L=C:\\Logs\\Setup.LOG", false, false,
     "c:\\logs\\setup.log", "", "", "", {}},
    {"first of two log switches wins", "setup.exe -l=first.log /l=second.log", "-l=first.log /l=second.log", false,
     false, "first.log", "", "", "", {}},
    {"quoted log path with blanks", "setup.exe \"/l=C:\\My Logs\\a.log\"", "\"/l=C:\\My Logs\\a.log\"", false, false,
     "c:\\my logs\\a.log", "", "", "", {}},
    {"group policy and wrapper have no dash form", "setup.exe -g=x -m=y /G=\\\\Srv\\GPO /m=C:\\W.EXE",
     "-g=x -m=y /G=\\\\Srv\\GPO /m=C:\\W.EXE", false, false, "", "\\\\srv\\gpo", "c:\\w.exe", "", {}},
    {"data folder in both forms, first wins", "setup.exe -P=D:\\Data /p=E:\\Other", "-P=D:\\Data /p=E:\\Other", false,
     false, "", "", "", "d:\\data", {}},
    {"qn is silent in any case", "setup.exe -QN", "-QN", true, false, "", "", "", "", {}},
    {"update only hides the start windows", "setup.exe /Update", "/Update", false, true, "", "", "", "", {}},
    {"updatesetup with dash", "setup.exe -updatesetup", "-updatesetup", false, true, "", "", "", "", {}},
    {"switches match the whole argument", "setup.exe /silent /sx /s=1 s /updates qn", "/silent /sx /s=1 s /updates qn",
     false, false, "", "", "", "", {}},
    {"override name upper-cased, value kept", "setup.exe TARGETDIR=D:\\App targetDir=d:\\Two",
     "TARGETDIR=D:\\App targetDir=d:\\Two", false, false, "", "", "", "",
     {{"TARGETDIR", "D:\\App"}, {"TARGETDIR", "d:\\Two"}}},
    {"override splits at the first equals sign", "setup.exe a=b=c", "a=b=c", false, false, "", "", "", "", {{"A", "b=c"}}},
    {"switch-like arguments are not overrides", "setup.exe /x=y -x=y", "/x=y -x=y", false, false, "", "", "", "", {}},
    {"empty value and quoted value with blanks", "setup.exe EMPTY= \"DIR=C:\\Program Files\\App\" NAME=\"A B\"",
     "EMPTY= \"DIR=C:\\Program Files\\App\" NAME=\"A B\"", false, false, "", "", "", "",
     {{"EMPTY", ""}, {"DIR", "C:\\Program Files\\App"}, {"NAME", "A B"}}},
    {"a value containing a switch text stays an override", "setup.exe URL=http://host/l=en",
     "URL=http://host/l=en", false, false, "", "", "", "", {{"URL", "http://host/l=en"}}},
    {"the program part is never an argument", "\"C:\\x\\A=B\\-l=z\\setup.exe\" /qn", "/qn", true, false, "", "", "", "",
     {}},
};

class CommandLineTable : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTable, Parses) {
  const Case& c = GetParam();
  const CommandLine line = ParseCommandLine(c.raw);
  EXPECT_EQ(line.tail, c.tail);
  EXPECT_EQ(line.silent, c.silent);
  EXPECT_EQ(line.update, c.update);
  // The start windows are expected to show only when the line is neither silent nor an update.
  EXPECT_EQ(line.ShowsStartupWindows(), !c.silent && !c.update);
  EXPECT_EQ(line.logFile, c.logFile);
  EXPECT_EQ(line.groupPolicyPath, c.groupPolicy);
  EXPECT_EQ(line.wrapperPath, c.wrapper);
  EXPECT_EQ(line.alternativeDataFolder, c.dataFolder);
  EXPECT_EQ(line.overrides, c.overrides);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           // gtest allows only letters, digits and underscores in a test name. So
                           // every other character becomes '_', and "then /s" turns into
                           // "then__s".
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(CommandLineSplit, FollowsTheWindowsQuotingRules) {
  using V = std::vector<std::string>;
  // An empty line still yields one argument, an empty program name.
  EXPECT_EQ(SplitCommandLine(""), V{""});
  // A closing quote ends the argument even without a following blank.
  EXPECT_EQ(SplitCommandLine("\"C:\\a b\\setup.exe\"/s"), (V{"C:\\a b\\setup.exe", "/s"}));
  EXPECT_EQ(SplitCommandLine("p  a\tb   "), (V{"p", "a", "b"}));
  EXPECT_EQ(SplitCommandLine("p \"a b\"c d"), (V{"p", "a bc", "d"}));
  // Backslashes not followed by a quote stay literal. Before a quote, each pair becomes one
  // backslash and the quote closes the argument.
  EXPECT_EQ(SplitCommandLine("p a\\\\b \"c\\\\\" d"), (V{"p", "a\\\\b", "c\\", "d"}));
  EXPECT_EQ(SplitCommandLine("p \\\"x\\\" \"y\\\"z\""), (V{"p", "\"x\"", "y\"z"}));
  // Inside quotes, a doubled quote gives one literal quote and keeps the quoting open.
  EXPECT_EQ(SplitCommandLine("p \"a \"\"b\"\" c\""), (V{"p", "a \"b\" c"}));
  EXPECT_EQ(SplitCommandLine("p \"\""), (V{"p", ""}));
  // An unterminated quote runs to the end of the line.
  EXPECT_EQ(SplitCommandLine("p \"unterminated quote"), (V{"p", "unterminated quote"}));
}

TEST(CommandLineTail, CutsTheProgramPart) {
  EXPECT_EQ(CommandTail("\"C:\\a b\\setup.exe\" /s X=1"), "/s X=1");
  EXPECT_EQ(CommandTail("\"C:\\a b\\setup.exe\"/s"), "s");  // the character after the quote is taken as the blank
  EXPECT_EQ(CommandTail("\"C:\\a b\\setup.exe"), "");
  EXPECT_EQ(CommandTail("setup.exe"), "");
  // The single blank after the program is consumed, so nothing remains.
  EXPECT_EQ(CommandTail("setup.exe "), "");
  EXPECT_EQ(CommandTail(""), "");
}

}  // namespace
}  // namespace vantrel::launcher
