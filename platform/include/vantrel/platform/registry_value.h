#pragma once
// Registry values read whole, as stored. A missing key or value is an answer (nullopt); every
// other failure throws Win32Error carrying the registry's status and the value's path.

#include <windows.h>

#include <optional>
#include <string>

namespace vantrel::platform {

// A REG_SZ or REG_EXPAND_SZ value, not expanded, up to its first zero; nullopt when the key or the
// value does not exist or the value has another type. view: KEY_WOW64_32KEY, KEY_WOW64_64KEY or 0.
std::optional<std::string> ReadRegistryString(HKEY root, const std::string& key, const std::string& name,
                                              REGSAM view);

enum class RegisteredUserField { kOwner, kOrganization };

// The registered owner or organisation that the Windows installation records (in the 64-bit view,
// where setup keeps it); empty when it records none. Throws like ReadRegistryString.
std::string ReadRegisteredUser(RegisteredUserField field);

}  // namespace vantrel::platform
