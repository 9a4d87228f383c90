// Versions, disk space, the operating system, folders and system settings through the Windows
// seam, checked against the system's own answers.

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

#include "query_fixture.h"
#include "vantrel/platform/bitness.h"
#include "vantrel/script/win/query_system_win.h"
#include "vantrel/testing/scratch_folder.h"

namespace vantrel::script {
namespace {

using testing::QueryRunner;
using ::vantrel::testing::ScratchFolder;

// The test executable itself, whose version resource the tests expect to read as 3.14.159.2653.
std::string OwnPath() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

// Adds one trailing backslash unless one is already there; empty text stays empty, matching how
// the queries end folders.
std::string WithBackslash(std::string path) {
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

class SystemQueries : public ::testing::Test {
 protected:
  SystemQueries() : runner(RegisterWindowsQueryCommands) {}
  // The mode defaults to Win32.
  std::string Result(const std::string& name, const std::vector<std::string>& parameters,
                     const std::string& mode = "Win32") {
    return runner.Result(name, parameters, mode);
  }
  QueryRunner runner;
};

TEST_F(SystemQueries, FileVersionFromTheVersionResource) {
  const std::string self = OwnPath();
  // "Get File Version" takes the file and then the output variable.
  EXPECT_EQ(Result("Get File Version", {self, "R"}), "3.14.159.2653");
  // Check takes output, file, a flag, another file and a version text. With TRUE it compares
  // against the other file's version, and a file compared with itself is not higher.
  EXPECT_EQ(Result("Check File Version", {"R", self, "TRUE", self, ""}), "FALSE");
  // TRUE only when the file's version is strictly higher than the one given: 2653 against 2652.
  EXPECT_EQ(Result("Check File Version", {"R", self, "FALSE", "", "3.14.159.2652"}), "TRUE");
  EXPECT_EQ(Result("Check File Version", {"R", self, "FALSE", "", "3.14.160"}), "FALSE");
  // An equal version is not higher.
  EXPECT_EQ(Result("Check File Version", {"R", self, "FALSE", "", "3.14.159.2653"}), "FALSE");

  ScratchFolder folder("query");
  const std::string plain = folder.File("plain.txt", "no resources here").string();
  // A file without a version resource and a file that does not exist both give empty text.
  EXPECT_EQ(Result("Get File Version", {plain, "R"}), "");
  EXPECT_EQ(Result("Get File Version", {folder.Text() + "missing.dll", "R"}), "");
  // A file without a version counts as lower than a versioned one, in either position.
  EXPECT_EQ(Result("Check File Version", {"R", self, "TRUE", plain, ""}), "TRUE");
  EXPECT_EQ(Result("Check File Version", {"R", plain, "TRUE", self, ""}), "FALSE");
}

TEST_F(SystemQueries, DiskSpaceOfTheSystemDrive) {
  ULARGE_INTEGER available{}, total{};
  ASSERT_TRUE(::GetDiskFreeSpaceExA("C:\\", &available, &total, nullptr));
  // FALSE asks for the total size and TRUE for the free space; the doubled backslash in the next
  // call is accepted.
  EXPECT_EQ(Result("Check Disk Space", {"R", "C:\\", "FALSE"}), std::to_string(total.QuadPart));
  const std::string free = Result("Check Disk Space", {"R", "C:\\\\", "TRUE"});
  ASSERT_FALSE(free.empty());
  EXPECT_LE(std::stoull(free), total.QuadPart);
  EXPECT_GT(std::stoull(free), 0u);
  // A path that does not exist gives empty text rather than a number.
  EXPECT_EQ(Result("Check Disk Space", {"R", "C:\\no such folder\\deeper\\", "TRUE"}), "");
}

// RtlGetVersion is looked up in ntdll because it reports the real version, unaffected by
// compatibility shims.
TEST_F(SystemQueries, OsLevelOfTheRunningSystem) {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  OSVERSIONINFOEXW info{};
  // The structure's size must be set before the call.
  info.dwOSVersionInfoSize = sizeof info;
  const auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  ASSERT_NE(rtlGetVersion, nullptr);
  // Zero is the success status.
  ASSERT_EQ(rtlGetVersion(&info), 0);
  const bool workstation = info.wProductType == VER_NT_WORKSTATION;
  // Printed for the log only.
  std::printf("system version %lu.%lu.%lu \"%ls\" workstation %d\n", info.dwMajorVersion, info.dwMinorVersion,
              info.dwBuildNumber, info.szCSDVersion, workstation);

  // The versions a Wine prefix can be told to report, and what scripts read for them.
  struct Known {
    DWORD major;
    DWORD minor;
    const char* workstation;
    const char* server;
  };
  // Each row holds the major and minor version and the names expected on a workstation and on a
  // server.
  const Known known[] = {{6, 1, "SEVEN", "2008R2"}, {6, 2, "METRO", "SERVER8"}, {6, 3, "METRO", "SERVER8"},
                         {10, 0, "METRO", "SERVER8"}};
  const Known* system = nullptr;
  for (const Known& k : known) {
    // Matches on major and minor only; build and service pack play no part.
    if (k.major == info.dwMajorVersion && k.minor == info.dwMinorVersion) system = &k;
  }
  // Stops the test on a version the table does not list.
  ASSERT_NE(system, nullptr) << "a version this test has no name for";
  EXPECT_EQ(Result("Get OS or SP Level", {"R", "TRUE"}), workstation ? system->workstation : system->server);
  // FALSE asks for the service pack number instead of the name.
  EXPECT_EQ(Result("Get OS or SP Level", {"R", "FALSE"}), std::to_string(info.wServicePackMajor));
  // For the versions in the table this is true from 6.2 on: 6.1 gives false, while 6.2, 6.3 and
  // 10.0 give true.
  const bool sixTwo = info.dwMajorVersion > 6 || info.dwMinorVersion >= 2;
  EXPECT_EQ(Result("Get System Settings", {"R", "87"}), sixTwo ? "TRUE" : "FALSE");
  // Setting 68 is TRUE on servers and FALSE on workstations for every version in the table.
  EXPECT_EQ(Result("Get System Settings", {"R", "68"}), workstation ? "FALSE" : "TRUE");
}

TEST_F(SystemQueries, FoldersFollowTheBitnessMode) {
  char windows[MAX_PATH] = {};
  ::GetWindowsDirectoryA(windows, MAX_PATH);
  char system[MAX_PATH] = {};
  ::GetSystemDirectoryA(system, MAX_PATH);
  char wow64[MAX_PATH] = {};
  ::GetSystemWow64DirectoryA(wow64, MAX_PATH);
  char programFiles[MAX_PATH] = {};
  ::SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles);
  char common[MAX_PATH] = {};
  ::SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, SHGFP_TYPE_CURRENT, common);

  // The shell and system calls above are the reference for each folder number and mode.
  EXPECT_EQ(Result("Get Folder Location", {"R", "25", "FALSE"}), WithBackslash(windows));
  // Folder 23 gives the native system folder in x64 mode and the 32-bit system folder in Win32
  // mode.
  EXPECT_EQ(Result("Get Folder Location", {"R", "23", "FALSE"}, "x64"), WithBackslash(system));
  EXPECT_EQ(Result("Get Folder Location", {"R", "23", "TRUE"}, "Win32"), WithBackslash(wow64));
  EXPECT_EQ(Result("Get Folder Location", {"R", "20", "FALSE"}, "x64"), WithBackslash(programFiles));
  EXPECT_EQ(Result("Get Folder Location", {"R", "20", "TRUE"}, "x64"), WithBackslash(common));
  // In Win32 mode, folder 20 must name the "(x86)" program folder.
  const std::string x86 = Result("Get Folder Location", {"R", "20", "FALSE"}, "Win32");
  EXPECT_NE(x86.find("(x86)"), std::string::npos) << x86;
  const std::string commonX86 = Result("Get Folder Location", {"R", "20", "TRUE"}, "Win32");
  // rfind with position 0 is a starts-with test.
  EXPECT_EQ(commonX86.rfind(x86, 0), 0u) << commonX86;  // inside "Program Files (x86)"
  EXPECT_NE(commonX86, x86);
  // Folder 29 with TRUE has no folder, so the answer is empty.
  EXPECT_EQ(Result("Get Folder Location", {"R", "29", "TRUE"}), "");
}

TEST_F(SystemQueries, ShellFoldersForUserAndAllUsers) {
  struct Case {
    int number;
    bool allUsers;
    int csidl;
  };
  // Each row holds the folder number, the all-users flag and the shell folder whose path must
  // match.
  const Case cases[] = {{2, false, CSIDL_PERSONAL},       {2, true, CSIDL_COMMON_DOCUMENTS},
                        {15, false, CSIDL_APPDATA},        {15, true, CSIDL_COMMON_APPDATA},
                        {17, false, CSIDL_DESKTOP},        {17, true, CSIDL_COMMON_DESKTOPDIRECTORY},
                        {18, false, CSIDL_FONTS},          {19, false, CSIDL_PROFILE},
                        {28, true, CSIDL_LOCAL_APPDATA},   {14, true, CSIDL_COMMON_PROGRAMS}};
  for (const auto& c : cases) {
    char expected[MAX_PATH] = {};
    // The test stops if the shell itself has no such folder.
    ASSERT_EQ(::SHGetFolderPathA(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, expected), S_OK) << c.csidl;
    EXPECT_EQ(Result("Get Folder Location", {"R", std::to_string(c.number), c.allUsers ? "TRUE" : "FALSE"}),
              WithBackslash(expected))
        << c.number;
  }
  // Every number answers a folder with a backslash at its end, or nothing.
  for (int number = 0; number <= 29; ++number) {
    for (const char* allUsers : {"FALSE", "TRUE"}) {
      // Every number from 0 to 29 is tried with both flags under the default Win32 mode.
      const std::string folder = Result("Get Folder Location", {"R", std::to_string(number), allUsers});
      std::printf("folder %2d %-5s %s\n", number, allUsers, folder.c_str());
      if (!folder.empty()) {
        EXPECT_EQ(folder.back(), '\\') << number;
      }
    }
  }
}

TEST_F(SystemQueries, SystemSettingsAgreeWithTheSystem) {
  const auto setting = [this](int number, const std::string& mode = "Win32") {
    return Result("Get System Settings", {"R", std::to_string(number)}, mode);
  };
  char user[256] = {};
  // In and out: the buffer size goes in and the written length comes back.
  DWORD size = sizeof user;
  ASSERT_TRUE(::GetUserNameA(user, &size));
  char computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  size = sizeof computer;
  ASSERT_TRUE(::GetComputerNameA(computer, &size));
  MEMORYSTATUSEX memory{};
  // dwLength must be set before GlobalMemoryStatusEx is called.
  memory.dwLength = sizeof memory;
  ASSERT_TRUE(::GlobalMemoryStatusEx(&memory));

  EXPECT_EQ(setting(60), user);
  EXPECT_EQ(setting(61), computer);
  EXPECT_EQ(setting(82), std::to_string(::GetSystemMetrics(SM_CXSCREEN)));
  EXPECT_EQ(setting(83), std::to_string(::GetSystemMetrics(SM_CYSCREEN)));
  // Megabytes rounded to the nearest: adding 1 << 19, half a megabyte, before shifting by 20 turns
  // 2047.5 MB into 2048.
  EXPECT_EQ(setting(84), std::to_string((memory.ullTotalPhys + (1 << 19)) >> 20));
  // On the NT platform setting 17 is FALSE and setting 18 is TRUE; the 9x platform gives the
  // reverse.
  EXPECT_EQ(setting(17), "FALSE");
  EXPECT_EQ(setting(18), "TRUE");
  EXPECT_EQ(setting(65), platform::IsWindows64Bit() ? "TRUE" : "FALSE");
  // Only checked in a 64-bit build.
  if (sizeof(void*) == 8) {
    EXPECT_EQ(setting(75), "AMD64");
  }
  const std::string level = setting(63);
  // Any of these levels is accepted, since the level depends on the account running the test.
  EXPECT_TRUE(level == "ADMIN" || level == "POWER" || level == "USER" || level == "GUEST" || level == "ERROR")
      << level;

  // The user-interface language comes from winver.exe in the system folder of the mode.
  const std::string language = setting(33, "x64");
  // The language may be absent; when present it has a name and a positive number.
  if (!language.empty()) {
    EXPECT_NE(setting(34, "x64"), "");
    EXPECT_GT(std::stoul(language), 0u);
  }

  // What this system answers, for the record.
  for (int number = 0; number <= 90; ++number) {
    // A sentinel that shows every call stored something, even empty text.
    runner.store.Set("R", "<unchanged>");
    const std::string value = setting(number, "x64");
    EXPECT_NE(value, "<unchanged>") << number;
    std::printf("setting %2d = %s\n", number, value.c_str());
  }
  std::printf("setting 33 (Win32 mode) = %s, setting 37 (Win32 mode) = %s\n", setting(33).c_str(),
              setting(37).c_str());
  // Reads the facts directly, only to log the mainboard text.
  WindowsQuerySystem system;
  const auto facts = system.Facts("x64");
  std::printf("mainboard \"%s\"\n", facts->BaseBoard().c_str());
  runner.store.Set("R", "<unchanged>");
  // 91 is outside 0 to 90, so nothing is stored and R keeps the sentinel.
  EXPECT_EQ(setting(91), "<unchanged>");
}

}  // namespace
}  // namespace vantrel::script
