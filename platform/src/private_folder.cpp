/*
 * Creates folders that, when asked, give access only to administrators, the system account and the
 * user running the process. The user's SID is read from the process token as text and placed in an
 * SDDL string. That string is turned into a security descriptor, which CreateDirectoryA applies
 * when it creates the folder. IsProcessElevated reads the same token for its elevation flag.
 */
#include "vantrel/platform/private_folder.h"

#include <sddl.h>

#include <vector>

#include "vantrel/platform/win32_error.h"

namespace vantrel::platform {

bool IsProcessElevated() noexcept {
  UniqueHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (!::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size)) return false;
  return elevation.TokenIsElevated != 0;
}

std::string CurrentUserSid() {
  UniqueHandle token;
  ThrowIfFalse(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put()), "cannot open the process token");
  DWORD size = 0;
  ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  // The first GetTokenInformation call only reports the size it needs, and it is expected to fail.
  // If it reports no size, a plain TOKEN_USER size is tried, and the second call then fails and
  // throws.
  std::vector<unsigned char> buffer(size != 0 ? size : sizeof(TOKEN_USER));
  ThrowIfFalse(::GetTokenInformation(token.get(), TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &size),
               "cannot read the user of the process token");
  char* text = nullptr;
  ThrowIfFalse(::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text),
               "cannot convert the user SID to text");
  // The SID text was allocated with LocalAlloc. The owner frees it on return, after the text has
  // been copied into the returned string.
  UniqueLocalMemory owner(text);
  return text;
}

std::string PrivateFolderSddl(const std::string& userSid) {
  // "D:P" protects the access list from inherited entries. Each "A;OICI;FA" entry grants full
  // access, passed down to child files and folders, to the built-in administrators (BA), the local
  // system (SY) and the given SID.
  return "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FA;;;" + userSid + ")";
}

UniqueLocalMemory SecurityDescriptorFromSddl(const std::string& sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ThrowIfFalse(::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                                       nullptr),
               "cannot build the security descriptor " + sddl);
  return UniqueLocalMemory(descriptor);
}

NewFolderResult CreateNewFolder(const std::string& path, bool makePrivate) {
  UniqueLocalMemory descriptor;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
  if (makePrivate) {
    descriptor = SecurityDescriptorFromSddl(PrivateFolderSddl(CurrentUserSid()));
    attributes.lpSecurityDescriptor = descriptor.get();
  }
  // Without makePrivate, the folder gets the default security it inherits from its parent.
  if (::CreateDirectoryA(path.c_str(), makePrivate ? &attributes : nullptr)) return NewFolderResult::kCreated;
  const DWORD error = ::GetLastError();
  // An existing file or folder of that name is reported rather than thrown, and it keeps whatever
  // security it already has. makePrivate has no effect on it.
  if (error == ERROR_ALREADY_EXISTS) return NewFolderResult::kAlreadyExists;
  throw Win32Error("cannot create the folder " + path, error);
}

}  // namespace vantrel::platform
