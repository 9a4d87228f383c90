// The registry of the Windows machine, in the view of the bitness mode.
#include "vantrel/platform/unique_resource.h"
#include "windows_machine_impl.h"

namespace vantrel::native::win {

namespace {

using platform::UniqueHkey;

// Maps the enum onto the predefined root handles; a value outside the five cases, such as an
// integer cast to RegistryRoot, falls through to HKEY_LOCAL_MACHINE.
HKEY RootHandle(RegistryRoot root) noexcept {
  switch (root) {
    case RegistryRoot::kClassesRoot:
      return HKEY_CLASSES_ROOT;
    case RegistryRoot::kCurrentUser:
      return HKEY_CURRENT_USER;
    case RegistryRoot::kLocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegistryRoot::kUsers:
      return HKEY_USERS;
    case RegistryRoot::kCurrentConfig:
      return HKEY_CURRENT_CONFIG;
  }
  return HKEY_LOCAL_MACHINE;
}

// Adds nothing to access: each caller or-s View() in itself, or the key would open in the
// process's own view.
LSTATUS OpenKey(RegistryRoot root, std::string_view key, REGSAM access, UniqueHkey& handle) noexcept {
  return ::RegOpenKeyExA(RootHandle(root), std::string(key).c_str(), 0, access, handle.put());
}

}  // namespace

bool WindowsMachine::KeyExists(RegistryRoot root, std::string_view key) {
  UniqueHkey handle;
  // Query access is the least right needed to prove the key is there.
  const LSTATUS status = OpenKey(root, key, KEY_QUERY_VALUE | View(), handle);
  // A key we may not read is there all the same.
  return status == ERROR_SUCCESS || status == ERROR_ACCESS_DENIED;
}

// False also when the key is missing or unreadable, so false does not mean the key has content.
bool WindowsMachine::KeyIsEmpty(RegistryRoot root, std::string_view key) {
  UniqueHkey handle;
  if (OpenKey(root, key, KEY_QUERY_VALUE | View(), handle) != ERROR_SUCCESS) return false;
  DWORD subKeys = 0;
  DWORD values = 0;
  if (::RegQueryInfoKeyA(handle.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  return subKeys == 0 && values == 0;
}

std::optional<RegistryData> WindowsMachine::ReadValue(RegistryRoot root, std::string_view key, std::string_view name) {
  UniqueHkey handle;
  if (OpenKey(root, key, KEY_QUERY_VALUE | View(), handle) != ERROR_SUCCESS) return std::nullopt;
  const std::string valueName(name);
  RegistryData data;
  DWORD size = 0;
  DWORD type = 0;
  // No buffer yet: this call only reports the type and the size needed.
  LSTATUS status = ::RegQueryValueExA(handle.get(), valueName.c_str(), nullptr, &type, nullptr, &size);
  // The value may grow between the two calls: ask again until it fits.
  for (;;) {
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return std::nullopt;
    // On ERROR_MORE_DATA the call has put the size now needed into size, so the buffer grows to it
    // before the next try.
    data.bytes.assign(size, '\0');
    status = ::RegQueryValueExA(handle.get(), valueName.c_str(), nullptr, &type,
                                reinterpret_cast<BYTE*>(data.bytes.data()), &size);
    if (status == ERROR_SUCCESS) break;
  }
  // The 8-bit call sizes a text in UTF-16 bytes first, then reports what it really wrote.
  data.bytes.resize(size);
  data.type = type;
  return data;
}

ErrorCode WindowsMachine::WriteValue(RegistryRoot root, std::string_view key, std::string_view name,
                                     const RegistryData& data) {
  UniqueHkey handle;
  // RegCreateKeyExA opens the key when it exists and creates every missing level of the path
  // otherwise, so a value can be written without CreateKey first.
  LSTATUS status = ::RegCreateKeyExA(RootHandle(root), std::string(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE | View(), nullptr, handle.put(), nullptr);
  // The Win32 status passes through unchanged as the ErrorCode.
  if (status != ERROR_SUCCESS) return static_cast<ErrorCode>(status);
  // Writes the bytes exactly as held: for text types, whether a terminator is stored depends on
  // what data.bytes contains.
  status = ::RegSetValueExA(handle.get(), std::string(name).c_str(), 0, data.type,
                            reinterpret_cast<const BYTE*>(data.bytes.data()), static_cast<DWORD>(data.bytes.size()));
  return static_cast<ErrorCode>(status);
}

ErrorCode WindowsMachine::DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) {
  UniqueHkey handle;
  const LSTATUS status = OpenKey(root, key, KEY_SET_VALUE | View(), handle);
  if (status != ERROR_SUCCESS) return static_cast<ErrorCode>(status);
  return static_cast<ErrorCode>(::RegDeleteValueA(handle.get(), std::string(name).c_str()));
}

ErrorCode WindowsMachine::DeleteKey(RegistryRoot root, std::string_view key) {
  // RegDeleteKeyExA removes only a key without sub-keys, and View() chooses which view's key goes;
  // DeleteTree handles keys that still have children.
  return static_cast<ErrorCode>(::RegDeleteKeyExA(RootHandle(root), std::string(key).c_str(), View(), 0));
}

ErrorCode WindowsMachine::DeleteTree(RegistryRoot root, std::string_view key) {
  {
    UniqueHkey handle;
    const LSTATUS status =
        OpenKey(root, key, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE | View(), handle);
    if (status != ERROR_SUCCESS) return static_cast<ErrorCode>(status);
    // Empties the key through the handle, which carries the view down to every sub-key.
    const LSTATUS emptied = ::RegDeleteTreeA(handle.get(), nullptr);
    if (emptied != ERROR_SUCCESS) return static_cast<ErrorCode>(emptied);
  }
  // RegDeleteTreeA with no sub-key name empties the key but leaves it, so this second call removes
  // the key itself.
  return static_cast<ErrorCode>(::RegDeleteKeyExA(RootHandle(root), std::string(key).c_str(), View(), 0));
}

ErrorCode WindowsMachine::CreateKey(RegistryRoot root, std::string_view key) {
  UniqueHkey handle;
  // Succeeds for a key that already exists too; the handle is not kept, so only query access is
  // asked for.
  return static_cast<ErrorCode>(::RegCreateKeyExA(RootHandle(root), std::string(key).c_str(), 0, nullptr,
                                                  REG_OPTION_NON_VOLATILE, KEY_QUERY_VALUE | View(), nullptr,
                                                  handle.put(), nullptr));
}

namespace {

// Enumerates value or sub-key names; nullopt when the key cannot be opened or listed to the end.
template <typename Enumerate>
std::optional<std::vector<std::string>> ListNames(RegistryRoot root, std::string_view key, REGSAM access,
                                                  Enumerate enumerate) {
  UniqueHkey handle;
  if (OpenKey(root, key, access, handle) != ERROR_SUCCESS) return std::nullopt;
  std::vector<std::string> names;
  // Registry names are at most 16383 characters; value names may hold any of them.
  std::string name(16384, '\0');
  for (DWORD index = 0;; ++index) {
    // Reset each pass, because the call overwrites length with the name's length. Without it,
    // after "Path" (4) the next call would get a 4-character buffer and fail with ERROR_MORE_DATA,
    // ending the list as nullopt.
    DWORD length = static_cast<DWORD>(name.size());
    const LSTATUS status = enumerate(handle.get(), index, name.data(), &length);
    // The index counts up until the call reports no item there; a key with no entries yields an
    // empty vector, not nullopt.
    if (status == ERROR_NO_MORE_ITEMS) return names;
    if (status != ERROR_SUCCESS) return std::nullopt;
    // The name is copied by its reported length, not up to the terminator.
    names.emplace_back(name.data(), length);
  }
}

}  // namespace

std::optional<std::vector<std::string>> WindowsMachine::ListValueNames(RegistryRoot root, std::string_view key) {
  return ListNames(root, key, KEY_QUERY_VALUE | View(), [](HKEY handle, DWORD index, char* name, DWORD* length) {
    return ::RegEnumValueA(handle, index, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

std::optional<std::vector<std::string>> WindowsMachine::ListSubKeys(RegistryRoot root, std::string_view key) {
  // KEY_ENUMERATE_SUB_KEYS is the right RegEnumKeyExA needs; the value list asks for
  // KEY_QUERY_VALUE instead.
  return ListNames(root, key, KEY_ENUMERATE_SUB_KEYS | View(), [](HKEY handle, DWORD index, char* name, DWORD* length) {
    return ::RegEnumKeyExA(handle, index, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

}  // namespace vantrel::native::win
