/*
 * Reads string values from the registry. A missing key or value, or a value that is not a string,
 * gives an empty optional, and other failures throw Win32Error. Each read asks for the size first,
 * reads into a buffer of that size, and starts over if the value grew in between.
 * ReadRegisteredUser uses this for two fixed values under the Windows version key, and reads a
 * missing value as an empty string.
 */
#include "vantrel/platform/registry_value.h"

#include "vantrel/platform/unique_resource.h"
#include "vantrel/platform/win32_error.h"

namespace vantrel::platform {

namespace {

// A value that keeps growing between the size query and the read is given up on after this many
// rounds rather than chased for ever.
constexpr int kReadAttempts = 8;

constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// Used only to build readable error messages. A root that is not listed shows as "(key)".
std::string RootName(HKEY root) {
  if (root == HKEY_LOCAL_MACHINE) return "HKLM";
  if (root == HKEY_CURRENT_USER) return "HKCU";
  if (root == HKEY_CLASSES_ROOT) return "HKCR";
  if (root == HKEY_USERS) return "HKU";
  if (root == HKEY_CURRENT_CONFIG) return "HKCC";
  return "(key)";
}

bool IsString(DWORD type) noexcept { return type == REG_SZ || type == REG_EXPAND_SZ; }

}  // namespace

std::optional<std::string> ReadRegistryString(HKEY root, const std::string& key, const std::string& name,
                                              REGSAM view) {
  const std::string keyPath = RootName(root) + "\\" + key;
  UniqueHkey handle;
  // view is OR-ed into the access mask, so KEY_WOW64_64KEY or KEY_WOW64_32KEY chooses which
  // registry view is read.
  const LSTATUS opened = ::RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE | view, handle.put());
  if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND) return std::nullopt;
  ThrowIfStatus(opened, "cannot open the registry key " + keyPath);

  const std::string valuePath = keyPath + "\\" + name;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS status = ::RegQueryValueExA(handle.get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    ThrowIfStatus(status, "cannot read the registry value " + valuePath);
    // Types other than REG_SZ and REG_EXPAND_SZ give an empty optional. REG_EXPAND_SZ text is
    // returned without being expanded.
    if (!IsString(type)) return std::nullopt;
    std::string data(size, '\0');
    status = ::RegQueryValueExA(handle.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                                &size);
    // ERROR_MORE_DATA means the value grew after the size query, so the loop queries the size
    // again.
    if (status == ERROR_MORE_DATA) continue;
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    ThrowIfStatus(status, "cannot read the registry value " + valuePath);
    if (!IsString(type)) return std::nullopt;
    // size now holds the number of bytes written. For example, "abc" stored with its zero gives 4,
    // and the cut below leaves "abc".
    data.resize(size);
    // The terminating zero is stored by convention only; what follows a zero is not text.
    if (const auto zero = data.find('\0'); zero != std::string::npos) data.resize(zero);
    return data;
  }
  throw Win32Error("cannot read the registry value " + valuePath + ": it keeps growing", ERROR_MORE_DATA);
}

std::string ReadRegisteredUser(RegisteredUserField field) {
  const char* name = field == RegisteredUserField::kOwner ? "RegisteredOwner" : "RegisteredOrganization";
  // KEY_WOW64_64KEY reads the 64-bit view even from a 32-bit process. A missing key or value gives
  // an empty string, while other failures still throw.
  return ReadRegistryString(HKEY_LOCAL_MACHINE, kCurrentVersionKey, name, KEY_WOW64_64KEY).value_or(std::string());
}

}  // namespace vantrel::platform
