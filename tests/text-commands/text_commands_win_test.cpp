// The text commands in a script run with the Windows seam: real files, INI files and environment.

#include <gtest/gtest.h>
#include <windows.h>

#include "text_command_runner.h"
#include "vantrel/platform/file_io.h"
#include "vantrel/script/win/text_system_win.h"
#include "vantrel/testing/scratch_folder.h"

namespace vantrel::script::testing {
namespace {

using ::vantrel::testing::ScratchFolder;

using platform::ReadWholeFile;
using platform::WriteWholeFile;

class TextCommandsWinTest : public ::testing::Test {
 protected:
  TextCommandsWinTest() {
    // The temporary folder points at the scratch folder, so Get Temporary File creates its file
    // where the test can find it by prefix.
    environment.tempFolder = scratch.Text();
    // Commands spell paths as $DIR$name, so scratch.Text() must end in a backslash for
    // $DIR$list.txt to reach a file inside the scratch folder.
    store.Set("DIR", scratch.Text());
  }

  // Each call builds a new run over the fixture's shared store, host, system and environment, and
  // steps through every command in order; any file the run keeps open is released when the run
  // goes out of scope.
  void Run(const std::vector<std::string>& commands) {
    TextCommandRun run(commands, store, host, system, environment);
    run.StepAll();
  }
  std::string Get(std::string_view name) const { return store.Get(name); }

  ScratchFolder scratch{"text"};
  TVariableManager store;
  FakeRunHost host;
  std::shared_ptr<WindowsTextSystem> system = std::make_shared<WindowsTextSystem>();
  RunEnvironment environment;
};

TEST_F(TextCommandsWinTest, WrittenLinesReadBackInOrder) {
  WriteWholeFile(scratch.Text() + "list.txt", "second\nthird");
  ASSERT_TRUE(::SetFileAttributesA((scratch.Text() + "list.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  Run({"Write to Text File|$DIR$list.txt|fourth|FALSE", "Write to Text File|$DIR$\\list.txt|first|TRUE",
       "Read from Text File|$DIR$list.txt|L1|E1", "Read from Text File|$DIR$LIST.TXT|L2|E2",
       "Read from Text File|#READALL\\$DIR$list.txt|REST|E3"});
  // Worked through: appending ends the unfinished last line, giving second\nthird\r\nfourth\r\n,
  // and the insert at the top then rewrites every line break as CRLF.
  EXPECT_EQ(ReadWholeFile(scratch.Text() + "list.txt"), "first\r\nsecond\r\nthird\r\nfourth\r\n");
  EXPECT_EQ(Get("L1"), "first");
  EXPECT_EQ(Get("E1"), "FALSE");
  EXPECT_EQ(Get("L2"), "second");
  EXPECT_EQ(Get("REST"), "third$NEWLINE$fourth");
  EXPECT_EQ(Get("E3"), "TRUE");
}

TEST_F(TextCommandsWinTest, TheFileOpenForReadingIsReleasedByWritingToItAndByTheEndOfTheRun) {
  const std::string path = scratch.Text() + "held.txt";
  WriteWholeFile(path, "1\r\n2\r\n3\r\n");
  {
    TextCommandRun run({"Read from Text File|$DIR$held.txt|A|E", "Write to Text File|$DIR$held.txt|0|TRUE",
                        "Read from Text File|$DIR$held.txt|B|E"},
                       store, host, system, environment);
    run.Step(0);
    // The first read keeps the file open, so Windows refuses to delete it.
    EXPECT_FALSE(::DeleteFileA(path.c_str()));
    run.Step(1);  // closes it first, so the replacement can take its place
    run.Step(2);
    EXPECT_EQ(Get("A"), "1");
    // B is the first line again, so this read opened the file anew rather than going on from where
    // A stopped.
    EXPECT_EQ(Get("B"), "0");
    EXPECT_EQ(ReadWholeFile(path), "0\r\n1\r\n2\r\n3\r\n");
    EXPECT_FALSE(::DeleteFileA(path.c_str()));
  }
  EXPECT_TRUE(::DeleteFileA(path.c_str()));
}

TEST_F(TextCommandsWinTest, QueriesOfFilesIniFilesAndTheEnvironment) {
  WriteWholeFile(scratch.Text() + "app.ini", "[Main]\r\nVersion=1.2\r\n");
  ::CreateDirectoryA((scratch.Text() + "Some Folder").c_str(), nullptr);
  ASSERT_TRUE(::SetEnvironmentVariableA("VANTREL_TEXT_CMD", "from env"));
  store.Set("LONG", scratch.Text() + "Some Folder");
  store.Set("GONE", scratch.Text() + "gone");
  // In Does File/Folder Exist, a last argument of TRUE asks about a file and FALSE about a folder;
  // Convert Path with TRUE puts the short form of the path into the variable.
  Run({"Get INI File Settings|V|$DIR$app.ini|Main|Version", "Get INI File Settings|W|$DIR$app.ini|Main|Nothing",
       "Get Environment|VANTREL_TEXT_CMD|ENV", "Get Environment|VANTREL_TEXT_NOTHING|NOENV",
       "Does File/Folder Exist|F|$DIR$app.ini|TRUE", "Does File/Folder Exist|D|$DIR$Some Folder|FALSE",
       "Does File/Folder Exist|X|$DIR$Some Folder|TRUE", "Convert Path|LONG|TRUE", "Convert Path|GONE|FALSE",
       "Get Temporary File|TMP"});
  EXPECT_EQ(Get("V"), "1.2");
  EXPECT_EQ(Get("W"), "");
  EXPECT_EQ(Get("ENV"), "from env");
  // An undefined variable comes back as its own name between percent signs.
  EXPECT_EQ(Get("NOENV"), "%VANTREL_TEXT_NOTHING%");
  EXPECT_EQ(Get("F"), "TRUE");
  EXPECT_EQ(Get("D"), "TRUE");
  EXPECT_EQ(Get("X"), "FALSE");
  EXPECT_EQ(Get("LONG").find(' '), std::string::npos) << Get("LONG");
  EXPECT_EQ(system->LongPathName(Get("LONG")), scratch.Text() + "Some Folder");
  EXPECT_EQ(Get("GONE"), "");
  EXPECT_EQ(Get("TMP").substr(0, scratch.Text().size() + 3), scratch.Text() + "oru");
  EXPECT_TRUE(platform::FileExists(Get("TMP")));
  ::SetEnvironmentVariableA("VANTREL_TEXT_CMD", nullptr);
}

}  // namespace
}  // namespace vantrel::script::testing
