// Feature selections saved by one silent run and loaded by the next, through setup.exe: the first
// run defines components, changes them and saves; the test reads the file; a second run defines the
// same components with other defaults, loads the file and writes what it sees. A third run saves
// while another process holds the file without sharing deletion: the run fails and the old file is
// still there, whole, with no temporary file left beside it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantrel/e2e/e2e.h"

namespace vantrel::e2e {
namespace {

std::string Command(const std::string& name, const std::vector<std::string>& parameters) {
  std::string text = "command: " + name + "\n";
  for (const std::string& parameter : parameters) text += parameter.empty() ? "|\n" : "| " + parameter + "\n";
  return text;
}

std::string DefineProduct(const char* core, const char* help, const char* extras) {
  return Command("Define Component", {"Core", core, "The program"}) +
         Command("Define Component", {"Core\\Help", help, "The manual"}) +
         Command("Define Component", {"Extras", extras, ""}) + Command("Set Component Space", {"Core", "1000"}) +
         Command("Set Component Space", {"Core\\Help", "250"}) + Command("Set Component Space", {"Extras", "40"});
}

// The first run's script: a selection that differs from the definitions' defaults, a hidden and a
// locked component, a persisted variable, then the save; a marker file shows the run went past it.
std::string SavingScript(const std::string& file, const std::string& marker) {
  return "title: Selections\n" + DefineProduct("TRUE", "TRUE", "TRUE") +
         Command("Set Component State", {"Core\\Help", "FALSE"}) +
         Command("Set Component Visibility", {"Extras", "FALSE"}) + Command("Set Component Choice", {"Core", "FALSE"}) +
         Command("Set Variable", {"NOTES$ZEPH$ZEPH$TRUE", "kept"}) + Command("Save Feature Selections", {file}) +
         Command("Write to Text File", {marker, "saved", "FALSE"});
}

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

std::vector<std::string> FolderListing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(ComponentSelectionsEndToEnd, SavedSelectionLoadsIntoTheNextRunAndAFailedSaveKeepsTheOldFile) {
  ScratchFolder scratch("selections");
  const fs::path store = scratch / "store";
  fs::create_directories(store);
  const std::string file = (store / "selection.dat").string();
  const std::string output = (scratch / "out.txt").string();
  const std::string marker = (scratch / "marker.txt").string();

  const fs::path saving = BuildSetupFolder(WriteProject(scratch / "save", SavingScript(file, marker)), scratch / "save-setup");
  RunResult run = RunProgram(saving, {"/s"});
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0u);
  const auto saved = ReadFileBytes(file);
  ASSERT_TRUE(saved.has_value());
  const std::vector<std::string> lines = SplitCrLf(*saved);
  ASSERT_EQ(lines.size(), 36u) << *saved;
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 24),
            (std::vector<std::string>{"ZEPH-PREDEF-COMPONENT", "Core", "Core\\Help", "Extras", "$",  //
                                      "TRUE", "TRUE", "FALSE", "TRUE", "$",                         //
                                      "$", "Extras", "$", "Core", "$",                              //
                                      "ZEPH-PREDEF-COMPONENT", "0", "Core", "1000", "Core\\Help", "250", "Extras",
                                      "40", "$"}));
  // Then TARGETDIR, ALLUSERS, STARTMENU as the machine gives them, an empty cache line, the
  // persisted variable and the closing pairs.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 27, lines.begin() + 32),
            (std::vector<std::string>{"", "NOTES", "kept", "ZEPH64WOW", "Win32"}));
  EXPECT_EQ(lines[32], "OVERRIDECACHE");
  EXPECT_EQ(lines[34], "NATIVE_ENGINE");

  std::string loading = "title: Selections\n" + DefineProduct("FALSE", "TRUE", "FALSE") +
                        Command("Set Variable", {"NOTES", "before"}) +
                        Command("Load Feature Selections", {file}) +
                        Command("Load Feature Selections", {(store / "missing.dat").string()});
  for (const char* name : {"Core", "Core\\Help", "Extras"}) {
    loading += Command("Get Component State", {name, "STATE"}) +
               Command("Write to Text File", {output, std::string(name) + "=$STATE$", "FALSE"});
  }
  loading += Command("Get Component Space", {"", "TOTAL"}) +
             Command("Write to Text File", {output, "TOTAL=$TOTAL$ NOTES=$NOTES$", "FALSE"});
  run = RunProgram(BuildSetupFolder(WriteProject(scratch / "load", loading), scratch / "load-setup"), {"/s"});
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0u);
  const auto seen = ReadFileBytes(output);
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(SplitCrLf(*seen),
            (std::vector<std::string>{"Core=TRUE", "Core\\Help=FALSE", "Extras=TRUE", "TOTAL=1040 NOTES=kept"}));

  // A save that cannot replace the file: the run ends at the save (a run-time error; no marker) and
  // the old file stays as it was.
  ASSERT_TRUE(fs::remove(marker));
  const HANDLE holder = ::CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // The override makes this save's file differ from the one on disk.
  run = RunProgram(saving, {"/s", "NOTES=changed"});
  ::CloseHandle(holder);
  ASSERT_FALSE(run.timedOut);
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(ReadFileBytes(file), saved);
  EXPECT_EQ(FolderListing(store), std::vector<std::string>{"selection.dat"});

  // Without the holder the same run replaces the file.
  run = RunProgram(saving, {"/s", "NOTES=changed"});
  EXPECT_TRUE(fs::exists(marker));
  const auto replaced = ReadFileBytes(file);
  ASSERT_TRUE(replaced.has_value());
  EXPECT_NE(replaced->find("NOTES\r\nchanged\r\n"), std::string::npos);
  EXPECT_EQ(FolderListing(store), std::vector<std::string>{"selection.dat"});
}

}  // namespace
}  // namespace vantrel::e2e
