// The builder's checks of the script it writes: the engine's compilation pass, placed through the
// source map, and command names the engine does not know.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_files.h"
#include "vantrel/authoring/script_check.h"
#include "vantrel/authoring/setup_builder.h"
#include "vantrel/authoring/setup_reader.h"
#include "vantrel/authoring/source_compiler.h"
#include "vantrel/authoring/source_printer.h"

namespace vantrel::authoring {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::WriteFile;
#ifndef _WIN32
using testing::RunTool;
#endif

// Line numbers in the expectations below count from 1 in these texts.
constexpr std::string_view kGood =
    "title: Check Test\n"
    "command: Set Variable\n"  // 2
    "| X\n"
    "| 1\n"
    "command: If\n"  // 5
    "| X\n"
    "| 4\n"
    "| 1\n"
    "  command: Set Variable\n"
    "  | Y\n"
    "  | 2\n"
    "command: End\n";

constexpr std::string_view kMisspelt =
    "title: Check Test\n"
    "command: Set Variable\n"
    "| X\n"
    "| 1\n"
    "command: Iff\n"  // 5
    "| X\n"
    "| 4\n"
    "| 1\n";

constexpr std::string_view kUnclosedIf =
    "title: Check Test\n"
    "command: Set Variable\n"
    "| X\n"
    "| 1\n"
    "command: If\n"  // 5
    "| X\n"
    "| 4\n"
    "| 1\n"
    "  command: Set Variable\n"
    "  | Y\n"
    "  | 2\n";

// Fixture over BuilderTest, which supplies Project(), Output() and Options(). At(n) spells the
// prefix put before messages about line n of the source; At(5), for example, gives
// "<project>/product.vsc:5: ".
class ScriptCheckTest : public testing::BuilderTest {
 public:
  fs::path Source() const { return Project() / "product.vsc"; }
  std::string At(int line) const { return Source().string() + ":" + std::to_string(line) + ": "; }

  // Builds source; the warnings as the author sees them.
  std::vector<std::string> Build(std::string_view source, BuildOptions options) {
    WriteFile(Source(), source);
    std::vector<std::string> streamed;
    // Warnings are gathered through the callback as they arise.
    options.onWarning = [&](const SourceWarning& w) { streamed.push_back(w.ToString()); };
    const BuildResult result = BuildSetup(options);
    // The returned list must have as many warnings as were streamed.
    EXPECT_EQ(result.warnings.size(), streamed.size());
    EXPECT_TRUE(fs::exists(Output() / "setup.exe"));
    return streamed;
  }

  // The build fails with the message, and writes no setup folder.
  void ExpectRejected(std::string_view source, const BuildOptions& options, const std::string& message) {
    WriteFile(Source(), source);
    try {
      BuildSetup(options);
      ADD_FAILURE() << "built; expected: " << message;
    } catch (const SourceError& e) {
      // Exact match, so the file and line prefix is checked as well as the text.
      EXPECT_EQ(std::string(e.what()), message);
    }
    EXPECT_FALSE(fs::exists(Output()));
  }
};

TEST_F(ScriptCheckTest, GoodScriptBuildsWithoutAWord) {
  EXPECT_THAT(Build(kGood, Options()), ElementsAre());
}

TEST_F(ScriptCheckTest, UnknownCommandIsAWarningAndUnderStrictAnError) {
  EXPECT_THAT(Build(kMisspelt, Options()),
              ElementsAre(At(5) + "warning: unknown command 'Iff': the engine passes over it (did you mean 'If'?)"));

  // The previous build left a setup folder; removing it lets ExpectRejected check that the strict
  // build writes none.
  fs::remove_all(Output());
  auto strict = Options();
  strict.strict = true;
  // Under strict, the warning text becomes the error itself, without the "warning: " word.
  ExpectRejected(kMisspelt, strict, At(5) + "unknown command 'Iff': the engine passes over it (did you mean 'If'?)");
}

// Where the failing command has a source map entry, the message is placed at its line: orig.vsc*9
// is reported as orig.vsc:10, and orig.vsc*41 as orig.vsc:42. Without an entry, the message names
// the source file and gives a one-based "(command 1)". A failure of the whole script is placed at
// the file, and names the opening command of the block the pairing left open.
TEST_F(ScriptCheckTest, RejectedScriptFailsAtTheCommandTheSourceMapNames) {
  const struct {
    const char* name;
    std::string source;
    std::string message;
  } cases[] = {
      {"End without If", "title: T\n\ncommand: Comment\n| hi\ncommand: End\n",
       At(5) + "command 'End' is rejected by the compilation pass: IF conditional closed outside of IF conditional scope"},
      {"unclosed If: no single command, so no line", std::string(kUnclosedIf),
       Source().string() +
           ": the script is rejected by the compilation pass: Insufficient END statements ('If' at line 5 has no "
           "'End')"},
      {"inner If left open: the outer one is named, as the pairing sees it",
       "title: T\ncommand: Set Variable\n| X\n| 1\n"
       "command: If\n| X\n| 4\n| 1\ncommand: If\n| X\n| 4\n| 1\ncommand: End\n",
       Source().string() +
           ": the script is rejected by the compilation pass: Insufficient END statements ('If' at line 5 has no "
           "'End')"},
      {"End after a wizard loop's End", "title: T\ncommand: Wizard Loop\ncommand: End\ncommand: End\n",
       Source().string() +
           ": the script is rejected by the compilation pass: Too many END statements ('End' at line 4 closes no "
           "block)"},
      {"open block placed in an earlier source", "title: T\ncommand: Repeat\nsource: orig.vsc*9\n",
       Source().string() + ": the script is rejected by the compilation pass: Insufficient UNTIL statements ('Repeat' "
                           "at orig.vsc:10 has no 'Until')"},
      {"open block without a source map entry",
       "title: T\ncommands:\n| Repeat\ncommand-ids:\n| {6B29FC40-CA47-1067-B31D-00DD010662DA}\n",
       Source().string() + ": the script is rejected by the compilation pass: Insufficient UNTIL statements ('Repeat' "
                           "(command 1) has no 'Until')"},
      {"a message with a CR", "title: T\ncommand: Install Files\n| a\n| b\n|\n",
       At(2) + "command 'Install Files' is rejected by the compilation pass: A target folder must be specified for "
               "files that are being installed. The value $TARGETDIR$ represents the destination folder chosen by "
               "the user."},
      {"source map entry from an earlier source", "title: T\ncommand: GoTo Label\nsource: orig.vsc*41\n| nowhere\n",
       "orig.vsc:42: command 'GoTo Label' is rejected by the compilation pass: LABEL undefined: nowhere"},
      {"no source map entry", "title: T\ncommands:\n| Next\ncommand-ids:\n| {6B29FC40-CA47-1067-B31D-00DD010662DA}\n",
       Source().string() +
           ": command 'Next' (command 1) is rejected by the compilation pass: FOR EACH loop closed outside of FOR "
           "EACH loop scope"},
  };
  // No case writes an output folder, so the cases need no cleanup between them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRejected(c.source, Options(), c.message);
  }
}

TEST_F(ScriptCheckTest, WarningsOfAFailedBuildStillReachTheAuthor) {
  std::vector<std::string> streamed;
  auto options = Options();
  options.onWarning = [&](const SourceWarning& w) { streamed.push_back(w.ToString()); };
  // The misspelt If leaves its End without an opener.
  ExpectRejected(std::string(kMisspelt) + "command: End\n", options,
                 At(9) + "command 'End' is rejected by the compilation pass: IF conditional closed outside of IF "
                         "conditional scope");
  EXPECT_THAT(streamed, ElementsAre(HasSubstr(At(5) + "warning: unknown command 'Iff'")));
}

// With checking off, the script the pass would reject is written unchanged, and no warning is
// raised.
TEST_F(ScriptCheckTest, UncheckedBuildKeepsTheRejectedScriptAsWritten) {
  auto options = Options();
  options.checkScript = false;
  EXPECT_THAT(Build(kUnclosedIf, options), ElementsAre());
  EXPECT_TRUE(SameContent(ReadSetupScript(Output() / "setup.exe"), CompileSourceText(kUnclosedIf, "product.vsc").script));
}

// Calls UnknownCommandWarnings directly on compiled sources. Listing a name in plugin-names
// silences its warning, while a plugin-folder alone does not. Names compare case-sensitively but
// still earn a suggestion, a name with nothing close gets none, and disabled commands are checked
// too.
TEST(UnknownCommandWarnings, PlugInsAndNearMisses) {
  const struct {
    const char* name;
    std::string source;
    std::vector<std::string> warnings;
  } cases[] = {
      {"plug-in named in plugin-names", "plugin-names:\n| My Action\ncommand: My Action\n| args\n| my.dll\n", {}},
      {"plug-in folder without a plug-in name",
       "command: My Action\nplugin-folder: Mine\\\n| args\n| my.dll\n",
       {"s.vsc:1: warning: unknown command 'My Action': the engine passes over it; it has a plug-in folder, but only "
        "the commands named in 'plugin-names' run as plug-ins"}},
      {"names compare exactly", "command: set variable\n| A\n| 1\n",
       {"s.vsc:1: warning: unknown command 'set variable': the engine passes over it (did you mean 'Set Variable'?)"}},
      {"nothing close", "command: Frobnicate\n",
       {"s.vsc:1: warning: unknown command 'Frobnicate': the engine passes over it"}},
      {"disabled commands too", "command: Nxt\ndisabled\n",
       {"s.vsc:1: warning: unknown command 'Nxt': the engine passes over it (did you mean 'Next'?)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto script = CompileSourceText(c.source, "s.vsc").script;
    std::vector<std::string> warnings;
    // Compares the warnings' ToString texts.
    for (const auto& w : UnknownCommandWarnings(script, "s.vsc")) warnings.push_back(w.ToString());
    EXPECT_EQ(warnings, c.warnings);
  }
}

#ifndef _WIN32
// The tool's exit status and output. A warning plus a "built" line gives exit 0. --strict turns
// the warning into exit 1 with no folder. A rejected script also gives 1 with no folder.
// --no-check builds the unclosed If. An option given a value it does not take is a usage error,
// with status 2.
TEST_F(ScriptCheckTest, ToolOptions) {
  const std::string build =
      Project().string() + " -o " + Output().string() + " --stub " + Stub().string() + " --archive-library " +
      Library().string();
  const std::string warning = At(5) + "warning: unknown command 'Iff': the engine passes over it (did you mean 'If'?)\n";

  WriteFile(Source(), kMisspelt);
  EXPECT_EQ(RunTool(build), std::make_pair(0, warning + "built " + (Output() / "setup.exe").string() + "\n"));
  fs::remove_all(Output());
  EXPECT_EQ(RunTool(build + " --strict"),
            std::make_pair(1, At(5) + "unknown command 'Iff': the engine passes over it (did you mean 'If'?)\n"));
  EXPECT_FALSE(fs::exists(Output()));

  WriteFile(Source(), std::string(kMisspelt) + "command: End\n");
  // RunTool returns the exit status and the text the tool printed.
  const auto [rejected, rejectedText] = RunTool(build);
  EXPECT_EQ(rejected, 1);
  EXPECT_EQ(rejectedText, warning + At(9) +
                              "command 'End' is rejected by the compilation pass: IF conditional closed outside of "
                              "IF conditional scope\n");
  EXPECT_FALSE(fs::exists(Output()));

  WriteFile(Source(), kUnclosedIf);
  EXPECT_EQ(RunTool(build + " --no-check").first, 0);
  EXPECT_EQ(RunTool("--strict=1 x -o y").first, 2);
}
#endif

}  // namespace
}  // namespace vantrel::authoring
