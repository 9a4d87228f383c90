#pragma once
// End-to-end test helper (Windows): build a setup folder from a project, run its setup.exe with a
// time limit, and look at what the run left behind: exit code, diagnostic log, files, registry.
//
//   vantrel::e2e::ScratchFolder scratch("launcher");
//   auto project = vantrel::e2e::WriteProject(scratch / "project",
//       "title: Test\ncommand: Terminate with Exit Code\n| 5\n", {{"payload/readme.txt", "hi"}});
//   auto setup = vantrel::e2e::BuildSetupFolder(project, scratch / "setup");
//   auto run = vantrel::e2e::RunProgram(setup, {"/s", "/l=" + (scratch / "log.txt").string()});
//   EXPECT_EQ(run.exitCode, 5u);
//   auto log = vantrel::e2e::ReadDiagnosticLog(scratch / "log.txt");
//
// Failures of the helper itself throw std::runtime_error with the cause; "not there" is nullopt.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/testing/scratch_folder.h"

namespace vantrel::e2e {

namespace fs = std::filesystem;

// build/<preset>/bin: where the test programs, setup.exe, oru.lib and vantrel-build.exe are built.
fs::path BinFolder();
// The system temporary folder (GetTempPathA), where the launcher makes its support folders.
fs::path SystemTempFolder();

// Scratch folders are the shared test helper's: fresh under the temporary folder, removed with
// everything in it (read-only files included) unless Keep() was called.
using ::vantrel::testing::RemoveTree;
using ::vantrel::testing::ScratchFolder;

// Writes a setup project: <folder>/project.vsc holding source, an (empty unless given) payload
// folder, and files given by path relative to the project folder ("payload/a.txt", "lang.loc",
// "data/x.bin"). Returns the project folder.
fs::path WriteProject(const fs::path& folder, std::string_view source,
                      const std::map<std::string, std::string>& files = {});

struct BuildInputs {
  fs::path stub;            // empty: BinFolder() / "setup.exe"
  fs::path archiveLibrary;  // empty: BinFolder() / "oru.lib"
  std::string baseName = "setup";
  // Off for a script the engine must reject at run time: the builder refuses it otherwise.
  bool checkScript = true;
};

// Builds the setup folder with the builder library; returns the path of <baseName>.exe. Throws
// std::runtime_error carrying the builder's message.
fs::path BuildSetupFolder(const fs::path& project, const fs::path& output, const BuildInputs& inputs = {});

struct RunOptions {
  std::chrono::milliseconds timeLimit = std::chrono::seconds(60);
  fs::path workingFolder;  // empty: the test's own
};

struct RunResult {
  DWORD exitCode = 0;
  bool timedOut = false;  // killed, with every process it started, when the time limit passed
};

// Starts program with the arguments (quoted as the C runtime splits them) and waits.
RunResult RunProgram(const fs::path& program, const std::vector<std::string>& arguments,
                     const RunOptions& options = {});

// One argument as it must appear in a command line for the C runtime to give it back unchanged.
std::string QuoteArgument(std::string_view argument);

// The lines of a diagnostic log (UTF-16LE without byte-order mark, lines ended by CR LF) in the
// 8-bit system code page; nullopt when the file does not exist. Throws when the file cannot be
// UTF-16 (an odd number of bytes).
std::optional<std::vector<std::string>> ReadDiagnosticLog(const fs::path& path);

// Whole files; nullopt when the file does not exist.
std::optional<std::string> ReadFileBytes(const fs::path& path);
// Creates the parent folders as needed.
void WriteFileBytes(const fs::path& path, std::string_view bytes);

enum class RegistryView { k64, k32 };

struct RegistryValue {
  DWORD type = REG_NONE;
  std::vector<std::uint8_t> data;

  // REG_SZ / REG_EXPAND_SZ text without the terminating zero (not expanded).
  std::string Text() const;
  std::optional<std::uint32_t> Dword() const;  // REG_DWORD only
  std::optional<std::uint64_t> Qword() const;  // REG_QWORD only
  std::vector<std::string> MultiText() const;  // REG_MULTI_SZ items
};

// root is a predefined key (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, ...).
std::optional<RegistryValue> ReadRegistryValue(HKEY root, const std::string& key, const std::string& name,
                                               RegistryView view = RegistryView::k64);
bool RegistryKeyExists(HKEY root, const std::string& key, RegistryView view = RegistryView::k64);
// Test set-up and clean-up: writes one value (creating the key); deletes a key tree (absent: no-op).
void WriteRegistryValue(HKEY root, const std::string& key, const std::string& name, const RegistryValue& value,
                        RegistryView view = RegistryView::k64);
void DeleteRegistryTree(HKEY root, const std::string& key, RegistryView view = RegistryView::k64);

}  // namespace vantrel::e2e
