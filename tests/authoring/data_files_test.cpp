/*
 * Builds setup projects whose scripts follow an "Install Files" command with file: and folder:
 * lines, then reads the compiled script back out of the built setup. The fixture lays out a small
 * data folder whose files have known byte sizes. That lets the tests check the derived command
 * headers, the native file table, the progress total and the copy of the data beside the output.
 * Other tests print a built script back to source and rebuild it, mix hand-written tables with
 * derived ones, and check that each fault in a file list throws a SourceError naming the script
 * file and line.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "test_files.h"
#include "vantrel/authoring/setup_builder.h"
#include "vantrel/authoring/setup_reader.h"
#include "vantrel/authoring/source_compiler.h"
#include "vantrel/authoring/source_printer.h"
#include "vantrel/authoring/stable_id.h"

namespace vantrel::authoring {
namespace {

namespace fs = std::filesystem;
using script::Lines;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ReadFile;
using testing::WriteFile;

// An "Install Files" block up to its file list: parameter 3 is the target folder.
std::string InstallFiles(std::string_view extra = "") {
  // extra goes right after the command line and before the parameters, so callers can add
  // modifiers such as disabled or id. The block spans 13 source lines: the command line and 12
  // parameter lines.
  return "command: Install Files\n" + std::string(extra) +
         "|\n|\n| $TARGETDIR$\n| FALSE\n| FALSE\n| FALSE\n| FALSE\n|\n| FALSE\n| FALSE\n| FALSE\n| FALSE\n";
}

class DataFilesTest : public testing::BuilderTest {
 public:
  // The sizes are 5, 4, 3, 2, 7 and 9 bytes, so each progress total is a plain sum of the files a
  // command installs. b.DLL is matched by *.dll, so the pattern match ignores case.
  void SetUp() override {
    BuilderTest::SetUp();
    WriteFile(Data() / "bin" / "app.exe", "12345");
    WriteFile(Data() / "bin" / "b.DLL", "1234");
    WriteFile(Data() / "bin" / "A.dll", "123");
    WriteFile(Data() / "bin" / "notes.txt", "12");
    WriteFile(Data() / "docs" / "readme.txt", "1234567");
    WriteFile(Data() / "docs" / "manual" / "guide.pdf", "123456789");
  }

  fs::path Data() const { return Project() / "data"; }

  // Every build rewrites product.vsc, then reads the script back from the setup executable the
  // builder produced, so assertions see what ships rather than the parsed source.
  script::CompiledScript Build(const std::string& source) {
    WriteFile(Project() / "product.vsc", source);
    return ReadSetupScript(BuildSetup(Options()).setupExe);
  }
};

TEST_F(DataFilesTest, FileListsBecomeHeadersGroupsAndTheProgressTotal) {
  const auto s = Build("title: Data Files\ncommand: Set Variable\n| A\n| 1\n" + InstallFiles() +
                       "file: bin\\app.exe\n"
                       "file: bin/*.dll -> lib/\n"
                       "folder: docs -> Documentation\n" +
                       InstallFiles("disabled\n") + "file: bin\\notes.txt ->\n");
  // Command 0 is Set Variable, so the two Install Files commands are indices 1 and 2, and
  // commandHeaders pairs each derived header with that index.
  const std::string first = DeriveCommandHeader(s.commandIds[1]);
  const std::string second = DeriveCommandHeader(s.commandIds[2]);
  EXPECT_EQ(first.size(), 8u);
  EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF"), std::string::npos) << first;
  EXPECT_EQ(s.commandHeaders, (Lines{first, "1", second, "2"}));
  // Each group is its header, NEWHEADER, then source and target lines in pairs. The pattern and
  // the folder expand to single files with backslash paths, the folder keeps its subfolder as
  // Documentation\manual, and a bare arrow gives an empty target. The total counted next is
  // 5+3+4+9+7 = 28.
  EXPECT_EQ(s.nativeFileTable, (Lines{first,
                                      "NEWHEADER",
                                      "bin\\app.exe",
                                      "",
                                      "bin\\A.dll",
                                      "lib",
                                      "bin\\b.DLL",
                                      "lib",
                                      "docs\\manual\\guide.pdf",
                                      "Documentation\\manual",
                                      "docs\\readme.txt",
                                      "Documentation",
                                      second,
                                      "NEWHEADER",
                                      "bin\\notes.txt",
                                      ""}));
  // The disabled command copies nothing at run time, so its bytes are not in the total.
  EXPECT_EQ(s.nativeProgressTotal, std::to_string(5 + 3 + 4 + 9 + 7));
  // The builder also copies the data tree beside the setup, laid out as in the source folder and
  // not by install target.
  EXPECT_EQ(ReadFile(Output() / "data" / "docs" / "manual" / "guide.pdf"), "123456789");

  // The header follows the command's id, not its place: a command added before it changes nothing.
  const auto moved = Build("title: Data Files\ncommand: Comment\n| new\ncommand: Set Variable\n| A\n| 1\n" +
                           InstallFiles() + "file: bin\\app.exe\n");
  // Only the index in the pair moves, from 1 to 2.
  EXPECT_EQ(moved.commandHeaders, (Lines{first, "2"}));
}

TEST_F(DataFilesTest, DumpPrintsTheFileListsBackAndRebuildsTheSameScript) {
  const std::string source = "title: Data Files\n" + InstallFiles() + "folder: . -> all\n" + InstallFiles() +
                             "file: docs\\readme.txt\n";
  const auto built = Build(source);
  const fs::path data = Output() / "data";

  // With the data folder at hand the total is left to the rebuild; without it, it is written out.
  const std::string withData = PrintSource(built, data);
  // A folder: line prints back expanded, one file: line per file, with the target extended by the
  // file's subfolder.
  EXPECT_THAT(withData, HasSubstr("file: bin\\A.dll -> all\\bin\n"));
  EXPECT_THAT(withData, HasSubstr("file: docs\\readme.txt\n"));
  EXPECT_THAT(withData, Not(HasSubstr("command-headers")));
  EXPECT_THAT(withData, Not(HasSubstr("native-file-table")));
  EXPECT_THAT(withData, Not(HasSubstr("native-progress-total")));
  // Recompiling the printed text with the data folder regenerates the omitted tables and the total
  // identically.
  EXPECT_TRUE(SameContent(CompileSourceText(withData, "dump", data).script, built));

  const std::string withoutData = PrintSource(built);
  // Without data the total cannot be recomputed, so it is printed. The file table is still left
  // out, and compiling without a data folder still reproduces the script.
  EXPECT_THAT(withoutData, HasSubstr("native-progress-total: " + built.nativeProgressTotal + "\n"));
  EXPECT_THAT(withoutData, Not(HasSubstr("native-file-table")));
  EXPECT_TRUE(SameContent(CompileSourceText(withoutData, "dump").script, built));

#ifndef _WIN32
  // The program finds the data folder beside the setup it dumps.
  const auto [code, printed] = testing::RunTool("--dump " + (Output() / "setup.exe").string());
  EXPECT_EQ(code, 0) << printed;
  // The program's output equals PrintSource with the data folder, so it located Output()/data on
  // its own.
  EXPECT_EQ(printed, withData);
#endif
}

TEST_F(DataFilesTest, HandWrittenTablesStayAndDerivedHeadersAvoidTheirLines) {
  // Any fixed id works here; what matters is that its derived header also appears as a
  // hand-written file-table line.
  constexpr std::string_view kId = "{6B29FC40-CA47-1067-B31D-00DD010662DA}";
  const std::string taken = DeriveCommandHeader(kId);
  const auto s = Build("title: Data Files\nnative-progress-total: 77\n"
                       "command-headers:\n| 0A1B2C3D\n| 0\n"
                       "native-file-table:\n| 0A1B2C3D\n| NEWHEADER\n| " + taken + "\n| sub\n" +
                       InstallFiles() + InstallFiles("id: " + std::string(kId) + "\n") + "file: bin\\app.exe\n");
  // The header derived from kId already occupies a line of the hand-written table, so the builder
  // uses the one derived with the second argument 1.
  const std::string header = DeriveCommandHeader(kId, 1);
  // The hand-written pair for index 0 stays first and the derived pair for index 1 follows it; the
  // hand-written total 77 is kept, not computed.
  EXPECT_EQ(s.commandHeaders, (Lines{"0A1B2C3D", "0", header, "1"}));
  EXPECT_EQ(s.nativeFileTable, (Lines{"0A1B2C3D", "NEWHEADER", taken, "sub", header, "NEWHEADER", "bin\\app.exe", ""}));
  EXPECT_EQ(s.nativeProgressTotal, "77");
  // Only the derived group prints as a file list; the hand-written entries print as they were.
  const std::string printed = PrintSource(s, Output() / "data");
  EXPECT_THAT(printed, HasSubstr("file: bin\\app.exe\n"));
  // The hand-written table prints verbatim, ending with a blank line.
  EXPECT_THAT(printed, HasSubstr("native-file-table:\n| 0A1B2C3D\n| NEWHEADER\n| " + taken + "\n| sub\n\n"));
  EXPECT_TRUE(SameContent(CompileSourceText(printed, "dump", Output() / "data").script, s));
}

TEST_F(DataFilesTest, FaultsInFileListsNameTheLine) {
  struct Case {
    std::string lines;  // after the Install Files block, starting at source line 15
    std::string message;
  };
  const Case cases[] = {
      {"file: bin\\app.exe\nfile: bin\\nope.exe\n", "the file \"bin\\nope.exe\" does not exist in the data folder"},
      {"\nfile: bin\\*.zip\n", "\"bin\\*.zip\" matches no file"},
      {"\nfile: docs\n", "\"docs\" is a folder"},
      {"\nfolder: nothere\n", "the folder \"nothere\" does not exist"},
      {"\nfile: ..\\secret.txt\n", "must not hold \".\" or \"..\""},
      {"\nfile: /etc/passwd\n", "must be a relative path"},
      {"\nfile: bin\\app.exe -> C:\\Windows\n", "a character Windows names cannot hold"},
      {"\nfile: bin\\app.exe -> newheader\n", "would read as the start of a file group"},
      {"file: bin\\notes.txt -> x\nfolder: bin -> X\n", "which the line 15 already installs"},
      {"command: Set Variable\nfile: bin\\app.exe\n", "a file list belongs to an 'Install Files' command"},
      {"\nfile: $\n", "would end the list 'native-file-table'"},
  };
  // A real file named $ lets the last case pass the existence check and reach the end-of-list
  // check.
  WriteFile(Data() / "$", "a file named like the end of a list");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    WriteFile(Project() / "product.vsc", "title: Faults\n" + InstallFiles() + c.lines);
    try {
      BuildSetup(Options());
      ADD_FAILURE() << "the build did not fail";
    } catch (const SourceError& e) {
      EXPECT_EQ(e.Line(), 16);
      EXPECT_THAT(e.Message(), HasSubstr(c.message));
      EXPECT_EQ(e.File(), (Project() / "product.vsc").string());
    }
    // A failed build must leave no output folder behind.
    EXPECT_FALSE(fs::exists(Output()));
  }

  WriteFile(Project() / "product.vsc",
            "title: Faults\ncommand-headers:\n| 0A1B2C3D\n| 0\n" + InstallFiles() + "file: bin\\app.exe\n");
  try {
    BuildSetup(Options());
    ADD_FAILURE() << "the build did not fail";
  } catch (const SourceError& e) {
    EXPECT_EQ(e.Line(), 5);
    EXPECT_THAT(e.Message(), HasSubstr("command-headers already gives this command (index 0) the header 0A1B2C3D"));
  }
  // A file: line before any command is refused by the parser alone.
  EXPECT_THROW(ParseSource("file: a.txt\n", "x.vsc"), SourceError);
}

}  // namespace
}  // namespace vantrel::authoring
