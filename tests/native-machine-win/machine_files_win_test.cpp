// Files and folders of the Windows machine against a scratch folder: copies with progress and
// cancel, moves, attributes and times, a file held open by someone else, listings, whole-file
// writes and appends, version resources, dates and restart schedules.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#undef CopyFile
#undef MoveFile
#undef DeleteFile

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "vantrel/native/win/windows_machine.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/testing/scratch_folder.h"

namespace vantrel::native::win {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::UnorderedElementsAre;

// The fixture runs each test against the real Windows machine in a fresh scratch folder. root is
// initialized from scratch, which is declared above it and so is built first. Paths are formed as
// root plus a backslash-separated tail, as in root + "dst\\plain.bin".
class MachineFiles : public ::testing::Test {
 protected:
  std::shared_ptr<Machine> machine = MakeWindowsMachine();
  vantrel::testing::ScratchFolder scratch{"machine"};
  std::string root = scratch.Text();

  // Make writes the file through the scratch folder, taking a forward-slash relative path, and
  // returns its full path.
  std::string Make(const std::string& relative, const std::string& bytes) {
    return scratch.File(relative, bytes).string();
  }
  // A missing or unreadable file reads as "<missing>", so it never compares equal to real content,
  // not even an empty file.
  std::string Read(const std::string& path) { return machine->ReadFile(path).value_or("<missing>"); }
  bool Exists(const std::string& path) { return machine->GetFileInfo(path).has_value(); }
};

// Bytes that show a shifted or repeated block: each 4-byte word holds its own offset.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // Byte i takes byte (i % 4) of i itself, so an aligned word holds its own offset. For example,
  // offsets 0x104..0x107 hold 04 01 00 00, which is 0x104 read little-endian.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i >> ((i % 4) * 8)) & 0xFF);
  return bytes;
}

TEST_F(MachineFiles, CopyReportsGrowingTotalsUpToTheSizeAndReplacesTheTarget) {
  // An odd size, 3 MiB plus 17 bytes, so the last reported total has to match the exact byte
  // count.
  const std::string bytes = Pattern(3 * 1024 * 1024 + 17);
  const std::string source = Make("src/big.bin", bytes);
  const std::string target = Make("dst/big.bin", "old and shorter");
  std::vector<std::uint64_t> totals;
  ASSERT_EQ(machine->CopyFile(source, target,
                              [&](std::uint64_t t) {
                                totals.push_back(t);
                                return true;
                              }),
            kOk);
  EXPECT_EQ(Read(target), bytes);
  ASSERT_FALSE(totals.empty());
  // The totals must never decrease, and the last one must equal the full size.
  EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
  EXPECT_EQ(totals.back(), bytes.size());

  // Without a callback, and from a source that is missing.
  EXPECT_EQ(machine->CopyFile(source, root + "dst\\plain.bin", {}), kOk);
  EXPECT_EQ(Read(root + "dst\\plain.bin"), bytes);
  EXPECT_EQ(machine->CopyFile(root + "none.bin", root + "dst\\none.bin", {}), kErrorFileNotFound);
  EXPECT_FALSE(Exists(root + "dst\\none.bin"));
}

TEST_F(MachineFiles, CancelledCopyFailsAndLeavesNoCompleteTarget) {
  const std::string bytes = Pattern(2 * 1024 * 1024);
  const std::string source = Make("cancel/src.bin", bytes);
  struct Case {
    const char* name;
    bool throws;
  };
  for (const Case c : {Case{"stop.bin", false}, Case{"throw.bin", true}}) {
    SCOPED_TRACE(c.name);
    const std::string target = root + "cancel\\" + c.name;
    int calls = 0;
    // One callback serves both cases: it returns false to stop, or it throws. calls shows how
    // often the copy asked again after being told to stop.
    const CopyProgress stop = [&](std::uint64_t) {
      ++calls;
      if (c.throws) throw std::runtime_error("callback failed");
      return false;
    };
    if (c.throws) {
      // A throwing callback must reach the caller as the same exception, not as an error code.
      EXPECT_THROW((void)machine->CopyFile(source, target, stop), std::runtime_error);
    } else {
      const ErrorCode code = machine->CopyFile(source, target, stop);
      // Either cancel code is accepted because the system may report the stop with either one.
      EXPECT_THAT(code, ::testing::AnyOf(kErrorRequestAborted, kErrorCancelled));
    }
    EXPECT_EQ(calls, 1) << "the copy goes on after the callback said stop";
    // The system removes what it wrote of a cancelled copy.
    EXPECT_FALSE(Exists(target) && Read(target) == bytes);
    // The streamed message is built only when the expectation fails, that is, when the target
    // exists, so GetFileInfo has a value to dereference there.
    EXPECT_FALSE(Exists(target)) << "partial target left behind, " << machine->GetFileInfo(target)->size << " bytes";
  }
}

TEST_F(MachineFiles, MoveAcrossFoldersReplacesOnlyWhenAsked) {
  const std::string from = Make("a/one.txt", "one");
  Make("b/two.txt", "two");
  ASSERT_EQ(machine->MoveFile(from, root + "b\\moved.txt", false), kOk);
  EXPECT_FALSE(Exists(from));
  EXPECT_EQ(Read(root + "b\\moved.txt"), "one");

  // Without replace, moving onto an existing file fails with either "exists" code and leaves the
  // target's bytes untouched.
  EXPECT_THAT(machine->MoveFile(root + "b\\moved.txt", root + "b\\two.txt", false),
              ::testing::AnyOf(kErrorAlreadyExists, kErrorFileExists));
  EXPECT_EQ(Read(root + "b\\two.txt"), "two");
  ASSERT_EQ(machine->MoveFile(root + "b\\moved.txt", root + "b\\two.txt", true), kOk);
  EXPECT_EQ(Read(root + "b\\two.txt"), "one");
  EXPECT_FALSE(Exists(root + "b\\moved.txt"));
  EXPECT_EQ(machine->MoveFile(root + "b\\gone.txt", root + "b\\x.txt", true), kErrorFileNotFound);
}

TEST_F(MachineFiles, AttributesTimesAndDeletion) {
  const std::string path = Make("attr.txt", "abc");
  const std::string folder = scratch.Folder("attr-folder").string();
  auto info = machine->GetFileInfo(path);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->size, 3u);
  EXPECT_FALSE(info->directory);
  EXPECT_TRUE(machine->GetFileInfo(folder)->directory);
  EXPECT_FALSE(machine->GetFileInfo(root + "missing.txt"));

  // kAll sets four attributes at once, so the read-back has to return exactly that combination.
  constexpr std::uint32_t kAll = attribute::kReadOnly | attribute::kHidden | attribute::kSystem | attribute::kArchive;
  ASSERT_EQ(machine->SetAttributes(path, kAll), kOk);
  EXPECT_EQ(machine->GetFileInfo(path)->attributes, kAll);
  // A read-only file must refuse deletion with access denied until its attributes are cleared.
  EXPECT_EQ(machine->DeleteFile(path), kErrorAccessDenied) << "a read-only file is deleted";
  EXPECT_EQ(machine->SetAttributes(path, attribute::kNormal), kOk);
  // Windows reads back NORMAL; Wine reports every plain file as ARCHIVE.
  EXPECT_THAT(machine->GetFileInfo(path)->attributes, ::testing::AnyOf(attribute::kNormal, attribute::kArchive));

  // 2021-01-02 03:04:05.5 UTC, and a folder's time.
  constexpr std::uint64_t kTime = 132540134455000000ull;
  ASSERT_EQ(machine->SetFileTime(path, kTime), kOk);
  EXPECT_EQ(machine->GetFileInfo(path)->lastWrite, kTime);
  // Folder times are set and read back as well, not only file times.
  ASSERT_EQ(machine->SetFileTime(folder, kTime), kOk);
  EXPECT_EQ(machine->GetFileInfo(folder)->lastWrite, kTime);
  EXPECT_EQ(machine->SetFileTime(root + "missing.txt", kTime), kErrorFileNotFound);

  EXPECT_EQ(machine->DeleteFile(path), kOk);
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(machine->DeleteFile(path), kErrorFileNotFound);
}

// What another holder's handle allows, by the sharing it grants. Measured under Wine: without
// sharing, opens, deletes and renames all fail with a sharing violation; a holder that shares
// deletion (as a running program's image does) still blocks exclusive opens but lets the file be
// renamed aside, which is what moving a locked target out of the way relies on.
TEST_F(MachineFiles, FilesHeldOpenByOthers) {
  const std::string free = Make("free.txt", "free");
  EXPECT_TRUE(machine->CanOpenExclusively(free));
  EXPECT_FALSE(machine->CanOpenExclusively(root + "missing.txt"));
  const struct Case {
    const char* name;
    DWORD share;
    ErrorCode rename;
    ErrorCode overwrite;
  } cases[] = {
      {"no sharing", 0, kErrorSharingViolation, kErrorSharingViolation},
      {"shares deletion", FILE_SHARE_DELETE, kOk, kErrorSharingViolation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own file, and the aside name is that file's path with ".0" appended.
    const std::string path = Make(std::string(c.name) + ".txt", "held");
    const std::string aside = path + ".0";
    {
      // The holder opens the file with read and write access and the case's sharing flags, and it
      // keeps that handle until the braces close. Every check inside runs against the held file.
      platform::UniqueFile holder(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, c.share, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(holder);
      EXPECT_FALSE(machine->CanOpenExclusively(path));
      EXPECT_FALSE(machine->ReadFile(path));
      EXPECT_TRUE(machine->GetFileInfo(path)) << "its size and attributes can still be read";
      EXPECT_EQ(machine->CopyFile(free, path, {}), c.overwrite);
      EXPECT_EQ(machine->MoveFile(path, aside, false), c.rename);
    }
    // After a successful rename the bytes live at the aside name; otherwise they are still at the
    // original path.
    const std::string now = c.rename == kOk ? aside : path;
    EXPECT_EQ(Read(now), "held");
    EXPECT_TRUE(machine->CanOpenExclusively(now)) << "once the holder is gone";
    EXPECT_TRUE(Exists(now)) << "checking closes the handle without deleting";
  }
  const std::string held = Make("delete.txt", "held");
  // A read-only holder that grants no sharing still blocks deletion.
  platform::UniqueFile holder(
      ::CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_EQ(machine->DeleteFile(held), kErrorSharingViolation);
}

// Moving aside what an uninstall deletes: only a file a delete could take goes, the rest stays
// where it is with its bytes.
TEST_F(MachineFiles, MoveAsideTakesOnlyWhatADeleteCouldTake) {
  const struct Case {
    const char* name;
    // MAXDWORD is the marker for "no holder": with it, no handle is opened in the case.
    DWORD holderShare;  // kNoHolder: nobody holds it
    bool readOnly;
    bool asideTaken;
    ErrorCode expected;
  } cases[] = {
      {"free", MAXDWORD, false, false, kOk},
      {"read-only", MAXDWORD, true, false, kErrorAccessDenied},
      {"held without sharing", 0, false, false, kErrorSharingViolation},
      {"held sharing everything", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, false,
       kErrorSharingViolation},
      {"aside name taken", MAXDWORD, false, true, kErrorAlreadyExists},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Make(std::string(c.name) + ".dll", "bytes of " + std::string(c.name));
    const std::string aside = path + ".~kept.1";
    // A file already sitting at the aside name must stay in place with its own bytes.
    if (c.asideTaken) Make(std::string(c.name) + ".dll.~kept.1", "someone else's");
    if (c.readOnly) {
      ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    {
      platform::UniqueFile holder;
      if (c.holderShare != MAXDWORD) {
        holder = platform::UniqueFile(::CreateFileA(path.c_str(), GENERIC_READ, c.holderShare, nullptr, OPEN_EXISTING,
                                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(holder);
      }
      const ErrorCode result = machine->MoveAside(path, aside);
      if (c.expected == kErrorAlreadyExists) {
        // Either "exists" code is accepted for a taken aside name.
        EXPECT_TRUE(result == kErrorAlreadyExists || result == kErrorFileExists) << result;
      } else {
        EXPECT_EQ(result, c.expected);
      }
    }
    // Only a successful move takes the bytes to the aside name; in every other case the original
    // stays with its bytes.
    const bool moved = c.expected == kOk;
    EXPECT_EQ(Read(moved ? aside : path), "bytes of " + std::string(c.name));
    EXPECT_EQ(Exists(path), !moved);
    if (c.asideTaken) {
      EXPECT_EQ(Read(aside), "someone else's");
    }
    if (c.readOnly) ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(MachineFiles, CopyToANewFileNeverTouchesOneThatIsThere) {
  const std::string source = Make("src/new.bin", Pattern(70000));
  const std::string there = Make("dst/there.bin", "already there");
  // With a target already present the copy fails with kErrorFileExists and the existing bytes stay
  // as they were.
  EXPECT_EQ(machine->CopyToNewFile(source, there, {}), kErrorFileExists);
  EXPECT_EQ(Read(there), "already there");
  std::uint64_t total = 0;
  ASSERT_EQ(machine->CopyToNewFile(source, root + "dst\\new.bin",
                                   [&](std::uint64_t t) {
                                     total = t;
                                     return true;
                                   }),
            kOk);
  EXPECT_EQ(Read(root + "dst\\new.bin"), Pattern(70000));
  // The callback keeps only the latest total, which must be the full 70000 bytes.
  EXPECT_EQ(total, 70000u) << "the final total is reported";
}

// A run holds its journal open: others may still append to it and read it, but not delete it or
// open it exclusively, and the hold ends with its owner.
TEST_F(MachineFiles, HeldFileTakesAppendsButRefusesExclusiveUse) {
  const std::string path = root + "journal.log";
  {
    // The hold is a shared_ptr<void>; the file stays held until its last copy is released at the
    // closing brace.
    std::shared_ptr<void> hold = machine->HoldOpen(path);
    ASSERT_TRUE(hold);
    EXPECT_TRUE(Exists(path)) << "holding creates the file";
    // The held file still accepts an append through another open and can be read at once.
    EXPECT_EQ(machine->AppendFile(path, "one\r\n"), kOk);
    EXPECT_EQ(machine->ReadFile(path), "one\r\n");
    EXPECT_FALSE(machine->CanOpenExclusively(path));
    EXPECT_EQ(machine->DeleteFile(path), kErrorSharingViolation);
  }
  EXPECT_TRUE(machine->CanOpenExclusively(path));
  EXPECT_EQ(machine->DeleteFile(path), kOk);
  // The journal is written through one handle kept open beside the hold: every append lands at
  // the end, also after others appended, and is readable at once.
  {
    std::shared_ptr<void> hold = machine->HoldOpen(path);
    // The appender is a second handle next to the hold, and writes through it land after bytes
    // that others appended meanwhile.
    const auto appender = machine->OpenForAppend(path);
    ASSERT_TRUE(appender);
    EXPECT_EQ(appender->Append("one\n"), kOk);
    EXPECT_EQ(machine->AppendFile(path, "other\n"), kOk);
    EXPECT_EQ(appender->Append("two\n"), kOk);
    EXPECT_EQ(machine->ReadFile(path), "one\nother\ntwo\n");
    EXPECT_EQ(machine->DeleteFile(path), kErrorSharingViolation);
  }
  // Exclusive use returns only when both the hold and the appender are gone.
  EXPECT_TRUE(machine->CanOpenExclusively(path)) << "both handles are gone with their owners";
  // With the parent folder missing, OpenForAppend returns null.
  EXPECT_FALSE(machine->OpenForAppend(root + "missing\\journal.log")) << "no folder, no appender";
}

TEST_F(MachineFiles, FoldersAndListings) {
  const std::string folder = root + "tree";
  ASSERT_EQ(machine->CreateFolder(folder), kOk);
  EXPECT_EQ(machine->CreateFolder(folder), kErrorAlreadyExists);
  EXPECT_EQ(machine->CreateFolder(root + "no\\parent"), kErrorPathNotFound);
  EXPECT_TRUE(machine->FolderIsEmpty(folder));
  // A trailing backslash on the folder path gives the same answer.
  EXPECT_TRUE(machine->FolderIsEmpty(folder + "\\"));
  EXPECT_FALSE(machine->FolderIsEmpty(root + "missing")) << "a folder that is not there is not called empty";

  Make("tree/a.txt", "12");
  Make("tree/b.log", "123");
  Make("tree/sub/c.txt", "1234");
  Make("tree/sub/deeper/d.txt", "12345");
  // A folder whose name matches "*.txt" must not show up in file listings, only in ListFolders.
  scratch.Folder("tree/empty.txt");  // a folder matching the mask is not listed
  EXPECT_FALSE(machine->FolderIsEmpty(folder));
  // RemoveFolder reports a non-empty folder with the raw Win32 code.
  EXPECT_EQ(machine->RemoveFolder(folder), ERROR_DIR_NOT_EMPTY);

  // Without recursion only the top file matches, and its relative part is the empty string.
  EXPECT_THAT(machine->ListFiles(folder, "*.txt", false),
              ElementsAre(AllOf(Field(&FoundFile::path, root + "tree\\a.txt"), Field(&FoundFile::relative, ""),
                                Field(&FoundFile::size, 2u))));
  const auto all = machine->ListFiles(folder + "\\", "*.txt", true);
  std::vector<std::string> relatives;
  // Each result is rebuilt as relative part plus file name. For example, path root +
  // "tree\\sub\\deeper\\d.txt" with relative "sub\\deeper\\" gives "sub\\deeper\\d.txt".
  for (const auto& f : all) relatives.push_back(f.relative + f.path.substr(f.path.rfind('\\') + 1));
  EXPECT_THAT(relatives, UnorderedElementsAre("a.txt", "sub\\c.txt", "sub\\deeper\\d.txt"));
  EXPECT_EQ(all.front().relative, "") << "the folder's own files come before its sub-folders'";
  EXPECT_THAT(machine->ListFolders(folder).value_or(std::vector<std::string>{"<none>"}),
              UnorderedElementsAre(root + "tree\\sub", root + "tree\\empty.txt"));
  EXPECT_FALSE(machine->ListFolders(root + "missing"));
  EXPECT_TRUE(machine->ListFiles(root + "missing", "*", true).empty());

  EXPECT_EQ(machine->RemoveFolder(root + "tree\\empty.txt"), kOk);
  EXPECT_FALSE(Exists(root + "tree\\empty.txt"));
}

TEST_F(MachineFiles, WholeFileWritesAppendsAndCuts) {
  const std::string path = root + "log.bin";
  // Six bytes including a NUL, a CR LF pair and 0xFF, to check that nothing is cut at a NUL or
  // translated.
  const std::string binary("a\0b\r\n\xff", 6);
  ASSERT_EQ(machine->AppendFile(path, binary), kOk) << "append creates a missing file";
  ASSERT_EQ(machine->AppendFile(path, "tail"), kOk);
  EXPECT_EQ(Read(path), binary + "tail");
  // Truncating to 3 keeps "a\0b".
  ASSERT_EQ(machine->TruncateFile(path, 3), kOk);
  EXPECT_EQ(Read(path), binary.substr(0, 3));
  ASSERT_EQ(machine->WriteFile(path, "new"), kOk);
  EXPECT_EQ(Read(path), "new");
  // Writing an empty string leaves an existing, zero-length file, which reads back as "" rather
  // than "<missing>".
  ASSERT_EQ(machine->WriteFile(path, ""), kOk);
  EXPECT_EQ(Read(path), "");
  // A hidden or system file (an INI file, say) is rewritten in place and keeps its attributes.
  constexpr std::uint32_t kHiddenSystem = attribute::kHidden | attribute::kSystem;
  ASSERT_EQ(machine->SetAttributes(path, kHiddenSystem), kOk);
  ASSERT_EQ(machine->WriteFile(path, "hidden"), kOk);
  EXPECT_EQ(Read(path), "hidden");
  EXPECT_EQ(machine->GetFileInfo(path)->attributes & kHiddenSystem, kHiddenSystem);
  EXPECT_EQ(machine->TruncateFile(root + "missing.bin", 0), kErrorFileNotFound);
  EXPECT_EQ(machine->WriteFile(root + "no\\such\\folder.bin", "x"), kErrorPathNotFound);
  EXPECT_EQ(machine->AppendFile(root + "no\\such\\folder.bin", "x"), kErrorPathNotFound);
  EXPECT_FALSE(machine->ReadFile(root + "missing.bin"));
}

// The path of the running test program, read into a zeroed MAX_PATH buffer.
std::string ProgramPath() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

TEST_F(MachineFiles, VersionResources) {
  const std::string program = ProgramPath();
  // zero_version.dll is expected in the same folder as the test program.
  const std::string zero = program.substr(0, program.rfind('\\') + 1) + "zero_version.dll";
  struct Case {
    std::string path;
    std::optional<FileVersion> version;
  };
  const Case cases[] = {
      {program, FileVersion{{2, 71, 828, 18284}}},
      {zero, std::nullopt},  // 0.0.0.0 counts as none
      {Make("plain.txt", "no resource"), std::nullopt},
      {root + "missing.exe", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Every case's file must exist, except the one meant to be missing.
    ASSERT_TRUE(Exists(c.path) || c.path.ends_with("missing.exe"));
    const auto version = machine->ReadVersion(c.path);
    // Either both the read and the expectation have a version, or neither does; only then are the
    // values compared.
    ASSERT_EQ(version.has_value(), c.version.has_value());
    if (version) {
      EXPECT_EQ(*version, *c.version);
    }
  }
}

TEST_F(MachineFiles, FileTimesInTheSystemLocalesShortDateAndLongTime) {
  // 2021-01-02 03:04:05 UTC: winter in both hemispheres' usual zones changes nothing below.
  constexpr std::uint64_t kTime = 132540134450000000ull;
  // Splits the 64-bit tick count into the low and high halves that FILETIME stores.
  FILETIME utc{static_cast<DWORD>(kTime & 0xFFFFFFFF), static_cast<DWORD>(kTime >> 32)};
  FILETIME localTime{};
  SYSTEMTIME local{};
  ASSERT_TRUE(::FileTimeToLocalFileTime(&utc, &localTime) && ::FileTimeToSystemTime(&localTime, &local));
  char date[64] = {};
  char time[64] = {};
  ::GetDateFormatA(LOCALE_SYSTEM_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, sizeof date);
  ::GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &local, nullptr, time, sizeof time);
  const std::string text = machine->FormatFileTime(kTime);
  // The expected text is built by the same Win32 steps: convert UTC to local time, then take the
  // system locale's short date and time separated by one space.
  EXPECT_EQ(text, std::string(date) + " " + time);
  EXPECT_THAT(text, ::testing::HasSubstr("2021"));
  EXPECT_THAT(text, ::testing::HasSubstr(":05")) << "the long time has seconds";
  // The largest 64-bit value gives an empty string rather than a date.
  EXPECT_EQ(machine->FormatFileTime(0xFFFFFFFFFFFFFFFFull), "");
}

// MULTI_SZ text as its strings.
std::vector<std::string> Strings(const std::string& bytes) {
  // Splits at each NUL, so adjacent NULs give empty strings and a final run with no NUL is kept.
  // For example, "a\0\0\0" gives {"a", "", ""}.
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) {
      out.push_back(bytes.substr(start));
      break;
    }
    out.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

TEST_F(MachineFiles, RestartScheduleEntriesInTheSystemsFormat) {
  constexpr char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  constexpr char kPending[] = "PendingFileRenameOperations";
  machine->SetBitness("x64");
  // The restart queue is saved first so the test can put the system value back afterwards.
  const auto before = machine->ReadValue(RegistryRoot::kLocalMachine, kSessionManager, kPending);
  const std::string replacement = Make("new.dll", "new");
  const std::string target = Make("old.dll", "old");
  const std::string doomed = Make("doomed.dll", "doomed");
  ASSERT_EQ(machine->ScheduleAtRestart(replacement, target), kOk);
  // An empty target schedules the file for deletion at restart.
  ASSERT_EQ(machine->ScheduleAtRestart(doomed, ""), kOk);
  const auto after = machine->ReadValue(RegistryRoot::kLocalMachine, kSessionManager, kPending);
  // Nothing is done before the restart; the queue is put back as it was.
  if (before) {
    EXPECT_EQ(machine->WriteValue(RegistryRoot::kLocalMachine, kSessionManager, kPending, *before), kOk);
  } else {
    EXPECT_EQ(machine->DeleteValue(RegistryRoot::kLocalMachine, kSessionManager, kPending), kOk);
  }
  ASSERT_TRUE(after);
  EXPECT_EQ(after->type, regtype::kMultiString);
  const auto entries = Strings(after->bytes);
  // Pairs of (source, "!" + target) or (source, "") for a deletion, then the list's own end.
  ASSERT_GE(entries.size(), 5u);
  const std::vector<std::string> last(entries.end() - 5, entries.end());
  EXPECT_THAT(last, ElementsAre("\\??\\" + replacement, "!\\??\\" + target, "\\??\\" + doomed, "", ""));
  // Scheduling touches nothing now: the target keeps its old bytes and the doomed file is still
  // there.
  EXPECT_EQ(Read(target), "old");
  EXPECT_TRUE(Exists(doomed));
}

}  // namespace
}  // namespace vantrel::native::win
