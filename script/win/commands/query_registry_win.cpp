// Registry values for "Read Registry" and "Check Registry", and the machine facts kept in the
// registry. Values are read with RegQueryValueExA, which leaves expandable strings as stored
// (RegGetValue would expand them).

#include <windows.h>

#include "query_win_parts.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/script/commands/query_registry_text.h"
#include "vantrel/script/win/query_system_win.h"

namespace vantrel::script {

namespace query_win {

namespace {

// Combined below with the view flag (a KEY_WOW64_* value or 0) that chooses the 32-bit or 64-bit
// registry.
constexpr REGSAM kReadAccess = 0x20019;  // KEY_READ
// A value that keeps growing between the size query and the read is given up on after this many
// rounds rather than chased for ever.
constexpr int kReadAttempts = 8;

// Maps the script's root numbers 0 to 4 to predefined keys; any other number gives nullptr, which
// ReadRegistryValue reports as a missing key.
HKEY RootKey(int root) noexcept {
  switch (root) {
    case 0:
      return HKEY_CLASSES_ROOT;
    case 1:
      return HKEY_CURRENT_USER;
    case 2:
      return HKEY_LOCAL_MACHINE;
    case 3:
      return HKEY_USERS;
    case 4:
      return HKEY_CURRENT_CONFIG;
    default:
      return nullptr;
  }
}

// The machine facts always use the 64-bit view, whatever the script's bitness mode.
REGSAM NativeView() noexcept { return platform::RegistryView(platform::Bitness::X64); }

}  // namespace

RegistryRead ReadRegistry(HKEY root, const std::string& key, const std::string& name, REGSAM view) {
  using Status = RegistryRead::Status;
  platform::UniqueHkey handle;
  const LSTATUS opened = ::RegOpenKeyExA(root, key.c_str(), 0, kReadAccess | view, handle.put());
  // A missing key or path is told apart from every other open error, which is reported as a read
  // error.
  if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND) return {Status::kNoKey, 0, {}};
  if (opened != ERROR_SUCCESS) return {Status::kReadError, 0, {}};

  RegistryRead read{Status::kFound, 0, {}};
  // The first query learns the size and the second reads the value; ERROR_MORE_DATA means the
  // value grew in between, so the loop asks again, up to kReadAttempts times.
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS status = ::RegQueryValueExA(handle.get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return {Status::kNoValue, 0, {}};
    if (status != ERROR_SUCCESS) return {Status::kReadError, 0, {}};
    // A zero-size value leaves the data empty, and the read still succeeds.
    read.data.assign(size, '\0');
    status = ::RegQueryValueExA(handle.get(), name.c_str(), nullptr, &type,
                                reinterpret_cast<BYTE*>(read.data.data()), &size);
    if (status == ERROR_MORE_DATA) continue;
    if (status == ERROR_FILE_NOT_FOUND) return {Status::kNoValue, 0, {}};
    if (status != ERROR_SUCCESS) return {Status::kReadError, 0, {}};
    read.type = type;
    // Trimmed to the size actually written, which can be smaller than the size learned before.
    read.data.resize(size);
    return read;
  }
  return {Status::kReadError, 0, {}};
}

std::optional<std::string> ReadMachineString(HKEY root, const std::string& key, const std::string& name) {
  const RegistryRead read = ReadRegistry(root, key, name, NativeView());
  if (read.status != RegistryRead::Status::kFound) return std::nullopt;
  // Expandable strings are passed to RegistryValueText still unexpanded, as RegQueryValueExA
  // stored them.
  if (read.type != REG_SZ && read.type != REG_EXPAND_SZ) return std::nullopt;
  return RegistryValueText(read.type, read.data);
}

std::optional<std::uint32_t> ReadMachineDword(HKEY root, const std::string& key, const std::string& name) {
  const RegistryRead read = ReadRegistry(root, key, name, NativeView());
  if (read.status != RegistryRead::Status::kFound || read.type != REG_DWORD || read.data.size() != 4) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  // The four bytes are joined from the last to the first, low byte first in memory: 78 56 34 12
  // gives 0x12345678.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(read.data[static_cast<std::size_t>(i)]);
  return value;
}

}  // namespace query_win

RegistryRead WindowsQuerySystem::ReadRegistryValue(int root, const std::string& key, const std::string& name,
                                                   std::string_view bitnessMode) {
  const HKEY rootKey = query_win::RootKey(root);
  if (rootKey == nullptr) return {RegistryRead::Status::kNoKey, 0, {}};
  // The script's bitness mode picks the registry view for this read, unlike the native-view
  // machine reads.
  return query_win::ReadRegistry(rootKey, key, name, platform::RegistryView(platform::ParseBitness(bitnessMode)));
}

}  // namespace vantrel::script
