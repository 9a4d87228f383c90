// Dialog definitions in the payload: text-form sources are built into binary definitions, binary
// ones and rules files pass through, and --dump gives back text that rebuilds the same bytes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_samples.h"
#include "test_files.h"
#include "vantrel/authoring/form_sources.h"
#include "vantrel/authoring/setup_builder.h"
#include "vantrel/authoring/setup_dump.h"
#include "vantrel/authoring/setup_reader.h"
#include "vantrel/authoring/source_printer.h"
#include "vantrel/dialogs/form_object.h"

namespace vantrel::authoring {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ReadFile;
using testing::ReadZip;
using testing::WriteFile;

// Script shared by every FormSourcesTest build: one Display Dialog command pointing at
// pages\welcome, with payload files added by each test.
constexpr std::string_view kSource =
    "title: Dialogs\n"
    "command: Display Dialog\n"
    "| pages\\welcome\n";

// Turns definition bytes into a string so they compare directly with the archive's file contents.
std::string Binary(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class FormSourcesTest : public testing::BuilderTest {
 public:
  void SetUp() override {
    BuilderTest::SetUp();
    // Written once per test; each test adds its payload files before calling BuildSetup.
    WriteFile(Project() / "product.vsc", kSource);
  }
};

TEST(FormSourceKindTest, TellsTextFromBinary) {
  struct Case {
    std::string bytes;
    DefinitionSource kind;
  };
  // A text source starts, after an optional byte order mark and leading blank space, with object,
  // inherited or inline in any case, followed by a space or tab. "objects" lacks that separator,
  // so it is neither text nor binary, and so are a lone letter and the empty input.
  const std::vector<Case> cases = {
      {"object A: TForm\nend\n", DefinitionSource::kText},
      {"\xEF\xBB\xBF\r\n  INHERITED A: TForm\nend\n", DefinitionSource::kText},
      {"inline\tA: TForm\nend\n", DefinitionSource::kText},
      {"\xFF\x0A\x00", DefinitionSource::kBinary},
      {"objects", DefinitionSource::kOther},
      {"w", DefinitionSource::kOther},
      {"", DefinitionSource::kOther},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyDefinitionSource(c.bytes), c.kind) << c.bytes;
}

// Editors on Windows save CR LF line breaks and often a byte order mark.
TEST(FormSourceKindTest, WindowsTextCompilesLikeUnixText) {
  const std::string plain = "object Page: TPoolTemplate\n  Caption = 'a' +\n    'b'\n  object L: TLabel\n  end\nend\n";
  std::string windows = "\xEF\xBB\xBF";
  // Turns every line break into CR LF and adds a byte order mark, so the two inputs differ only in
  // those bytes.
  for (char c : plain) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string compiled = CompileFormSource(plain, "page.dfm", "page.dfm");
  EXPECT_EQ(CompileFormSource(windows, "page.dfm", "page.dfm"), compiled);
  // The compiled bytes carry the file name upper-cased, PAGE from page.dfm.
  EXPECT_EQ(compiled.substr(0, 10), std::string("\xFF\x0A\x00PAGE\x00\x30\x10", 10));  // name, memory flags
}

// Every value type goes from the author's text to the shipped binary and, through --dump, back to
// text that builds the very same setup again.
TEST_F(FormSourcesTest, TextDefinitionsAreCompiledAndDumpBackLosslessly) {
  const dialogs::FormObject form = dialogs::test::EveryValueForm();
  const std::string text = dialogs::FormatFormText(form);
  // A binary definition the builder cannot read is copied into the payload unchanged, not
  // rejected.
  const std::string binary = "\xFF\x0A\x00OTHER\x00\x30\x10\x05\x00\x00\x00TPF0?";  // not readable: passes
  // A rules file beside the definition is carried through byte for byte.
  const std::string rules = "IF (Accept.Checked = True)  THEN  Next.Enabled := True;\r\n";
  WriteFile(Project() / "payload" / "pages" / "welcome.dfm", text);
  WriteFile(Project() / "payload" / "pages" / "welcome.dfm.oruf", rules);
  WriteFile(Project() / "payload" / "Shipped.DFM", binary);
  WriteFile(Project() / "payload" / "placeholder.dfm", "w");
  std::vector<std::string> warnings;
  auto options = Options();
  // Warnings are collected instead of failing the build, so the test can check that only
  // placeholder.dfm, neither text nor binary, is flagged.
  options.onWarning = [&](const SourceWarning& w) { warnings.push_back(w.ToString()); };
  BuildSetup(options);

  const testing::ZipContent zip = ReadZip(Output() / "setup.res");
  dialogs::Definition expected;
  expected.header.resourceName = "WELCOME";
  expected.header.memoryFlags = 0x1030;
  expected.root = form;
  // The text source compiles to exactly what WriteDefinition gives for a definition named after
  // the file stem with flags 0x1030; archive names use forward slashes.
  EXPECT_EQ(zip.files.at("pages/welcome.dfm"), Binary(dialogs::WriteDefinition(expected)));
  EXPECT_EQ(zip.files.at("pages/welcome.dfm.oruf"), rules);
  EXPECT_EQ(zip.files.at("Shipped.DFM"), binary);
  EXPECT_EQ(zip.files.at("placeholder.dfm"), "w");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], HasSubstr("placeholder.dfm: warning: not a dialog definition"));

  const fs::path dumped = temp_.Path() / "dumped";
  // Dumping the built setup yields a project folder again; the only warning concerns Shipped.DFM,
  // which stays binary instead of being turned into text.
  const std::vector<SourceWarning> dumpWarnings = DumpSetupProject(Output() / "setup.exe", dumped);
  ASSERT_EQ(dumpWarnings.size(), 1u);
  EXPECT_THAT(dumpWarnings[0].message, HasSubstr("Shipped.DFM' cannot be read"));
  // The dumped text equals what FormatFormText gave for the source, so nothing is lost across
  // compile and dump.
  EXPECT_EQ(ReadFile(dumped / "payload" / "pages" / "welcome.dfm"), text);
  EXPECT_EQ(ReadFile(dumped / "payload" / "Shipped.DFM"), binary);

  auto rebuild = options;
  rebuild.project = dumped;
  rebuild.output = temp_.Path() / "rebuilt";
  // Building the dumped project into a separate folder must reproduce the payload files, their
  // order in the archive and the script.
  BuildSetup(rebuild);
  const testing::ZipContent again = ReadZip(temp_.Path() / "rebuilt" / "setup.res");
  EXPECT_EQ(again.files, zip.files);
  EXPECT_EQ(again.names, zip.names);
  EXPECT_TRUE(SameContent(ReadSetupScript(temp_.Path() / "rebuilt" / "setup.exe"),
                          ReadSetupScript(Output() / "setup.exe")));
}

TEST_F(FormSourcesTest, DefinitionFaultsNameTheFileAndLine) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"object Page: TPoolTemplate\n  object Box: TFoo\n  end\nend\n", "bad.dfm:2: unknown class TFoo"},
      {"object Page: TPoolTemplate\n  Caption = 'open\nend\n", "bad.dfm:2: unterminated string"},
      {"object Page: TPoolTemplate\n  Left = 1\n", "bad.dfm:3: the text ends inside object Page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    WriteFile(Project() / "payload" / "bad.dfm", c.text);
    try {
      BuildSetup(Options());
      ADD_FAILURE() << "built";
    } catch (const SourceError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.expected));
      EXPECT_EQ(e.File(), (Project() / "payload" / "bad.dfm").string());
    }
    // No output folder may remain after a faulty definition.
    EXPECT_FALSE(fs::exists(Output()));
  }
}

TEST_F(FormSourcesTest, DumpRefusesAFolderThatHoldsFiles) {
  BuildSetup(Options());
  WriteFile(temp_.Path() / "busy" / "keep.txt", "mine");
  // Dumping into a folder that already holds files throws BuildError and leaves the existing file
  // untouched.
  EXPECT_THROW(DumpSetupProject(Output() / "setup.exe", temp_.Path() / "busy"), BuildError);
  EXPECT_EQ(ReadFile(temp_.Path() / "busy" / "keep.txt"), "mine");
}

#ifndef _WIN32
TEST_F(FormSourcesTest, ToolDumpsADefinitionAndAProject) {
  const std::string text = "object Page: TPoolTemplate\n  Caption = 'Hello'\nend\n";
  WriteFile(Project() / "payload" / "page.dfm", text);
  BuildSetup(Options());
  const fs::path definition = temp_.Path() / "page.dfm";
  WriteFile(definition, ReadZip(Output() / "setup.res").files.at("page.dfm"));

  // Given a single definition, the tool prints its text to standard output with exit code 0.
  EXPECT_EQ(testing::RunTool("--dump " + definition.string()), std::make_pair(0, text));
  const fs::path dumped = temp_.Path() / "project-again";
  EXPECT_EQ(testing::RunTool("--dump " + (Output() / "setup.exe").string() + " -o " + dumped.string()),
            std::make_pair(0, "dumped " + dumped.string() + "\n"));
  EXPECT_EQ(ReadFile(dumped / "payload" / "page.dfm"), text);
  // Files the test did not write itself, such as readme.txt, also come back in the dumped payload.
  EXPECT_EQ(ReadFile(dumped / "payload" / "readme.txt"), "read me");
  EXPECT_TRUE(fs::exists(dumped / "setup.vsc"));
  // -o is refused for a single definition, with exit code 2.
  EXPECT_EQ(testing::RunTool("--dump " + definition.string() + " -o " + (temp_.Path() / "x").string()).first, 2);
}
#endif

}  // namespace
}  // namespace vantrel::authoring
