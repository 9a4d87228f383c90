// The four files on a machine: exact bytes, repair of a set torn by an end of the process, the
// flush from memory, the log base, NativeInstalled and what an assignment of NATIVE_LOGGING does.
#include <gtest/gtest.h>

#include <stdexcept>

#include "variable_host.h"
#include "vantrel/native/testing/fake_machine.h"
#include "vantrel/native/undo_log.h"

namespace vantrel::native {
namespace {

using testing::FakeMachine;

// Checks the four files of an undo log, one line per record in each. The files are element names,
// data, weight and bitness, in LogFileNames order. AppendUndoLog writes the files in that order.
// ReadUndoLog trims a set whose line counts disagree back to its whole records, both in memory and
// on disk. CompleteLogExists and FlushUndoLog create the files. LogBase picks between
// NATIVE_LOGGING and the cache base. NativeInstalled combines the logs with a registry
// registration. OnNativeLoggingAssigned flushes pending records to the old base before the
// variable changes. FakeMachine's FailNext and Snapshot show where a write stops and what is left
// behind.
constexpr const char* kCache = "C:\\ProgramData\\Orbelle\\Cache\\{REV}\\";
constexpr const char* kBase = "C:\\ProgramData\\Orbelle\\Cache\\{REV}\\{PRODUCT}";
constexpr const char* kRegistration = "SOFTWARE\\Orbelle\\Vantrel\\Ident.Cache\\{PRODUCT}";

// The third record's data holds a CR LF inside quotes, which must not split it into two lines.
const std::vector<UndoRecord> kRecords = {
    {"Delete Folder", "\"C:\\Program Files\\Acme\"", "1024", "Win32"},
    {"Delete Registry", "-2147483646,Software\\Acme,Path,Software\\Acme", "1024", "x64"},
    {"Remove INI Entry", "\"C:\\a.ini,S,k,\"\"v\r\nw\"\"\"", "10240", "Win32"},
};

// A missing file reads as "<missing>", so a comparison also fails when a file was not created.
std::string FileText(FakeMachine& machine, const std::string& path) { return machine.ReadFile(path).value_or("<missing>"); }

TEST(UndoLogFilesTest, AppendedRecordsAreExactlyTheFourFilesAndReadBack) {
  FakeMachine machine;
  machine.AddFolder(kCache);
  ASSERT_EQ(AppendUndoLog(machine, kBase, {kRecords[0]}), kOk);
  ASSERT_EQ(AppendUndoLog(machine, kBase, {kRecords[1], kRecords[2]}), kOk);
  const auto names = LogFileNames(kBase);
  EXPECT_EQ(names[1], std::string(kBase) + ".native.data.log");
  EXPECT_EQ(FileText(machine, names[0]), "Delete Folder\r\nDelete Registry\r\nRemove INI Entry\r\n");
  // The CR LF is written as #13#10 between a closing and a reopening quote, so each record stays
  // one line and reads back unchanged.
  EXPECT_EQ(FileText(machine, names[1]),
            "\"C:\\Program Files\\Acme\"\r\n-2147483646,Software\\Acme,Path,Software\\Acme\r\n"
            "\"C:\\a.ini,S,k,\"\"v\"#13#10\"w\"\"\"\r\n");
  EXPECT_EQ(FileText(machine, names[2]), "1024\r\n1024\r\n10240\r\n");
  EXPECT_EQ(FileText(machine, names[3]), "Win32\r\nx64\r\nWin32\r\n");

  const auto read = ReadUndoLog(machine, kBase);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->repaired);
  EXPECT_EQ(read->records, kRecords);
}

TEST(UndoLogFilesTest, AMisalignedSetIsCutBackToItsWholeRecords) {
  const auto names = LogFileNames(kBase);
  const struct {
    const char* what;
    std::size_t file;
    std::string extra;  // appended to that file after the first two records
  } cases[] = {
      {"one more line in the elements", 0, "Delete File\r\n"},
      {"one more line in the data", 1, "C:\\x\r\n"},
      {"a torn weight line", 2, "10"},
      {"a torn bitness line ending in CR", 3, "Win32\r"},
  };
  // Reference machine with two whole records: each repaired file must match it byte for byte.
  FakeMachine clean;
  clean.AddFolder(kCache);
  ASSERT_EQ(AppendUndoLog(clean, kBase, {kRecords[0], kRecords[1]}), kOk);
  for (const auto& c : cases) {
    FakeMachine machine;
    machine.AddFolder(kCache);
    ASSERT_EQ(AppendUndoLog(machine, kBase, {kRecords[0], kRecords[1]}), kOk);
    ASSERT_EQ(machine.AppendFile(names[c.file], c.extra), kOk);

    const auto read = ReadUndoLog(machine, kBase);
    ASSERT_TRUE(read) << c.what;
    EXPECT_TRUE(read->repaired) << c.what;
    EXPECT_EQ(read->records, (std::vector<UndoRecord>{kRecords[0], kRecords[1]})) << c.what;
    // Cut on disk too, so that the next append starts on a whole line.
    for (std::size_t f = 0; f < 4; ++f) EXPECT_EQ(FileText(machine, names[f]), FileText(clean, names[f])) << c.what;
    // A second read finds the files aligned, which proves the trim was written to disk.
    EXPECT_FALSE(ReadUndoLog(machine, kBase)->repaired) << c.what;
  }
}

TEST(UndoLogFilesTest, AnAppendStoppedBetweenFilesLeavesTheOlderRecords) {
  const auto names = LogFileNames(kBase);
  for (std::size_t failing = 0; failing < 4; ++failing) {
    FakeMachine machine;
    machine.AddFolder(kCache);
    ASSERT_EQ(AppendUndoLog(machine, kBase, {kRecords[0]}), kOk);
    // The second append fails on file number failing, after the files before it in order were
    // written.
    machine.FailNext(names[failing], kErrorAccessDenied);
    EXPECT_EQ(AppendUndoLog(machine, kBase, {kRecords[1], kRecords[2]}), kErrorAccessDenied);
    const auto read = ReadUndoLog(machine, kBase);
    ASSERT_TRUE(read);
    // When the first file fails, nothing of the new records is written and no repair is needed.
    // Any later failure leaves extra lines that must be trimmed.
    EXPECT_EQ(read->repaired, failing != 0) << failing;
    EXPECT_EQ(read->records, std::vector<UndoRecord>{kRecords[0]}) << failing;
    // The next append lines up again.
    ASSERT_EQ(AppendUndoLog(machine, kBase, {kRecords[2]}), kOk);
    EXPECT_EQ(ReadUndoLog(machine, kBase)->records, (std::vector<UndoRecord>{kRecords[0], kRecords[2]}));
  }
}

TEST(UndoLogFilesTest, ABadWeightIsAConversionErrorUnlessItIsCutAway) {
  const auto names = LogFileNames(kBase);
  FakeMachine machine;
  machine.AddFolder(kCache);
  ASSERT_EQ(AppendUndoLog(machine, kBase, {kRecords[0]}), kOk);
  ASSERT_EQ(machine.AppendFile(names[2], "12x\r\n"), kOk);  // a weight without its record
  // The bad weight has no matching lines in the other files, so it is trimmed away and never
  // parsed.
  EXPECT_TRUE(ReadUndoLog(machine, kBase)->repaired);

  // Here "1e3" belongs to a whole record, so it is parsed and the read throws.
  ASSERT_EQ(AppendUndoLog(machine, kBase, {{"Delete File", "C:\\a", "1e3", "Win32"}}), kOk);
  EXPECT_THROW(ReadUndoLog(machine, kBase), std::runtime_error);
}

TEST(UndoLogFilesTest, AMissingFileIsNoLogAndAFailedCutIsAnError) {
  const auto names = LogFileNames(kBase);
  FakeMachine machine;
  machine.AddFolder(kCache);
  // No files at all reads as no log, and so does a set with one file removed.
  EXPECT_FALSE(ReadUndoLog(machine, kBase));
  ASSERT_EQ(AppendUndoLog(machine, kBase, {kRecords[0]}), kOk);
  ASSERT_EQ(machine.DeleteFile(names[3]), kOk);
  EXPECT_FALSE(ReadUndoLog(machine, kBase));

  // Two bitness lines against one record need a trim, and the trim's failing write throws instead
  // of leaving the set misaligned.
  ASSERT_EQ(machine.AppendFile(names[3], "Win32\r\nx64\r\n"), kOk);
  machine.FailNext(names[3], kErrorAccessDenied);
  EXPECT_THROW(ReadUndoLog(machine, kBase), std::runtime_error);
}

TEST(UndoLogFilesTest, ACompleteLogIsFourFilesAndOnlyANewOneIsCreated) {
  const auto names = LogFileNames(kBase);
  const struct {
    const char* what;
    std::size_t existing;  // the first n of the four files exist
    bool create;
    bool result;
    std::size_t after;
  } cases[] = {
      {"all four", 4, false, true, 4}, {"none", 0, false, false, 0}, {"none, created", 0, true, true, 4},
      {"three", 3, true, false, 3},    {"one", 1, true, false, 1},
  };
  // Only a set with no files is created; a partial set returns false and gains no files. For
  // example, "three" stays at three files.
  for (const auto& c : cases) {
    FakeMachine machine;
    machine.AddFolder(kCache);
    for (std::size_t f = 0; f < c.existing; ++f) machine.AddFile(names[f], "");
    EXPECT_EQ(CompleteLogExists(machine, kBase, c.create), c.result) << c.what;
    std::size_t after = 0;
    for (const auto& name : names) after += machine.FindFile(name) ? 1 : 0;
    EXPECT_EQ(after, c.after) << c.what;
  }

  // A creation that fails half-way leaves nothing that would block the base for good.
  FakeMachine machine;
  machine.AddFolder(kCache);
  const std::string before = machine.Snapshot();
  machine.FailNext(names[2], kErrorAccessDenied);
  EXPECT_FALSE(CompleteLogExists(machine, kBase, true));
  // The creation stopped at the third file, and the files already made are removed again, so the
  // snapshot is unchanged.
  EXPECT_EQ(machine.Snapshot(), before);
  FakeMachine noFolder;
  // Without its folder, the log is not created even when asked.
  EXPECT_FALSE(CompleteLogExists(noFolder, kBase, true));
}

TEST(UndoLogFilesTest, FlushCreatesTheFolderOnlyForRecordsAndSaysWhatItCreated) {
  const auto names = LogFileNames(kBase);
  {
    FakeMachine machine;
    machine.AddFolder("C:\\ProgramData");
    NativeState state;
    const std::string before = machine.Snapshot();
    // With no records and no cache folder, the flush creates nothing and returns an empty string.
    EXPECT_EQ(FlushUndoLog(machine, state, kBase), "");
    EXPECT_EQ(machine.Snapshot(), before);

    state.pendingUndo = kRecords;
    // With records, the flush creates the missing folders and returns the topmost one it made,
    // here the folder just under C:\ProgramData.
    EXPECT_EQ(FlushUndoLog(machine, state, kBase), "C:\\ProgramData\\Orbelle");
    EXPECT_TRUE(state.pendingUndo.empty());
    EXPECT_EQ(ReadUndoLog(machine, kBase)->records, kRecords);

    // The undo that flushed it takes it all away again, and nothing above.
    DiscardCreatedLog(machine, kBase, "C:\\ProgramData\\Orbelle");
    // The discard removes the files and the created folders up to that top, and leaves
    // C:\ProgramData.
    EXPECT_EQ(machine.Snapshot(), before);
  }
  {
    // An existing folder gets the four files even without records.
    FakeMachine machine;
    machine.AddFolder(kCache);
    NativeState state;
    EXPECT_EQ(FlushUndoLog(machine, state, kBase), "");
    // When the folder already exists, a flush with no records still leaves a complete set of empty
    // files.
    EXPECT_TRUE(CompleteLogExists(machine, kBase, false));
    EXPECT_EQ(FileText(machine, names[0]), "");
  }
  {
    // A failed write keeps the records for a later flush.
    FakeMachine machine;
    machine.AddFolder(kCache);
    NativeState state;
    state.pendingUndo = kRecords;
    machine.FailNext(names[0], kErrorAccessDenied);
    EXPECT_THROW(FlushUndoLog(machine, state, kBase), std::runtime_error);
    // The pending records are cleared only after a successful write, so the retry below still has
    // them.
    EXPECT_EQ(state.pendingUndo, kRecords);
    FlushUndoLog(machine, state, kBase);
    EXPECT_EQ(ReadUndoLog(machine, kBase)->records, kRecords);
  }
  {
    // A user file in a created folder keeps that folder.
    FakeMachine machine;
    machine.AddFolder("C:\\ProgramData");
    NativeState state;
    state.pendingUndo = kRecords;
    const std::string top = FlushUndoLog(machine, state, kBase);
    machine.AddFile("C:\\ProgramData\\Orbelle\\user.txt", "mine");
    DiscardCreatedLog(machine, kBase, top);
    // The discard stops at a folder that holds a user file: the cache folder below it goes, while
    // the top folder and the file stay.
    EXPECT_FALSE(machine.HasFolder(kCache));
    EXPECT_TRUE(machine.FindFile("C:\\ProgramData\\Orbelle\\user.txt"));
  }
}

TEST(UndoLogFilesTest, TheLogBaseIsNativeLoggingOnlyWhenItNamesACompleteLog) {
  const std::string custom = "D:\\Logs\\acme";
  const struct {
    const char* what;
    std::string nativeLogging;
    bool folder, files;
    std::string base;
  } cases[] = {
      {"empty", "", true, true, kBase},
      {"logging off", "FALSE", true, true, kBase},
      {"logging off in lower case", "false", true, true, kBase},
      {"complete log", custom, true, true, custom},
      {"missing folder", custom, false, false, kBase},
      {"no files", custom, true, false, kBase},
      {"no folder part", "acme", true, true, kBase},
  };
  // NATIVE_LOGGING is used only when its folder holds all four files. An empty value, FALSE in any
  // case or a bare name falls back to the cache folder plus PRODUCTCODE.
  for (const auto& c : cases) {
    FakeMachine machine;
    if (c.folder) machine.AddFolder("D:\\Logs");
    if (c.files) {
      for (const auto& name : LogFileNames(c.nativeLogging)) machine.AddFile(name, "");
    }
    VariableHost host;
    host.variables = {{"NATIVE_LOGGING", c.nativeLogging}, {"PRODUCTCODE", "{PRODUCT}"}};
    NativeState state;
    state.cacheFolder = kCache;
    EXPECT_EQ(LogBase(host, machine, state), c.base) << c.what;
  }
  FakeMachine machine;
  // A cache folder without a trailing backslash gets one before the product code is added.
  EXPECT_EQ(LogBaseFor(machine, "", "C:\\Cache\\{REV}", "{P}"), "C:\\Cache\\{REV}\\{P}");
}

TEST(UndoLogFilesTest, InstalledMeansLogsAndARegistrationOfThisRevision) {
  // The registry strings end in a NUL. "here" lacks kCache's trailing backslash and still counts
  // as this revision.
  const RegistryData here{regtype::kString, std::string("C:\\ProgramData\\Orbelle\\Cache\\{REV}") + '\0'};
  const RegistryData gone{regtype::kString, std::string("C:\\Gone\\{REV}") + '\0'};
  const RegistryData older{regtype::kString, std::string("C:\\ProgramData\\Orbelle\\Cache\\{OLD}\\") + '\0'};
  const std::optional<RegistryData> none;
  const struct {
    const char* what;
    bool logs;
    std::optional<RegistryData> machineWide, perUser;
    bool view64;
    bool installed;
  } cases[] = {
      {"per machine", true, here, none, false, true},
      {"per user", true, none, here, false, true},
      {"per machine names a missing folder", true, gone, here, false, true},
      {"another revision", true, older, none, false, false},
      {"no logs", false, here, none, false, false},
      {"registered in the 64-bit view only", true, here, none, true, false},
      {"not registered", true, none, none, false, false},
  };
  for (const auto& c : cases) {
    FakeMachine machine;
    machine.AddFolder(kCache);
    if (c.logs) {
      for (const auto& name : LogFileNames(kBase)) machine.AddFile(name, "");
    }
    // The registration is written in the view chosen by the case.
    machine.SetBitness(c.view64 ? "x64" : "Win32");
    if (c.machineWide) {
      ASSERT_EQ(machine.WriteValue(RegistryRoot::kLocalMachine, kRegistration, "", *c.machineWide), kOk);
    }
    if (c.perUser) {
      ASSERT_EQ(machine.WriteValue(RegistryRoot::kCurrentUser, kRegistration, "", *c.perUser), kOk);
    }
    // The machine is set to x64 before the call, so a registration written in the x64 view is not
    // found, and afterwards the call must leave the machine's bitness as it was.
    machine.SetBitness("x64");
    VariableHost host;
    host.variables = {{"PRODUCTCODE", "{PRODUCT}"}, {"REVISIONCODE", "{REV}"}};
    NativeState state;
    state.cacheFolder = kCache;
    EXPECT_EQ(NativeInstalled(host, machine, state, "x64"), c.installed) << c.what;
    EXPECT_EQ(machine.bitness, "x64") << c.what;
  }
}

TEST(UndoLogFilesTest, AssigningNativeLoggingFlushesToTheOldBaseFirst) {
  const std::string custom = "D:\\Logs\\acme";
  const struct {
    const char* what;
    std::string current, next;
    bool logsFolder;
    std::string assigned;
    bool flushedToCache;  // the pending record went to the cache log (the current value's base)
    bool customLog;       // the four files of custom exist afterwards
  } cases[] = {
      {"a new log", "", custom, true, custom, true, true},
      {"a log that cannot be made", "", custom, false, "", false, false},
      {"back to the default", custom, "", true, "", false, true},
      {"logging off", "", "FALSE", true, "FALSE", false, false},
      {"logging off in lower case", "", "false", true, "false", false, false},
      {"unchanged", custom, custom, true, custom, false, true},
  };
  // The return is the value actually assigned. A custom base whose folder is missing is refused
  // and gives "". The pending record goes to the current value's base only when the base changes
  // to a usable log; "FALSE" and an unchanged value keep it pending.
  for (const auto& c : cases) {
    FakeMachine machine;
    machine.AddFolder(kCache);
    if (c.logsFolder) machine.AddFolder("D:\\Logs");
    if (c.current == custom) {
      ASSERT_TRUE(CompleteLogExists(machine, custom, true));
    }
    NativeState state;
    state.cacheFolder = kCache;
    state.pendingUndo = {kRecords[0]};
    EXPECT_EQ(OnNativeLoggingAssigned(machine, state, "{PRODUCT}", c.current, c.next), c.assigned) << c.what;
    const auto cacheLog = ReadUndoLog(machine, kBase);
    EXPECT_EQ(cacheLog && cacheLog->records.size() == 1, c.flushedToCache) << c.what;
    // Pending records are also gone when switching back from the custom log, because they are
    // flushed into the custom log instead.
    EXPECT_EQ(state.pendingUndo.empty(), c.flushedToCache || (c.current == custom && c.next.empty())) << c.what;
    EXPECT_EQ(CompleteLogExists(machine, custom, false), c.customLog) << c.what;
  }
  // Records made under a custom log stay with it when the script switches back.
  FakeMachine machine;
  machine.AddFolder(kCache);
  machine.AddFolder("D:\\Logs");
  NativeState state;
  state.cacheFolder = kCache;
  // The switch to the custom log flushes the then-empty pending list to the cache base, which
  // leaves an empty, complete cache log.
  ASSERT_EQ(OnNativeLoggingAssigned(machine, state, "{PRODUCT}", "", custom), custom);
  state.pendingUndo = {kRecords[1]};
  ASSERT_EQ(OnNativeLoggingAssigned(machine, state, "{PRODUCT}", custom, ""), "");
  EXPECT_EQ(ReadUndoLog(machine, custom)->records, std::vector<UndoRecord>{kRecords[1]});
  // The record made under the custom log stays in the custom log. The cache log exists but holds
  // no records.
  EXPECT_TRUE(ReadUndoLog(machine, kBase)->records.empty());
}

}  // namespace
}  // namespace vantrel::native
