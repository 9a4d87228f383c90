/*
 * Tests creating and removing folder trees inside a scratch folder. CreateFolderTree makes every
 * missing level and accepts levels that already exist. RemoveFolderTree returns whether everything
 * went: it copes with read-only and hidden entries, removes what it can when one file is held
 * open, and deletes a folder link without entering it.
 */
#include <gtest/gtest.h>

#include "vantrel/platform/file_io.h"
#include "vantrel/platform/folder_tree.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/platform/win32_error.h"
#include "vantrel/testing/scratch_folder.h"

namespace vantrel::platform {
namespace {

TEST(FolderTree, CreatesEveryMissingParent) {
  testing::ScratchFolder folder("tree");
  // A trailing backslash is accepted, and calling again on an existing tree does not throw.
  const std::string deep = folder.Text() + "a\\b\\c\\";
  CreateFolderTree(deep);
  EXPECT_TRUE(DirectoryExists(folder.Text() + "a\\b\\c"));
  CreateFolderTree(deep);  // existing is fine
  WriteWholeFile(folder.Text() + "file", "x");
  try {
    CreateFolderTree(folder.Text() + "file\\sub");
    FAIL() << "a file in the way must throw";
  } catch (const Win32Error& e) {
    // The failure names the first folder that could not be made: the file's own name.
    EXPECT_NE(std::string(e.what()).find(folder.Text() + "file,"), std::string::npos) << e.what();
    // Making a folder where the file stands fails with ERROR_ALREADY_EXISTS, reported for that
    // level and not for the deeper sub.
    EXPECT_EQ(e.code(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  }
}

TEST(FolderTree, RemovesReadOnlyFilesAndNestedFolders) {
  testing::ScratchFolder folder("tree");
  const std::string root = folder.Text() + "support";
  CreateFolderTree(root + "\\x\\y");
  WriteWholeFile(root + "\\top.txt", "1");
  WriteWholeFile(root + "\\x\\y\\deep.dll", "2");
  // A nested file and a folder on its path are both marked read-only, so removal must get past
  // these attributes.
  ASSERT_TRUE(::SetFileAttributesA((root + "\\x\\y\\deep.dll").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(::SetFileAttributesA((root + "\\x").c_str(), FILE_ATTRIBUTE_READONLY));
  // A trailing backslash is accepted here too; the repeat call on a tree that no longer exists
  // still counts as success.
  EXPECT_TRUE(RemoveFolderTree(root + "\\"));
  EXPECT_FALSE(DirectoryExists(root));
  EXPECT_TRUE(RemoveFolderTree(root));  // already gone
}

TEST(FolderTree, AFileHeldOpenStaysAndTheRestGoes) {
  testing::ScratchFolder folder("tree");
  const std::string root = folder.Text() + "support";
  CreateFolderTree(root + "\\sub");
  WriteWholeFile(root + "\\held.txt", "held");
  WriteWholeFile(root + "\\sub\\free.txt", "free");
  {
    UniqueFile holder(::CreateFileA((root + "\\held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                    nullptr));
    ASSERT_TRUE(holder.valid());
    // While held.txt is open without delete sharing, removal reports false but still takes away
    // the unheld sub folder and its file.
    EXPECT_FALSE(RemoveFolderTree(root));
    EXPECT_TRUE(FileExists(root + "\\held.txt"));
    EXPECT_FALSE(DirectoryExists(root + "\\sub"));
  }
  // The handle closes at the end of the block above, so a second call finishes the job.
  EXPECT_TRUE(RemoveFolderTree(root));
}

TEST(FolderTree, ALinkedFolderIsRemovedAsALinkOnly) {
  testing::ScratchFolder folder("tree");
  const std::string outside = folder.Text() + "outside";
  CreateFolderTree(outside);
  WriteWholeFile(outside + "\\keep.txt", "keep");
  const std::string root = folder.Text() + "support";
  CreateFolderTree(root);
  // Wine answers success without making the link; such a system cannot show this case.
  if (!::CreateSymbolicLinkA((root + "\\link").c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
      !FileExists(root + "\\link\\keep.txt")) {
    GTEST_SKIP() << "folder links cannot be created here";
  }
  // Removal deletes only the link itself; keep.txt surviving outside the tree shows it did not
  // descend through the link.
  EXPECT_TRUE(RemoveFolderTree(root));
  EXPECT_TRUE(FileExists(outside + "\\keep.txt"));
}

}  // namespace
}  // namespace vantrel::platform
