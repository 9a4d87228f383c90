/*
 * Checks the pieces used to make a private folder: the current user's SID, the SDDL text and the
 * security descriptor built from it, and CreateNewFolder, which reports an existing name rather
 * than reusing it. Entries walks a DACL and keeps only access-allowed entries, so the tests can
 * compare SIDs, masks and inheritance flags. The last test reads the access list back from disk
 * and skips when the file system only reports a synthesised list.
 */
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <set>

#include "vantrel/platform/file_io.h"
#include "vantrel/platform/private_folder.h"
#include "vantrel/platform/win32_error.h"
#include "vantrel/testing/scratch_folder.h"

namespace vantrel::platform {
namespace {

// Returns "?" when conversion fails; otherwise the system-allocated text is handed to a
// UniqueLocalMemory before its copy is returned.
std::string SidText(PSID sid) {
  char* text = nullptr;
  if (!::ConvertSidToStringSidA(sid, &text)) return "?";
  UniqueLocalMemory owner(text);
  return text;
}

struct AccessEntry {
  std::string sid;
  DWORD mask;
  BYTE flags;
};

std::vector<AccessEntry> Entries(PACL acl) {
  std::vector<AccessEntry> out;
  // A null ACL yields no entries; entries that cannot be fetched or are not access-allowed are
  // skipped, so deny entries never appear in the result.
  for (DWORD i = 0; acl != nullptr && i < acl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(acl, i, &ace)) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    // SidStart is the first word of the SID stored inline in the entry, so its address is the SID
    // itself.
    out.push_back({SidText(&allowed->SidStart), allowed->Mask, allowed->Header.AceFlags});
  }
  return out;
}

TEST(PrivateFolder, CurrentUserSidIsAnAccountSid) {
  const std::string sid = CurrentUserSid();
  EXPECT_TRUE(sid.starts_with("S-1-5-")) << sid;
}

// The descriptor grants full control to exactly Administrators, SYSTEM and the user, inherited by
// files and sub-folders, and takes nothing from the parent folder.
TEST(PrivateFolder, DescriptorGrantsAdministratorsSystemAndTheUserOnly) {
  const std::string user = CurrentUserSid();
  UniqueLocalMemory descriptor = SecurityDescriptorFromSddl(PrivateFolderSddl(user));
  ASSERT_TRUE(descriptor.valid());
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor.get(), &control, &revision));
  // SE_DACL_PROTECTED means the folder takes no inherited entries from its parent.
  EXPECT_TRUE(control & SE_DACL_PROTECTED);
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor.get(), &present, &acl, &defaulted));
  ASSERT_TRUE(present);
  const auto entries = Entries(acl);
  ASSERT_EQ(entries.size(), 3u);
  std::set<std::string> sids;
  for (const auto& e : entries) {
    sids.insert(e.sid);
    EXPECT_EQ(e.mask, static_cast<DWORD>(FILE_ALL_ACCESS)) << e.sid;
    // Both object and container inheritance are required, so files and sub-folders created later
    // get the same entries.
    EXPECT_EQ(e.flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE), OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
  }
  // S-1-5-32-544 is the well-known Administrators group and S-1-5-18 is LocalSystem.
  EXPECT_EQ(sids, (std::set<std::string>{"S-1-5-32-544", "S-1-5-18", user}));

  // Malformed SDDL surfaces as a Win32Error rather than as an invalid descriptor.
  EXPECT_THROW(SecurityDescriptorFromSddl("D:(nonsense"), Win32Error);
}

TEST(PrivateFolder, AnExistingNameIsReportedNeverReused) {
  testing::ScratchFolder folder("priv");
  EXPECT_EQ(CreateNewFolder(folder.Text() + "oru1", false), NewFolderResult::kCreated);
  // A second call on the same name reports kAlreadyExists; so does a file in the way, even with
  // the private flag, and the result does not tell the two apart.
  EXPECT_EQ(CreateNewFolder(folder.Text() + "oru1", false), NewFolderResult::kAlreadyExists);
  WriteWholeFile(folder.Text() + "oru2", "a file, not a folder");
  EXPECT_EQ(CreateNewFolder(folder.Text() + "oru2", true), NewFolderResult::kAlreadyExists);
  try {
    (void)CreateNewFolder(folder.Text() + "missing\\oru1", false);
    FAIL() << "a missing parent must throw";
  } catch (const Win32Error& e) {
    // A missing parent is not created: the call throws ERROR_PATH_NOT_FOUND with the path in its
    // text.
    EXPECT_EQ(e.code(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_NE(std::string(e.what()).find("missing\\oru1"), std::string::npos);
  }
}

// Reads the access list back from the created folder where the file system keeps it. Wine maps
// access lists onto Unix mode bits and answers with a synthesised list, so there the check is
// limited to the folder being created through the private path.
TEST(PrivateFolder, PrivateFolderCarriesItsAccessListFromCreation) {
  testing::ScratchFolder folder("priv");
  const std::string path = folder.Text() + "oru1";
  ASSERT_EQ(CreateNewFolder(path, true), NewFolderResult::kCreated);
  ASSERT_TRUE(DirectoryExists(path));
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                    nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  // The descriptor comes from LocalAlloc and acl points into it, so it must stay alive while
  // Entries reads the list.
  UniqueLocalMemory owner(descriptor);
  std::set<std::string> sids;
  for (const auto& e : Entries(acl)) sids.insert(e.sid);
  const std::string user = CurrentUserSid();
  // The Administrators SID is the sign that real access lists are kept; without it the entries are
  // synthesised.
  if (sids.count("S-1-5-32-544") == 0) {
    GTEST_SKIP() << "this file system does not keep access lists (" << sids.size() << " synthesised entries)";
  }
  EXPECT_EQ(sids, (std::set<std::string>{"S-1-5-32-544", "S-1-5-18", user}));
}

}  // namespace
}  // namespace vantrel::platform
