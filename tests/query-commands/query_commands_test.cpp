// The query handlers over a fake system: parameters reach the system as the commands define them,
// results and markers land in the right variable, and conversion errors stop the command.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_query_system.h"
#include "query_fixture.h"
#include "vantrel/script/commands/query_commands.h"
#include "vantrel/script/script_error.h"

namespace vantrel::script {
namespace {

using namespace std::string_literals;
using testing::FakeElement;
using testing::FakeQuerySystem;
using testing::QueryRunner;

// Each test gets a fresh fake system and a runner whose table holds the query handlers registered
// against that system. The test sets the fake's answers and then inspects the calls it recorded.
class QueryCommands : public ::testing::Test {
 protected:
  // The registration lambda reads system through this. Members are built in declaration order, and
  // system is declared before runner, so it is already set when the runner's constructor calls the
  // lambda.
  QueryCommands()
      : system(std::make_shared<FakeQuerySystem>()),
        runner([this](CommandTable& table) { RegisterQueryCommands(table, system); }) {}

  // Runs the command through the runner and returns variable R, in Win32 mode unless a mode is
  // given.
  std::string Result(const std::string& name, const std::vector<std::string>& parameters,
                     const std::string& mode = "Win32") {
    return runner.Result(name, parameters, mode);
  }

  std::shared_ptr<FakeQuerySystem> system;
  QueryRunner runner;
};

TEST_F(QueryCommands, CheckRegistryKeepsMarkersReadRegistryBlanksThem) {
  using Status = RegistryRead::Status;
  struct Case {
    RegistryRead answer;
    const char* check;
    const char* read;
  };
  // Each row feeds one system answer to both commands. Check Registry stores markers as text,
  // while Read Registry blanks them. A found type 3 value comes back as hex text, and the type 2
  // string keeps %TEMP% unexpanded in both commands.
  const Case cases[] = {
      {{Status::kNoKey, 0, ""}, "NO$KEY", ""},
      {{Status::kNoValue, 0, ""}, "NO$VALUE", ""},
      {{Status::kReadError, 0, ""}, "READ$ERROR", ""},
      {{Status::kFound, 11, "\1\0\0\0\0\0\0\0"s}, "UNKNOWN$TYPE", ""},
      {{Status::kFound, 3, "\x01\xab"s}, "01AB", "01AB"},
      {{Status::kFound, 1, "NO$KEY\0"s}, "NO$KEY", ""},  // a stored text that looks like a marker
      {{Status::kFound, 2, "%TEMP%\\x\0"s}, "%TEMP%\\x", "%TEMP%\\x"},
  };
  for (const auto& c : cases) {
    system->registryAnswer = c.answer;
    EXPECT_EQ(Result("Check Registry", {"R", "2", "SOFTWARE\\X", "V"}), c.check);
    // The result variable is written as $R$ here, and the value still lands in R, which is where
    // Result reads it.
    EXPECT_EQ(Result("Read Registry", {"$R$", "2", "SOFTWARE\\X", "V"}), c.read);
  }
}

TEST_F(QueryCommands, RegistryParametersReachTheSystemCleaned) {
  system->registryAnswer = {RegistryRead::Status::kFound, 1, "v"};
  // The key has a leading, a doubled and a trailing backslash. The recorded call shows the leading
  // and trailing ones dropped and the doubled one collapsed, and the value name is collapsed the
  // same way.
  runner.store.Set("KEY", "\\SOFTWARE\\\\Vendor\\");
  runner.store.Set("NAME", "a\\\\b");
  Result("Read Registry", {"R", "1", "$KEY$", "$NAME$"}, "x64");
  // Without a mode argument the runner uses Win32, and an empty value name reaches the system as
  // an empty string.
  Result("Read Registry", {"R", "4", "SOFTWARE", ""});
  ASSERT_EQ(system->registryCalls.size(), 2u);
  EXPECT_EQ(system->registryCalls[0].root, 1);
  EXPECT_EQ(system->registryCalls[0].key, "SOFTWARE\\Vendor");
  EXPECT_EQ(system->registryCalls[0].name, "a\\b");
  EXPECT_EQ(system->registryCalls[0].bitnessMode, "x64");
  EXPECT_EQ(system->registryCalls[1].root, 4);
  EXPECT_EQ(system->registryCalls[1].name, "");
  EXPECT_EQ(system->registryCalls[1].bitnessMode, "Win32");
}

TEST_F(QueryCommands, RegistryRootOutsideTheListHasNoKeyAndTextRootIsAnError) {
  // Roots 5 and -1 are valid integers outside the accepted list. They answer NO$KEY without asking
  // the system, as the empty call record below shows.
  EXPECT_EQ(Result("Check Registry", {"R", "5", "SOFTWARE", "V"}), "NO$KEY");
  EXPECT_EQ(Result("Check Registry", {"R", "-1", "SOFTWARE", "V"}), "NO$KEY");
  EXPECT_TRUE(system->registryCalls.empty());
  // A root given as text is a conversion error, so the command throws instead of answering a
  // marker.
  EXPECT_THROW(runner.Run("Read Registry", {"R2", "HKLM", "SOFTWARE", "V"}), ScriptError);
  EXPECT_TRUE(runner.store.Exists("R2"));  // defined before the parameters are read
}

TEST_F(QueryCommands, XmlSettingsReadOnlyExistingFiles) {
  system->xmlFiles["C:\\a.xml"] = std::make_shared<FakeElement>(
      FakeElement{"r", {}, "", {std::make_shared<FakeElement>(FakeElement{"s", {{"k", "v"}}, "text", {}})}});
  system->xmlFiles["C:\\broken.xml"] = nullptr;
  runner.store.Set("ATTR", "k");
  // The path's doubled backslash is collapsed and $ATTR$ expands to k. Walking r\s and naming
  // attribute k yields v, while an empty attribute name yields the element's text.
  EXPECT_EQ(Result("Get XML File Settings", {"R", "C:\\\\a.xml", "r\\s", "$ATTR$"}), "v");
  EXPECT_EQ(Result("Get XML File Settings", {"R", "C:\\a.xml", "r\\s", ""}), "text");
  // A file entry that holds no document gives an empty result.
  EXPECT_EQ(Result("Get XML File Settings", {"R", "C:\\broken.xml", "r\\s", ""}), "");
  // The load count stays the same for a file the fake does not have, so loading is skipped. R's
  // earlier value "old" is still replaced by empty text.
  const int loads = system->xmlLoads;
  runner.store.Set("R", "old");
  EXPECT_EQ(Result("Get XML File Settings", {"R", "C:\\missing.xml", "r\\s", ""}), "");
  EXPECT_EQ(system->xmlLoads, loads);
}

TEST_F(QueryCommands, XPathQueryResultGoesToParameterThree) {
  system->xmlFiles["C:\\a.xml"] = std::make_shared<FakeElement>(
      FakeElement{"r", {}, "", {std::make_shared<FakeElement>(FakeElement{"s", {{"k", "v"}}, "text", {}})}});
  // Parameter 3 names the result variable and parameter 4 selects what is returned. Here 1 gave
  // the node name, 3 its text, 4 nothing, and 2 with this query gave v. A missing file gives empty
  // text.
  EXPECT_EQ(Result("Evaluate XPath Query", {"C:\\a.xml", "s + @k", "R", "2"}), "v");
  EXPECT_EQ(Result("Evaluate XPath Query", {"C:\\a.xml", "s", "$R$", "1"}), "s");
  EXPECT_EQ(Result("Evaluate XPath Query", {"C:\\a.xml", "s", "R", "3"}), "text");
  EXPECT_EQ(Result("Evaluate XPath Query", {"C:\\a.xml", "s", "R", "4"}), "");
  EXPECT_EQ(Result("Evaluate XPath Query", {"C:\\nothing.xml", "s", "R", "3"}), "");
  // A fourth parameter that is not an integer stops the command with a ScriptError.
  EXPECT_THROW(runner.Run("Evaluate XPath Query", {"C:\\a.xml", "s", "R", "text"}), ScriptError);
}

TEST_F(QueryCommands, FileVersions) {
  system->versions["C:\\app.exe"] = FourPartVersion{{2, 5, 0, 17}};
  system->versions["C:\\old.dll"] = FourPartVersion{{2, 4, 9, 9}};
  // The doubled backslash in the path is collapsed, and the four parts are printed with dots. An
  // unknown file leaves R empty.
  EXPECT_EQ(Result("Get File Version", {"C:\\\\app.exe", "R"}), "2.5.0.17");
  EXPECT_EQ(Result("Get File Version", {"C:\\none.exe", "R"}), "");

  struct Case {
    const char* file;
    const char* compareWithFile;
    const char* otherFile;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"C:\\app.exe", "TRUE", "C:\\app.exe", "", "FALSE"},  // against itself
      {"C:\\app.exe", "TRUE", "C:\\old.dll", "", "TRUE"},
      {"C:\\old.dll", "TRUE", "C:\\app.exe", "", "FALSE"},
      {"C:\\app.exe", "TRUE", "C:\\none.dll", "", "TRUE"},  // a missing version counts as 0.0.0.0
      {"C:\\none.dll", "TRUE", "C:\\app.exe", "", "FALSE"},
      {"C:\\app.exe", "FALSE", "", "2.5.0.17", "FALSE"},
      {"C:\\app.exe", "FALSE", "", "2.5", "TRUE"},
      {"C:\\app.exe", "FALSE", "", "2.5.0.18", "FALSE"},
      {"C:\\app.exe", "FALSE", "", "2.10", "FALSE"},
      {"C:\\app.exe", "FALSE", "", "", "TRUE"},
      {"C:\\app.exe", "-1", "C:\\old.dll", "9.9", "TRUE"},  // truth test of parameter 3
      // A text that is no version does not stop the script: what cannot be read counts as 0.
      {"C:\\app.exe", "FALSE", "", "abc", "TRUE"},
      {"C:\\app.exe", "FALSE", "", "1.x.3", "TRUE"},
      {"C:\\app.exe", "FALSE", "", "2.x.9", "TRUE"},
      {"C:\\app.exe", "FALSE", "", "2..9", "TRUE"},
      {"C:\\app.exe", "FALSE", "", "2.5.x", "TRUE"},
      {"C:\\app.exe", "FALSE", "", "2.5.0.65536", "FALSE"},      // read, though no file has such a part
      {"C:\\app.exe", "FALSE", "", "2.5.0.4294967296", "TRUE"},  // beyond 32 bits: 0
      {"C:\\app.exe", "FALSE", "", "3.99999999999999999999", "FALSE"},
      {"C:\\none.dll", "FALSE", "", "abc", "FALSE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Result("Check File Version", {"R", c.file, c.compareWithFile, c.otherFile, c.text}), c.expected)
        << c.file << " " << c.otherFile << " " << c.text;
  }
}

TEST_F(QueryCommands, DiskSpaceAvailableOrTotal) {
  // Each volume entry holds available space and then total space. Both values exceed 32 bits, and
  // the results show they are printed in full.
  system->volumes["C:\\"] = {5'000'000'000'000, 8'000'000'000'000};
  EXPECT_EQ(Result("Check Disk Space", {"R", "C:\\", "TRUE"}), "5000000000000");
  EXPECT_EQ(Result("Check Disk Space", {"R", "C:\\", "FALSE"}), "8000000000000");
  // A volume the fake does not know leaves the result empty.
  EXPECT_EQ(Result("Check Disk Space", {"R", "Q:\\", "TRUE"}), "");
}

TEST_F(QueryCommands, OsLevelNameOrServicePack) {
  system->facts.version = {OsPlatform::WindowsNt, 6, 0, 6002, "Service Pack 2", 2, false};
  EXPECT_EQ(Result("Get OS or SP Level", {"R", "TRUE"}), "2008");
  EXPECT_EQ(Result("Get OS or SP Level", {"R", "FALSE"}), "2");
  // A second parameter that is not TRUE selects the service pack. The x64 mode reaches the
  // system's facts query, as factsModes records.
  EXPECT_EQ(Result("Get OS or SP Level", {"R", "x64"}, "x64"), "2");
  EXPECT_EQ(system->factsModes.back(), "x64");
}

// The version the system reports, through the seam, to the name and to the version settings:
// 69 at least 6.0, 79 at least 6.1, 87 at least 6.2, 88 a server at least 6.2.
TEST_F(QueryCommands, OsLevelAndVersionSettingsAgreeForEveryVersion) {
  struct Case {
    OsVersion os;
    const char* name;
    const char* servicePack;
    const char* settings;  // 69, 79, 87, 88: "1" TRUE, "0" FALSE
  };
  // Builds an NT version; the service pack text and number default to none.
  const auto nt = [](std::uint32_t major, std::uint32_t minor, std::uint32_t build, bool workstation,
                     std::string servicePack = {}, std::uint32_t servicePackMajor = 0) {
    return OsVersion{OsPlatform::WindowsNt, major, minor, build, std::move(servicePack), servicePackMajor,
                     workstation};
  };
  // The 9x row has no digits in its service pack text and a service pack number of 0, so its level
  // reads 0.
  const Case cases[] = {
      {nt(5, 1, 2600, true, "Service Pack 3", 3), "XP", "3", "0000"},
      {nt(5, 2, 3790, false, "Service Pack 2", 2), "2003", "2", "0000"},
      {nt(6, 0, 6002, true, "Service Pack 2", 2), "VISTA", "2", "1000"},
      {nt(6, 0, 6001, false, "Service Pack 1", 1), "2008", "1", "1000"},
      {nt(6, 1, 7601, true, "Service Pack 1", 1), "SEVEN", "1", "1100"},
      {nt(6, 1, 7601, false, "Service Pack 1", 1), "2008R2", "1", "1100"},
      {nt(6, 2, 9200, true), "METRO", "0", "1110"},
      {nt(6, 2, 9200, false), "SERVER8", "0", "1111"},
      {nt(6, 3, 9600, true), "METRO", "0", "1110"},
      {nt(6, 3, 9600, false), "SERVER8", "0", "1111"},
      {nt(10, 0, 19045, true), "METRO", "0", "1110"},
      {nt(10, 0, 20348, false), "SERVER8", "0", "1111"},
      {OsVersion{OsPlatform::Windows9x, 4, 10, 2222, " A ", 0, true}, "98SE", "0", "0000"},
  };
  for (const auto& c : cases) {
    system->facts.version = c.os;
    const std::string label = std::to_string(c.os.major) + "." + std::to_string(c.os.minor) +
                              (c.os.workstation ? " workstation" : " server");
    EXPECT_EQ(Result("Get OS or SP Level", {"R", "TRUE"}), c.name) << label;
    EXPECT_EQ(Result("Get OS or SP Level", {"R", "FALSE"}), c.servicePack) << label;
    std::string settings;
    // Collects the answers to settings 69, 79, 87 and 88, in that order, as a string such as
    // "1110".
    for (const char* number : {"69", "79", "87", "88"}) {
      settings += Result("Get System Settings", {"R", number}) == "TRUE" ? '1' : '0';
    }
    EXPECT_EQ(settings, c.settings) << label;
  }
}

TEST_F(QueryCommands, FolderLocationsEndWithBackslash) {
  // These keys follow the folder table: number 2 maps to 5 for the user and 46 for all users.
  // Program Files entries are keyed by the negated FolderSource value, and the bool picks between
  // the two Program Files paths, which the mode chooses between below.
  system->folders[{5, true}] = "C:\\users\\me\\Documents";
  system->folders[{46, true}] = "C:\\users\\Public\\Documents\\";
  system->folders[{-static_cast<int>(FolderSource::ProgramFiles), true}] = "C:\\Program Files (x86)";
  system->folders[{-static_cast<int>(FolderSource::ProgramFiles), false}] = "C:\\Program Files";
  // A missing trailing backslash is added, and one already present is not doubled.
  EXPECT_EQ(Result("Get Folder Location", {"R", "2", "FALSE"}), "C:\\users\\me\\Documents\\");
  EXPECT_EQ(Result("Get Folder Location", {"R", "2", "TRUE"}), "C:\\users\\Public\\Documents\\");
  EXPECT_EQ(Result("Get Folder Location", {"R", "20", "FALSE"}), "C:\\Program Files (x86)\\");
  EXPECT_EQ(Result("Get Folder Location", {"R", "20", "FALSE"}, "x64"), "C:\\Program Files\\");
  EXPECT_EQ(Result("Get Folder Location", {"R", "8", "FALSE"}), "");  // the system has none
  // Numbers 29 and 30 have no folder source, so the system is never asked, and the call count
  // stays the same.
  const int calls = system->folderCalls;
  EXPECT_EQ(Result("Get Folder Location", {"R", "29", "TRUE"}), "");
  EXPECT_EQ(Result("Get Folder Location", {"R", "30", "TRUE"}), "");
  EXPECT_EQ(system->folderCalls, calls);
  // A folder number given as text throws a ScriptError.
  EXPECT_THROW(runner.Run("Get Folder Location", {"R", "desktop", "TRUE"}), ScriptError);
}

TEST_F(QueryCommands, SystemSettingsOutsideTheRangeLeaveTheVariable) {
  runner.store.Set("R", "before");
  // Numbers outside the settings range leave R as it was, and the system's facts are never
  // queried.
  EXPECT_EQ(Result("Get System Settings", {"R", "91"}), "before");
  EXPECT_EQ(Result("Get System Settings", {"R", "-1"}), "before");
  EXPECT_TRUE(system->factsModes.empty());
  // The variable is created even though 95 is out of range, so it exists but stays empty.
  runner.Run("Get System Settings", {"NEW", "95"});
  EXPECT_TRUE(runner.store.Exists("NEW"));  // defined, still empty
  EXPECT_EQ(runner.store.Get("NEW"), "");
  EXPECT_EQ(Result("Get System Settings", {"R", "61"}), "COMPUTER");
  EXPECT_THROW(runner.Run("Get System Settings", {"R", "sixty"}), ScriptError);
}

TEST_F(QueryCommands, AnonymousUserAsksAboutIisHost) {
  runner.store.Set("IISHOST", "web01");
  // Setting 59 prefixes IUSR_ to the value of the IISHOST variable.
  EXPECT_EQ(Result("Get System Settings", {"R", "59"}), "IUSR_web01");
}

TEST_F(QueryCommands, FileSystemCommandsSuspendRedirectionOutsideWin32Mode) {
  system->volumes["C:\\"] = {1, 2};
  system->versions["C:\\app.exe"] = FourPartVersion{{1, 0, 0, 0}};
  const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
      {"Get XML File Settings", {"R", "C:\\a.xml", "r", ""}},
      {"Evaluate XPath Query", {"C:\\a.xml", "r", "R", "0"}},
      {"Get File Version", {"C:\\app.exe", "R"}},
      {"Check File Version", {"R", "C:\\app.exe", "FALSE", "", "1"}},
      {"Check Disk Space", {"R", "C:\\", "TRUE"}},
      {"Get OS or SP Level", {"R", "TRUE"}},
      {"Get Folder Location", {"R", "23", "FALSE"}},
      {"Get System Settings", {"R", "18"}},
  };
  // A value of -1 means the system was never asked. onCall records how many redirection scopes
  // were open at the moment the fake was called.
  int openWhileAsking = -1;
  system->onCall = [&] { openWhileAsking = runner.host.redirectionScopes.load(); };
  for (const auto& [name, parameters] : commands) {
    for (const std::string mode : {"x64", "Win32"}) {
      openWhileAsking = -1;
      runner.Run(name, parameters, mode);
      // x64 mode must have exactly one scope open while the system is asked, and Win32 mode none.
      // Either way the scope has to close before Run returns.
      EXPECT_EQ(openWhileAsking, mode == "x64" ? 1 : 0) << name << " in " << mode;
      EXPECT_EQ(runner.host.redirectionScopes.load(), 0) << name << ": the scope ends with the command";
    }
  }
}

}  // namespace
}  // namespace vantrel::script
