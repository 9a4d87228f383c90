// The shared scratch folder: fresh and named after its owner, helpers that make what they name, and
// a removal that gets past read-only entries without following links out of the folder.
#include "vantrel/testing/scratch_folder.h"

#include <fstream>
#include <iterator>
#include <regex>

#include <gtest/gtest.h>

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Writable(const fs::path& path) {
  return (fs::status(path).permissions() & fs::perms::owner_write) != fs::perms::none;
}

TEST(ScratchFolder, IsFreshNamedAndRemovedWithReadOnlyEntries) {
  fs::path removed;
  fs::path kept;
  {
    ScratchFolder a("files");
    ScratchFolder b("files");
    EXPECT_NE(a.Path(), b.Path());
    EXPECT_TRUE(fs::is_empty(a.Path()));
    EXPECT_EQ(a.Path().parent_path(), (fs::temp_directory_path() / "").parent_path());
    EXPECT_TRUE(std::regex_match(a.Path().filename().string(), std::regex("vantrel-files-[0-9]+-[0-9]+"))) << a.Path();

    EXPECT_EQ(a.Text(), a.Path().string() + static_cast<char>(fs::path::preferred_separator));
    EXPECT_EQ(a / "x.txt", a.Path() / "x.txt");

    const fs::path file = a.File(fs::path("sub") / "deeper" / "ro.txt", "content");
    EXPECT_EQ(file, a / "sub" / "deeper" / "ro.txt");
    EXPECT_EQ(Read(file), "content");
    EXPECT_EQ(Read(a.File("default.txt")), "x");
    EXPECT_TRUE(fs::is_directory(a.Folder(fs::path("made") / "nested")));

    // A read-only file in a read-only folder: on Windows the file's attribute blocks its deletion,
    // elsewhere the folder's permissions do.
    fs::permissions(file, fs::perms::owner_read, fs::perm_options::replace);
    fs::permissions(a / "sub" / "deeper", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    EXPECT_FALSE(Writable(file));

    removed = a.Path();
    b.Keep();
    kept = b.Path();
  }
  EXPECT_FALSE(fs::exists(removed));
  ASSERT_TRUE(fs::exists(kept));
  EXPECT_TRUE(RemoveTree(kept));
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_TRUE(RemoveTree(kept));  // already gone
}

TEST(ScratchFolder, RemovalLeavesWhatALinkPointsAtAlone) {
  ScratchFolder outside("outside");
  const fs::path precious = outside.File(fs::path("target") / "precious.txt", "keep me");
  fs::permissions(precious, fs::perms::owner_read, fs::perm_options::replace);
  fs::permissions(outside / "target", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  {
    ScratchFolder scratch("link");
    std::error_code ec;
    fs::create_directory_symlink(outside / "target", scratch / "link", ec);
    if (ec) GTEST_SKIP() << "links to folders cannot be made here: " << ec.message();
  }
  EXPECT_EQ(Read(precious), "keep me");
  EXPECT_FALSE(Writable(precious));
  EXPECT_FALSE(Writable(outside / "target"));
}

}  // namespace
}  // namespace vantrel::testing
