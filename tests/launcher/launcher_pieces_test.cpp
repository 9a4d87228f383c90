// The launcher's Windows pieces on their own: the log file, the support folder, appended data and
// the stub, the language layer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "launcher_test_support.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/launcher/appended_data.h"
#include "vantrel/launcher/interpreter_engine.h"
#include "vantrel/launcher/language.h"
#include "vantrel/launcher/log_file.h"
#include "vantrel/launcher/message_table.h"
#include "vantrel/launcher/support_folder.h"
#include "vantrel/platform/win32_error.h"
#include "vantrel/script/command_names.h"
#include "vantrel/script/diagnostic_log.h"
#include "vantrel/script/pe_overlay.h"

namespace vantrel::launcher {
namespace {

namespace fs = std::filesystem;

using ::testing::ElementsAre;

// --- log file ---------------------------------------------------------------------------------

TEST(LogFile, LinesAreUtf16WithoutByteOrderMarkAndCrLf) {
  e2e::ScratchFolder scratch("log");
  const std::string path = (scratch / "Setup.LOG").string();
  // The old text is there so that the expected bytes prove the first write truncated the file
  // instead of appending to it.
  e2e::WriteFileBytes(path, "an old run's log that must go");
  {
    DiagnosticLog log;
    log.SwitchTo(path);
    // Each line becomes UTF-16 code units followed by CR LF; the empty line below leaves only
    // "\r\0\n\0" in the file.
    script::LogLine("<Vantrel>");
    script::LogLine("    caf\xe9");  // 8-bit text in the system code page
    script::LogLine("");
  }
  // The DiagnosticLog has gone out of scope, so this line must not reach the file: the expected
  // bytes end with the empty line.
  script::LogLine("after the run's log has gone");
  const std::string bytes = *e2e::ReadFileBytes(path);
  // Counts are in bytes: "<Vantrel>" is 9 characters plus CR LF, 11 code units, 22 bytes; "
  // caf" plus the 0xE9 byte is 8 characters plus CR LF, 20 bytes.
  const std::string expected = std::string("<\0V\0a\0n\0t\0r\0e\0l\0>\0\r\0\n\0", 22) +
                               std::string(" \0 \0 \0 \0c\0a\0f\0\xe9\0\r\0\n\0", 20) + std::string("\r\0\n\0", 4);
  EXPECT_EQ(bytes, expected);
}

TEST(LogFile, OnlyTheFirstWriteOfTheRunTruncatesAndNoHandleStaysOpen) {
  e2e::ScratchFolder scratch("log");
  const std::string path = (scratch / "log.txt").string();
  DiagnosticLog log;
  log.SwitchTo(path);
  script::LogLine("one");
  // Between writes nothing holds the file: it can be renamed away and a new one appears.
  ASSERT_TRUE(::MoveFileA(path.c_str(), (scratch / "moved.txt").string().c_str())) << ::GetLastError();
  script::LogLine("two");
  script::LogLine("three");
  // "two" did not truncate the moved file's replacement away from "one": only the run's first
  // write truncates.
  EXPECT_THAT(*e2e::ReadDiagnosticLog(scratch / "moved.txt"), ElementsAre("one"));
  EXPECT_THAT(*e2e::ReadDiagnosticLog(path), ElementsAre("two", "three"));
}

// A script moves the log (LOGGED) and back: the first file keeps the run's earlier lines, and a file
// that existed keeps what it held. Only the run's very first write truncates.
TEST(LogFile, SwitchingFilesAppendsToEachAfterTheFirstWrite) {
  e2e::ScratchFolder scratch("log");
  const std::string main = (scratch / "main.log").string();
  const std::string other = (scratch / "other.log").string();
  e2e::WriteFileBytes(main, std::string("o\0l\0d\0\r\0\n\0", 10));
  e2e::WriteFileBytes(other, std::string("k\0e\0p\0t\0\r\0\n\0", 12));
  DiagnosticLog log;
  // The first write after this call truncates main.log, so "old" is lost.
  log.SwitchTo(main);
  script::LogLine("launcher");
  // This is not the first write, so other.log is appended to and keeps "kept".
  log.SwitchTo(other);
  script::LogLine("script");
  // With an empty path the next line is written to no file; neither expectation below contains
  // "nowhere".
  log.SwitchTo("");
  script::LogLine("nowhere");
  // Returning to main.log appends "back" after "launcher".
  log.SwitchTo(main);
  script::LogLine("back");
  EXPECT_THAT(*e2e::ReadDiagnosticLog(main), ElementsAre("launcher", "back"));
  EXPECT_THAT(*e2e::ReadDiagnosticLog(other), ElementsAre("kept", "script"));
}

TEST(LogFile, AFirstWriteThatFailsDoesNotLeaveAnOldFileToAppendTo) {
  e2e::ScratchFolder scratch("log");
  const std::string path = (scratch / "log.txt").string();
  e2e::WriteFileBytes(path, std::string("o\0l\0d\0\r\0\n\0", 10));
  DiagnosticLog log;
  log.SwitchTo(path);
  {
    // Share mode 0 makes the logger's own open fail while this handle lives.
    platform::UniqueFile holder(::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder.valid());
    // The failed write throws nothing, and it does not count as the truncating first write.
    script::LogLine("lost while locked");  // swallowed
  }
  // This is the first write that succeeds, so it still truncates and "old" is gone.
  script::LogLine("first that arrives");
  EXPECT_THAT(*e2e::ReadDiagnosticLog(path), ElementsAre("first that arrives"));
  // The folder does not exist; the test only requires that the following write does not throw.
  log.SwitchTo((scratch / "no\\such\\folder\\log.txt").string());
  script::LogLine("never stops the run");
}

TEST(LogFile, RelativePathIsFixedAtStartAndThreadsNeverInterleave) {
  e2e::ScratchFolder scratch("log");
  char previous[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, previous);
  // The relative name is resolved against the current directory when SwitchTo is called, so the
  // directory is restored before any line is written.
  ASSERT_TRUE(::SetCurrentDirectoryA(scratch.Path().string().c_str()));
  DiagnosticLog log;
  log.SwitchTo("relative.log");
  ::SetCurrentDirectoryA(previous);

  const std::string line(200, 'x');
  std::vector<std::thread> threads;
  // 4 threads each write 100 lines of 200 'x', giving 400 lines; any interleaving would change the
  // count or break a line.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&line] {
      for (int i = 0; i < 100; ++i) script::LogLine(line);
    });
  }
  for (auto& thread : threads) thread.join();
  const auto lines = e2e::ReadDiagnosticLog(scratch / "relative.log");
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->size(), 400u);
  for (const auto& l : *lines) ASSERT_EQ(l, line);
}

// --- support folder ---------------------------------------------------------------------------

TEST(SupportFolder, NumbersSkipTakenNamesAndParentsAreCreated) {
  e2e::ScratchFolder scratch("sup");
  // The path ends with a backslash, and a\b does not exist yet: CreateSupportFolder creates it.
  const std::string temp = (scratch / "a\\b").string() + "\\";
  EXPECT_EQ(CreateSupportFolder(temp, false), temp + "oru1\\");
  EXPECT_EQ(CreateSupportFolder(temp, false), temp + "oru2\\");
  // A file named oru3 and a folder named oru4 both count as taken, so the next number is 5.
  e2e::WriteFileBytes(temp + "oru3", "a file");
  ::CreateDirectoryA((temp + "oru4").c_str(), nullptr);
  EXPECT_EQ(CreateSupportFolder(temp, true), temp + "oru5\\");
  EXPECT_TRUE(fs::is_directory(temp + "oru5"));
  // A file named blocker stands where a parent folder would have to be created, so creating the
  // support folder throws Win32Error.
  e2e::WriteFileBytes(scratch / "blocker", "a file where a folder should be");
  EXPECT_THROW(CreateSupportFolder((scratch / "blocker\\temp").string() + "\\", false), platform::Win32Error);
}

TEST(SupportFolder, DeletionEmptiesNestedReadOnlyContent) {
  e2e::ScratchFolder scratch("sup");
  const std::string support = CreateSupportFolder(scratch.Path().string() + "\\", false);
  e2e::WriteFileBytes(support + "sub\\deep\\plugin.dll", "p");
  ::SetFileAttributesA((support + "sub\\deep\\plugin.dll").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
  e2e::WriteFileBytes(support + "welcome.dfm", "w");
  EXPECT_TRUE(DeleteSupportFolder(support));
  EXPECT_FALSE(fs::exists(support));
}

// --- appended data and the stub ---------------------------------------------------------------

// Both shipped images end with their last section: anything after it would be read as payload.
TEST(AppendedData, TheShippedStubAndLibraryCarryNothingAfterTheirImage) {
  for (const char* name : {"setup.exe", "oru.lib"}) {
    const std::string path = testing::BinFile(name);
    const auto where = LocateAppendedData(path);
    ASSERT_TRUE(where) << name;
    // On failure the message prints how many bytes follow the image.
    EXPECT_FALSE(where->Present()) << name << ": " << where->fileSize - where->imageEnd << " bytes after the image";
    EXPECT_EQ(where->imageEnd, where->fileSize) << name;
  }
}

TEST(AppendedData, ReadsExactlyWhatWasAppended) {
  e2e::ScratchFolder scratch("app");
  const std::string path = (scratch / "setup.exe").string();
  std::string tail;
  // 70000 bytes of a varying pattern, so a read at the wrong offset or of the wrong length gives
  // different bytes.
  for (int i = 0; i < 70000; ++i) tail += static_cast<char>(i * 31 + 7);
  e2e::WriteFileBytes(path, *e2e::ReadFileBytes(testing::BinFile("setup.exe")) + tail);
  const auto where = LocateAppendedData(path);
  ASSERT_TRUE(where);
  EXPECT_EQ(where->Size(), tail.size());
  EXPECT_EQ(ReadAppendedData(path, *where), tail);

  // A file that is not an executable image and a missing file both give nullopt instead of
  // throwing.
  e2e::WriteFileBytes(scratch / "text.exe", "not an executable image");
  EXPECT_EQ(LocateAppendedData((scratch / "text.exe").string()), std::nullopt);
  EXPECT_EQ(LocateAppendedData((scratch / "missing.exe").string()), std::nullopt);
}

// --- language ---------------------------------------------------------------------------------

TEST(Language, SystemLanguageNamesAndDefaults) {
  EXPECT_EQ(LanguageName(1031), "German");
  // 2057 and 3084 are sublanguages that map to their base language's name.
  EXPECT_EQ(LanguageName(2057), "English");  // English (United Kingdom) through the system's name
  EXPECT_EQ(LanguageName(3084), "French");   // French (Canada)
  // An id the system does not know falls back to "English".
  EXPECT_EQ(LanguageName(0x7FFF), "English");
  EXPECT_NE(DefaultLanguageId(true, false), 0);
  EXPECT_NE(DefaultLanguageId(false, true), 0);
  EXPECT_EQ(UserLanguageName(), LanguageName(DefaultLanguageId(true, false)));
}

TEST(Language, MessageFilesPickTheUsersLanguageBlock) {
  e2e::ScratchFolder scratch("lang");
  auto record = [](const std::string& tag) {
    std::string out;
    // A record holds kMessageSlotCount lines, each the tag followed by its slot index.
    for (std::size_t k = 0; k < kMessageSlotCount; ++k) out += tag + std::to_string(k) + "\r\n";
    return out;
  };
  const std::string user = UserLanguageName();
  const std::string path = (scratch / "shared.translations.x").string();
  // The first record has no name line, and each later record follows a line naming its language;
  // Message(1) must come from the record after the user's language name.
  e2e::WriteFileBytes(path, record("first ") + "Klingon\r\n" + record("kl ") + user + "\r\n" + record("user ") +
                                "Zulu\r\n" + record("zu "));
  LoadMessageTable(path);
  EXPECT_EQ(Message(1), "user 1");
  // After the reset, the failed load must leave the built-in text in slot 1.
  ResetProcessMessages();
  EXPECT_THROW(LoadMessageTable((scratch / "missing").string()), platform::Win32Error);
  EXPECT_EQ(Message(1), "Setup resource not found");
}

TEST(Language, AppendedMessageFileIsStagedAndRemoved) {
  e2e::ScratchFolder scratch("lang");
  const std::string temp = scratch.Path().string() + "\\";
  const std::string library = (scratch / "oru.lib").string();
  const std::string clean = *e2e::ReadFileBytes(testing::BinFile("oru.lib"));
  e2e::WriteFileBytes(library, clean);
  // The shipped oru.lib has nothing appended, so there is no message file to load.
  EXPECT_FALSE(LoadAppendedMessageTable(library, temp));
  EXPECT_FALSE(LoadAppendedMessageTable((scratch / "missing.lib").string(), temp));
  // Two CR LF lines appended fill slots 0 and 1; slot 2 is then read back as the empty string.
  e2e::WriteFileBytes(library, clean + "zero\r\none\r\n");
  EXPECT_TRUE(LoadAppendedMessageTable(library, temp));
  EXPECT_EQ(Message(0), "zero");
  EXPECT_EQ(Message(1), "one");
  EXPECT_EQ(Message(2), "");
  // The file staged as lang.loc in the temp folder is removed after loading.
  EXPECT_FALSE(fs::exists(temp + "lang.loc"));
  // The reset keeps the appended messages from leaking into later tests.
  ResetProcessMessages();
}

// --- command names ----------------------------------------------------------------------------

// Every command the shipped engine has a handler for is a name the setup builder knows.
TEST(EngineCommands, EveryRegisteredNameIsKnownToTheBuilder) {
  script::CommandTable table;
  RegisterEngineCommands(table);
  std::vector<std::string_view> registered;
  for (const std::string_view name : script::KnownCommandNames()) {
    if (table.Find(name) != nullptr) registered.push_back(name);
  }
  // The count of known names that have a handler must equal the table size, so every handler in
  // the table is under a name the builder knows; on failure the matching names are printed.
  EXPECT_EQ(registered.size(), table.Size()) << ::testing::PrintToString(registered);
}

}  // namespace
}  // namespace vantrel::launcher
