// The Windows seam of the text commands against real files, INI files and the environment.

#include "vantrel/script/win/text_system_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <regex>

#include "vantrel/platform/file_io.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/testing/scratch_folder.h"

namespace vantrel::script::testing {
namespace {

using ::vantrel::testing::ScratchFolder;

using platform::ReadWholeFile;
using platform::WriteWholeFile;

// Each test gets a new scratch folder and its own WindowsTextSystem, so files and open handles do
// not carry over from one test to the next.
class WindowsTextSystemTest : public ::testing::Test {
 protected:
  // Names of the files in the scratch folder.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data{};
    // The * pattern lists the scratch folder, and the handle is closed when find goes out of
    // scope; a folder that cannot be listed gives an empty list.
    platform::UniqueFindHandle find(::FindFirstFileA((scratch.Text() + "*").c_str(), &data));
    if (!find) return names;
    do {
      // The . and .. entries are skipped because they are not files of the folder.
      if (std::string(data.cFileName) != "." && std::string(data.cFileName) != "..") names.push_back(data.cFileName);
    } while (::FindNextFileA(find.get(), &data));
    return names;
  }

  ScratchFolder scratch{"text"};
  WindowsTextSystem system;
};

TEST_F(WindowsTextSystemTest, CaseMappingFollowsTheCodePageAndKeepsLengths) {
  EXPECT_EQ(system.ToUpper("abc-xyz 09"), "ABC-XYZ 09");
  EXPECT_EQ(system.ToLower("ABC-XYZ 09"), "abc-xyz 09");
  // An embedded NUL does not end the mapping: all three bytes come back.
  EXPECT_EQ(system.ToUpper(std::string("a\0b", 3)), std::string("A\0B", 3));
  EXPECT_EQ(system.ToUpper(""), "");
  // The expected bytes below hold only under code page 1252, so any other code page skips the rest
  // of the test.
  if (::GetACP() != 1252) GTEST_SKIP() << "code page " << ::GetACP();
  EXPECT_EQ(system.ToUpper("gr\xFC\xDF"), "GR\xDC\xDF");  // sharp s has no single upper-case letter
  EXPECT_EQ(system.ToLower("\xC4\xD6\xDC"), "\xE4\xF6\xFC");
}

TEST_F(WindowsTextSystemTest, ShortAndLongFormsOfExistingPaths) {
  const std::string folder = scratch.Text() + "A Long Folder Name";
  const std::string file = folder + "\\a rather long file name.text";
  ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
  WriteWholeFile(file, "x");

  const auto shortForm = system.ShortPathName(file);
  ASSERT_TRUE(shortForm.has_value());
  const std::string shortName = shortForm->substr(shortForm->find_last_of('\\') + 1);
  // The short name must fit the 8.3 form: up to eight characters without a blank or dot, then
  // optionally a dot and up to three more.
  EXPECT_TRUE(std::regex_match(shortName, std::regex("[^ .]{1,8}(\\.[^ .]{1,3})?"))) << *shortForm;
  // Turning the short form back must give exactly the path the file was created with.
  EXPECT_EQ(system.LongPathName(*shortForm), file);

  // The long form spells every component as the disk does.
  std::string otherCase = file;
  for (char& c : otherCase) c = static_cast<char>(::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(system.LongPathName(otherCase), file);
  // A trailing backslash on a folder stays in the long form.
  EXPECT_EQ(system.LongPathName(folder + "\\"), folder + "\\");

  EXPECT_TRUE(system.ShortPathName(folder).has_value());
  // A path that does not exist, or an empty path, gives no value instead of an error.
  EXPECT_EQ(system.ShortPathName(scratch.Text() + "missing.txt"), std::nullopt);
  EXPECT_EQ(system.LongPathName(scratch.Text() + "missing\\x.txt"), std::nullopt);
  EXPECT_EQ(system.LongPathName(""), std::nullopt);
}

TEST_F(WindowsTextSystemTest, TemporaryFilesAreNewEmptyAndNamedWithThePrefix) {
  const auto first = system.CreateTemporaryFile(scratch.Text(), "oru");
  const auto second = system.CreateTemporaryFile(scratch.Text(), "oru");
  ASSERT_TRUE(first && second);
  // Two calls with the same folder and prefix give two different files.
  EXPECT_NE(*first, *second);
  for (const std::string& path : {*first, *second}) {
    EXPECT_EQ(path.substr(0, scratch.Text().size()), scratch.Text());
    // The name is the prefix, then one to four hex digits, then .tmp.
    EXPECT_TRUE(std::regex_match(path.substr(scratch.Text().size()), std::regex("oru[0-9A-Fa-f]{1,4}\\.tmp"))) << path;
    EXPECT_EQ(platform::FileSizeOf(path), 0u);
  }
  // A folder that does not exist gives no value.
  EXPECT_EQ(system.CreateTemporaryFile(scratch.Text() + "missing\\", "oru"), std::nullopt);
}

TEST_F(WindowsTextSystemTest, AnOpenTextFileIsReadLineByLineAndHeldUntilClosed) {
  const std::string path = scratch.Text() + "lines.txt";
  WriteWholeFile(path, "one\r\ntwo\nthree");
  {
    // The reader takes ownership of the source that OpenTextFile returns, and the file stays open
    // until the reader is destroyed at the end of the block.
    TextLineReader reader(system.OpenTextFile(path));
    EXPECT_EQ(reader.ReadLine(), "one");
    // Others may still read and write it, but not delete it while it is open.
    EXPECT_NO_THROW(system.AppendLine(path, "four"));
    EXPECT_FALSE(::DeleteFileA(path.c_str()));
    EXPECT_EQ(reader.ReadLine(), "two");
    EXPECT_EQ(reader.ReadLine(), "three");
    EXPECT_EQ(reader.ReadLine(), "four");
    EXPECT_TRUE(reader.AtEnd());
  }
  EXPECT_TRUE(::DeleteFileA(path.c_str()));
  // A missing file and a folder both give a null source.
  EXPECT_EQ(system.OpenTextFile(path), nullptr);
  EXPECT_EQ(system.OpenTextFile(scratch.Text()), nullptr);
}

TEST_F(WindowsTextSystemTest, ReadWholeFileTellsMissingFromUnreadable) {
  WriteWholeFile(scratch.Text() + "f.txt", "a\r\nb");
  EXPECT_EQ(system.ReadWholeFile(scratch.Text() + "f.txt"), "a\r\nb");
  EXPECT_EQ(system.ReadWholeFile(scratch.Text() + "missing.txt"), std::nullopt);
  EXPECT_EQ(system.ReadWholeFile(scratch.Text() + "missing\\f.txt"), std::nullopt);
  // A missing file, or a missing folder in its path, gives no value, but a path that names a
  // folder throws.
  EXPECT_THROW(system.ReadWholeFile(scratch.Text()), std::exception);
}

struct AppendCase {
  std::optional<std::string> before;  // nullopt: no file
  std::string after;
};

TEST_F(WindowsTextSystemTest, AppendLineAddsToTheEndWithoutRewritingTheFile) {
  const AppendCase cases[] = {
      {std::nullopt, "new\r\n"},
      {"", "new\r\n"},
      {"a\r\n", "a\r\nnew\r\n"},
      {"a\n", "a\nnew\r\n"},  // existing line ends stay as they are
      {"a", "a\r\nnew\r\n"},  // an unfinished last line is ended first
      {"a\r", "a\r\nnew\r\n"},
  };
  int n = 0;
  for (const AppendCase& c : cases) {
    // Each case writes its own file, so one case's result cannot feed into the next.
    const std::string path = scratch.Text() + ("append" + std::to_string(n++) + ".txt");
    // A case with no before text writes no file, so AppendLine has to create it.
    if (c.before) WriteWholeFile(path, *c.before);
    system.AppendLine(path, "new");
    EXPECT_EQ(ReadWholeFile(path), c.after) << ::testing::PrintToString(c.before);
  }
}

TEST_F(WindowsTextSystemTest, WritingResetsTheAttributesOfAReadOnlyFile) {
  const std::string appended = scratch.Text() + "ro-append.txt";
  const std::string replaced = scratch.Text() + "ro-replace.txt";
  for (const std::string& path : {appended, replaced}) {
    WriteWholeFile(path, "old\r\n");
    // Both read-only and hidden are set, and writing must clear both.
    ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  }
  system.AppendLine(appended, "new");
  system.ReplaceFileContent(replaced, "new\r\nold\r\n");
  EXPECT_EQ(ReadWholeFile(appended), "old\r\nnew\r\n");
  EXPECT_EQ(ReadWholeFile(replaced), "new\r\nold\r\n");
  EXPECT_EQ(::GetFileAttributesA(appended.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
  EXPECT_EQ(::GetFileAttributesA(replaced.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
}

TEST_F(WindowsTextSystemTest, AFailedWriteLeavesTheFileWholeAndNoTemporaryFileBehind) {
  const std::string path = scratch.Text() + "locked.txt";
  WriteWholeFile(path, "keep 1\r\nkeep 2\r\n");
  {
    // Held by another program that shares nothing.
    platform::UniqueFile holder(
        ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder);
    // Both kinds of write must fail with an exception while the file is held.
    EXPECT_THROW(system.AppendLine(path, "new"), std::exception);
    EXPECT_THROW(system.ReplaceFileContent(path, "new\r\n"), std::exception);
  }
  EXPECT_EQ(ReadWholeFile(path), "keep 1\r\nkeep 2\r\n");
  // After the failed writes, the folder holds nothing but the original file.
  EXPECT_EQ(Listing(), std::vector<std::string>{"locked.txt"});

  // A folder that does not exist, or a folder given as the file, also makes the write throw.
  EXPECT_THROW(system.AppendLine(scratch.Text() + "missing\\f.txt", "new"), std::exception);
  EXPECT_THROW(system.ReplaceFileContent(scratch.Text() + "missing\\f.txt", "new"), std::exception);
  EXPECT_THROW(system.ReplaceFileContent(scratch.Text(), "new"), std::exception);
}

TEST_F(WindowsTextSystemTest, ReplaceFileContentCreatesOrReplaces) {
  const std::string path = scratch.Text() + "r.txt";
  // The first call creates the file, and the second replaces all of its content.
  system.ReplaceFileContent(path, "first\r\n");
  EXPECT_EQ(ReadWholeFile(path), "first\r\n");
  system.ReplaceFileContent(path, "second\r\nfirst\r\n");
  EXPECT_EQ(ReadWholeFile(path), "second\r\nfirst\r\n");
  // The replacement leaves no temporary file beside the one it replaced.
  EXPECT_EQ(Listing(), std::vector<std::string>{"r.txt"});
}

TEST_F(WindowsTextSystemTest, ProfileStringsComeFromTheIniFileUpToTheBufferSize) {
  const std::string ini = scratch.Text() + "settings.ini";
  const std::string longValue(30000, 'v');
  // The Path line has blanks around the value and after it, and the reads below must not return
  // them.
  WriteWholeFile(ini, "[Main]\r\nPath = C:\\App \r\nEmpty=\r\nLong=" + longValue + "\r\n[Other]\r\nPath=D:\\\r\n");
  EXPECT_EQ(system.ProfileString(ini, "Main", "Path"), "C:\\App");
  // Section and key names match whatever their case.
  EXPECT_EQ(system.ProfileString(ini, "main", "PATH"), "C:\\App");
  EXPECT_EQ(system.ProfileString(ini, "Other", "Path"), "D:\\");
  EXPECT_EQ(system.ProfileString(ini, "Main", "Empty"), "");
  // A missing key, a missing section or a missing INI file each give an empty string, the same as
  // an empty value.
  EXPECT_EQ(system.ProfileString(ini, "Main", "Missing"), "");
  EXPECT_EQ(system.ProfileString(ini, "Missing", "Path"), "");
  EXPECT_EQ(system.ProfileString(scratch.Text() + "missing.ini", "Main", "Path"), "");
  // A value longer than the buffer is cut rather than refused: only its first 25999 characters
  // come back.
  EXPECT_EQ(system.ProfileString(ini, "Main", "Long"), longValue.substr(0, 25999));
}

TEST_F(WindowsTextSystemTest, EnvironmentNamesExpandAndTheBlockListsEveryEntry) {
  ASSERT_TRUE(::SetEnvironmentVariableA("VANTREL_TEXT_TEST", "a value"));
  for (const char* mode : {"Win32", "x64"}) {
    // For an ordinary variable both modes give the same value, whatever the case of its name; an
    // undefined one comes back as %NAME%.
    EXPECT_EQ(system.EnvironmentValue("VANTREL_TEXT_TEST", mode), "a value");
    EXPECT_EQ(system.EnvironmentValue("vantrel_text_test", mode), "a value");
    EXPECT_EQ(system.EnvironmentValue("VANTREL_UNDEFINED_NAME", mode), "%VANTREL_UNDEFINED_NAME%");
  }
  const std::string big(5000, 'b');
  ASSERT_TRUE(::SetEnvironmentVariableA("VANTREL_TEXT_BIG", big.c_str()));
  // A 5000-character value comes back in full, so the lookup is not held to a small fixed buffer.
  EXPECT_EQ(system.EnvironmentValue("VANTREL_TEXT_BIG", "x64"), big);

  const std::vector<std::string> entries = system.EnvironmentEntries("x64");
  EXPECT_NE(std::find(entries.begin(), entries.end(), "VANTREL_TEXT_TEST=a value"), entries.end());
  EXPECT_GT(entries.size(), 3u);
  ::SetEnvironmentVariableA("VANTREL_TEXT_TEST", nullptr);
  ::SetEnvironmentVariableA("VANTREL_TEXT_BIG", nullptr);
}

// Reads a variable of this process into a MAX_PATH buffer. GetEnvironmentVariableA returns 0 for
// an undefined name and the needed size when the value does not fit, and both cases give an empty
// string.
std::string Variable(const char* name) {
  char value[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableA(name, value, MAX_PATH);
  return length < MAX_PATH ? std::string(value, length) : std::string();
}

std::vector<std::string> OwnBlock() {
  std::vector<std::string> entries;
  LPCH block = ::GetEnvironmentStringsA();
  // The block is a run of NUL-terminated NAME=value strings ended by an empty one, so each step
  // skips one string and its terminator.
  for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) entries.emplace_back(entry);
  ::FreeEnvironmentStringsA(block);
  return entries;
}

// This engine is a 64-bit program on 64-bit Windows: "Win32" mode shows what a 32-bit program
// finds there, "x64" mode the engine's own environment.
TEST_F(WindowsTextSystemTest, Win32ModeShowsTheEnvironmentOfAThirtyTwoBitProgram) {
  const std::string programFiles = Variable("ProgramFiles");
  const std::string programFilesX86 = Variable("ProgramFiles(x86)");
  const std::string common = Variable("CommonProgramFiles");
  const std::string commonX86 = Variable("CommonProgramFiles(x86)");
  const std::string architecture = Variable("PROCESSOR_ARCHITECTURE");
  // These checks only make sense for a 64-bit process on 64-bit Windows, where the x86 variables
  // exist and differ from the native ones.
  ASSERT_FALSE(programFilesX86.empty());
  ASSERT_FALSE(commonX86.empty());
  ASSERT_NE(programFiles, programFilesX86);
  ASSERT_EQ(architecture, "AMD64");

  struct Case {
    const char* name;
    std::string win32;
    std::string x64;
  };
  // Win32 mode swaps in the x86 folders, reports x86 as the architecture and adds
  // PROCESSOR_ARCHITEW6432 holding the real one. x64 mode has no such variable, so it stays
  // unexpanded there, and names match whatever their case.
  const Case cases[] = {
      {"ProgramFiles", programFilesX86, programFiles},
      {"PROGRAMFILES", programFilesX86, programFiles},
      {"CommonProgramFiles", commonX86, common},
      {"commonprogramfiles", commonX86, common},
      {"PROCESSOR_ARCHITECTURE", "x86", architecture},
      {"PROCESSOR_ARCHITEW6432", architecture, "%PROCESSOR_ARCHITEW6432%"},
      {"Processor_ArchiteW6432", architecture, "%Processor_ArchiteW6432%"},
      {"ProgramFiles(x86)", programFilesX86, programFilesX86},
      {"CommonProgramFiles(x86)", commonX86, commonX86},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(system.EnvironmentValue(c.name, "Win32"), c.win32) << c.name;
    EXPECT_EQ(system.EnvironmentValue(c.name, "x64"), c.x64) << c.name;
  }

  const std::vector<std::string> own = OwnBlock();
  // x64 mode must give the process's own block, entry for entry and in the same order.
  EXPECT_EQ(system.EnvironmentEntries("x64"), own);
  std::vector<std::string> expected;
  for (const std::string& entry : own) {
    // The search for = starts at position 1, so a name that begins with =, as some Windows block
    // entries do, keeps its first character.
    const std::string name = entry.substr(0, entry.find('=', 1));
    if (name == "ProgramFiles") {
      expected.push_back("ProgramFiles=" + programFilesX86);
    } else if (name == "CommonProgramFiles") {
      expected.push_back("CommonProgramFiles=" + commonX86);
    } else if (name == "PROCESSOR_ARCHITECTURE") {
      expected.push_back("PROCESSOR_ARCHITECTURE=x86");
    } else {
      expected.push_back(entry);
    }
  }
  // The added variable goes where Windows would set it in a sorted block (the platform's own test
  // shows where); this block is Wine's, not sorted, so only its presence is checked here.
  std::vector<std::string> win32 = system.EnvironmentEntries("Win32");
  const auto added = std::find(win32.begin(), win32.end(), "PROCESSOR_ARCHITEW6432=" + architecture);
  ASSERT_NE(added, win32.end());
  win32.erase(added);
  // With the added entry taken out, the rest must match the process's own block with the three
  // values swapped, in the same order.
  EXPECT_EQ(win32, expected);
  EXPECT_EQ(OwnBlock(), own);  // shown, never set
}

TEST_F(WindowsTextSystemTest, ExistenceTellsFilesFromFolders) {
  WriteWholeFile(scratch.Text() + "f.txt", "");
  EXPECT_TRUE(system.FileExists(scratch.Text() + "f.txt"));
  EXPECT_FALSE(system.FolderExists(scratch.Text() + "f.txt"));
  EXPECT_TRUE(system.FolderExists(scratch.Text()));
  // A folder is found with or without its trailing backslash.
  EXPECT_TRUE(system.FolderExists(scratch.Text().substr(0, scratch.Text().size() - 1)));
  // FileExists is false for a folder, just as FolderExists is false for a file.
  EXPECT_FALSE(system.FileExists(scratch.Text()));
  EXPECT_FALSE(system.FileExists(scratch.Text() + "missing.txt"));
  EXPECT_FALSE(system.FolderExists(scratch.Text() + "missing"));
}

}  // namespace
}  // namespace vantrel::script::testing
