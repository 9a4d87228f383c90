#include <windows.h>

#include <gtest/gtest.h>

#include "vantrel/platform/disk_space.h"
#include "vantrel/testing/scratch_folder.h"

namespace vantrel::platform {
namespace {

// A drive letter that names no drive here, e.g. "Q:".
std::string UnusedDrive() {
  const DWORD used = ::GetLogicalDrives();
  for (char letter = 'Z'; letter >= 'D'; --letter) {
    if ((used & (1u << (letter - 'A'))) == 0) return std::string(1, letter) + ":";
  }
  return {};
}

// A destination folder is measured before it exists: its drive's room, found through the nearest
// folder that does exist.
TEST(DiskSpace, MeasuresTheDriveOfAFolderNotMadeYet) {
  testing::ScratchFolder folder("space");
  const std::string unused = UnusedDrive();
  ASSERT_FALSE(unused.empty());
  struct Case {
    std::string path;
    bool measured;
  };
  const Case cases[] = {
      {folder.Text(), true},
      {folder.Text() + "not\\made\\yet", true},
      {folder.Text() + "not\\made\\yet\\", true},
      {folder.Text() + "not/made/yet", true},
      {unused + "\\Product", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<std::int64_t> free = FreeBytesForPath(c.path);
    EXPECT_EQ(free.has_value(), c.measured);
    if (free) EXPECT_GT(*free, 0);
  }
}

}  // namespace
}  // namespace vantrel::platform
