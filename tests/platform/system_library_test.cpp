/*
 * Tests the DLL-loading helpers. LoadSystemLibrary loads a bare name from the system folder by
 * full path, and reports a missing library with ERROR_MOD_NOT_FOUND. GetProc resolves a real
 * export and gives null for an unknown one. RestrictDllSearchToSystemFolder stops a bare-name
 * LoadLibraryA from finding a copy in the current folder. The second test changes process-wide
 * state: the current directory, an environment variable and the DLL search order. At its end it
 * moves the current directory to the temp folder and clears the variable.
 */
#include <gtest/gtest.h>

#include "vantrel/platform/file_io.h"
#include "vantrel/platform/system_library.h"
#include "vantrel/script/ascii.h"
#include "vantrel/testing/scratch_folder.h"

namespace vantrel::platform {
namespace {

// The buffer is zero-filled and one longer than the length passed, so the text stays terminated. A
// nullptr module names the running executable.
std::string ModulePath(HMODULE module) {
  char path[MAX_PATH + 1] = {};
  ::GetModuleFileNameA(module, path, MAX_PATH);
  return path;
}

// Keeps the trailing backslash: "C:\bin\tests.exe" gives "C:\bin\". With no backslash, npos + 1
// wraps to 0 and the result is empty.
std::string ThisProgramFolder() {
  std::string path = ModulePath(nullptr);
  return path.substr(0, path.find_last_of('\\') + 1);
}

TEST(SystemLibrary, LoadsFromTheSystemFolderByFullPath) {
  const std::string system = SystemFolder();
  ASSERT_FALSE(system.empty());
  // The trailing separator matters, because the prefix check below would otherwise also accept a
  // sibling folder whose name starts the same way.
  EXPECT_EQ(system.back(), '\\');

  UniqueModule comctl = LoadSystemLibrary("comctl32.dll");
  ASSERT_TRUE(comctl.valid()) << ::GetLastError();
  // Compared without regard to case, since Windows paths that name the same folder can differ in
  // case.
  EXPECT_TRUE(script::IStartsWith(ModulePath(comctl.get()), system)) << ModulePath(comctl.get());
  using InitFn = BOOL(WINAPI*)(const void*);
  EXPECT_NE(GetProc<InitFn>(comctl.get(), "InitCommonControlsEx"), nullptr);
  // An unknown export yields a null pointer rather than an exception.
  EXPECT_EQ(GetProc<InitFn>(comctl.get(), "NoSuchExport"), nullptr);

  UniqueModule missing = LoadSystemLibrary("vantrel-no-such-library.dll");
  EXPECT_FALSE(missing.valid());
  // Read straight after the failed load, before any other API call can overwrite the thread's last
  // error.
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

// A copy of the probe library in the current folder loads by bare name while the default search
// order is in force, and no longer once the search is restricted: a file planted in the folder a
// setup was started from stays unloaded.
TEST(SystemLibrary, RestrictedSearchIgnoresTheCurrentFolder) {
  testing::ScratchFolder folder("plant");
  // The probe library sits next to the test executable. The marker file appearing is the sign the
  // test uses that the library got loaded.
  const std::string probe = ThisProgramFolder() + "planted_probe.dll";
  ASSERT_TRUE(FileExists(probe)) << probe;
  // Copied under another name, so a load of "vantrel_planted.dll" can only be satisfied from the
  // scratch folder and not from the executable's folder.
  ASSERT_TRUE(::CopyFileA(probe.c_str(), (folder.Text() + "vantrel_planted.dll").c_str(), FALSE));
  // Making the scratch folder current is what puts it into the default search order.
  ASSERT_TRUE(::SetCurrentDirectoryA(folder.Text().c_str()));
  const std::string marker = folder.Text() + "loaded.marker";
  ::SetEnvironmentVariableA("VANTREL_PLANT_MARKER", marker.c_str());

  {
    // Scoped, so the module is freed before the marker is deleted and before the search is
    // restricted.
    UniqueModule before(::LoadLibraryA("vantrel_planted.dll"));
    ASSERT_TRUE(before.valid()) << "the default search should find a library in the current folder";
    EXPECT_TRUE(FileExists(marker));
  }
  ::DeleteFileA(marker.c_str());

  EXPECT_TRUE(RestrictDllSearchToSystemFolder());
  UniqueModule after(::LoadLibraryA("vantrel_planted.dll"));
  EXPECT_FALSE(after.valid());
  EXPECT_FALSE(FileExists(marker));

  // Moves the current directory off the scratch folder before that folder's destructor runs;
  // Windows cannot remove a folder that is a process's current directory.
  char temp[MAX_PATH + 1] = {};
  ::GetTempPathA(MAX_PATH, temp);
  ::SetCurrentDirectoryA(temp);
  ::SetEnvironmentVariableA("VANTREL_PLANT_MARKER", nullptr);
}

}  // namespace
}  // namespace vantrel::platform
