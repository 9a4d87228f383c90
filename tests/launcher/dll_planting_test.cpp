// A setup is usually started from a downloads folder anyone can write to. Libraries planted there
// under the names of system libraries that the launcher (or Windows on its behalf) loads must stay
// unloaded.
//
// Wine prefers its own copies of system libraries to any file, so this program runs with
// WINEDLLOVERRIDES set (by its test entry) to make Wine look for files first, as Windows does for
// libraries that are not known system libraries. A naive program in the same folder shows that a
// planted file is then picked up; where it is not, the test cannot prove anything and says so.
#include <gtest/gtest.h>

#include "launcher_test_support.h"
#include "vantrel/e2e/e2e.h"

namespace vantrel::launcher {
namespace {

namespace fs = std::filesystem;

// The libraries the launcher loads itself (comctl32 for the progress bar, gdiplus for the logo), and
// libraries that these and a GUI program's windows may load after start.
//
// Left out because Wine itself cannot run with them planted: Wine's user32 imports version.dll and
// loads uxtheme.dll while the process starts, before setup.exe runs at all, so Wine takes planted
// copies of those two. Windows' user32 does neither and is a known system library whose own
// imports come from the system folder.
const std::vector<std::string> kPlanted = {"comctl32.dll", "gdiplus.dll", "windowscodecs.dll", "msimg32.dll",
                                           "dwmapi.dll",   "usp10.dll",   "cryptbase.dll",     "winmm.dll"};

class DllPlanting : public ::testing::Test {
 protected:
  e2e::ScratchFolder scratch{"plant"};
  fs::path setup;
  fs::path marker = scratch / "planted-was-loaded";

  void SetUp() override {
    setup = e2e::BuildSetupFolder(
        // Modeless: the page shows and the script ends without anybody pressing a button.
        e2e::WriteProject(scratch / "project", "title: Planting\ncommand: Display Dialog\n| welcome\n|\n| FALSE\n",
                          {{"payload/welcome.dfm", testing::PageDefinition("Welcome")}}),
        scratch / "setup");
    e2e::WriteFileBytes(setup.parent_path() / "setup.bmp", testing::SolidBitmap(200, 100, 0, 128, 0));
    fs::copy_file(e2e::BinFolder() / "naive_loader.exe", setup.parent_path() / "naive_loader.exe");
    ::SetEnvironmentVariableA("VANTREL_PLANT_MARKER", marker.string().c_str());
  }
  void TearDown() override { ::SetEnvironmentVariableA("VANTREL_PLANT_MARKER", nullptr); }

  void Plant(const std::string& name) {
    fs::copy_file(e2e::BinFolder() / "planted_probe.dll", setup.parent_path() / name, fs::copy_options::overwrite_existing);
  }
  // Whether a program that loads the library by bare name from this folder gets the planted file.
  bool PlantingShowsFor(const std::string& name) {
    e2e::RunProgram(setup.parent_path() / "naive_loader.exe", {name});
    const bool loaded = fs::exists(marker);
    fs::remove(marker);
    return loaded;
  }
};

TEST_F(DllPlanting, SystemLibrariesPlantedBesideSetupAreNotLoaded) {
  for (const auto& name : kPlanted) Plant(name);
  const bool plantingShows = PlantingShowsFor("comctl32.dll");

  // Interactive, so the start windows load comctl32 and gdiplus.
  const e2e::RunResult run = e2e::RunProgram(setup, {});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_FALSE(fs::exists(marker)) << "setup.exe loaded a library planted beside it";
  if (!plantingShows) {
    GTEST_SKIP() << "a naive program does not load a planted comctl32.dll here either: the check proves nothing";
  }
}

// oru.lib is loaded from the setup folder at load time, before setup.exe can restrict the search:
// any library it imported that is not a known system library would be looked up beside setup.exe
// first. It loads its cryptography (bcrypt.dll) by full path instead.
TEST_F(DllPlanting, LibrariesThatTheArchiveLibraryUsesAreNotPlantable) {
  Plant("bcrypt.dll");
  ASSERT_TRUE(PlantingShowsFor("bcrypt.dll"));
  e2e::RunProgram(setup, {"/s"});
  EXPECT_FALSE(fs::exists(marker)) << "a bcrypt.dll planted beside setup.exe was loaded through oru.lib";
}

}  // namespace
}  // namespace vantrel::launcher
