/*
 * Records a per-executable compatibility hint in the registry, choosing the key by Windows
 * version; every failure is silently ignored.
 */
#include "vantrel/launcher/compatibility_hints.h"

#include "vantrel/platform/unique_resource.h"

namespace vantrel::launcher {

void RegisterCompatibilityHints(const OSVERSIONINFOA& version, const std::string& exePath,
                                const std::string& exeFileName) noexcept {
  // Building the key strings can throw, so the catch keeps the function noexcept.
  try {
    // For example, 6.1 and 10.0 count as Windows 7 or later, 6.0 is Vista, and 5.x matches neither
    // branch and writes nothing.
    const bool windows7OrLater = version.dwMajorVersion > 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion != 0);
    const bool vista = version.dwMajorVersion == 6 && version.dwMinorVersion == 0;
    platform::UniqueHkey key;
    if (windows7OrLater) {
      const std::string subKey = "Applications\\" + exeFileName;
      // The value is written only when the key was created or opened; the one byte written is the
      // empty string's terminator.
      if (::RegCreateKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                            nullptr) == ERROR_SUCCESS) {
        ::RegSetValueExA(key.get(), "IsHostApp", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
      }
    } else if (vista) {
      // Under Vista the value's name is the executable's full path rather than its file name.
      if (::RegCreateKeyExA(HKEY_CURRENT_USER,
                            "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\"
                            "Persisted",
                            0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(), nullptr) == ERROR_SUCCESS) {
        const DWORD value = 32;
        ::RegSetValueExA(key.get(), exePath.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
      }
    }
  } catch (...) {
  }
}

}  // namespace vantrel::launcher
