/*
 * Reads, writes and deletes registry values and keys in an explicit 32- or 64-bit view, and
 * decodes a value's raw bytes. OpenKey turns a missing key into an empty handle, which the readers
 * report as nullopt and DeleteRegistryTree treats as a no-op.
 */
#include "vantrel/e2e/e2e.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/platform/win32_error.h"

namespace vantrel::e2e {

using platform::ThrowIfStatus;
using platform::UniqueHkey;

namespace {

// The 64-bit view is requested explicitly too, so k64 does not depend on the bitness of the test
// program.
REGSAM ViewFlag(RegistryView view) { return view == RegistryView::k32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY; }

std::string Describe(const std::string& key, const std::string& name, RegistryView view) {
  // Example: key Software\X, name V, 32-bit view gives Software\X value 'V' (32-bit view).
  return key + (name.empty() ? "" : " value '" + name + "'") + (view == RegistryView::k32 ? " (32-bit view)" : "");
}

// The open key, or an empty owner when the key does not exist.
UniqueHkey OpenKey(HKEY root, const std::string& key, REGSAM access, RegistryView view) {
  UniqueHkey k;
  const LSTATUS status = ::RegOpenKeyExA(root, key.c_str(), 0, access | ViewFlag(view), k.put());
  if (status == ERROR_FILE_NOT_FOUND) return UniqueHkey();
  ThrowIfStatus(status, "cannot open key " + Describe(key, "", view));
  return k;
}

}  // namespace

std::string RegistryValue::Text() const {
  std::string text(data.begin(), data.end());
  // The type is not checked; the text is cut at the first zero, so "abc\0" gives "abc".
  if (auto zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  return text;
}

std::optional<std::uint32_t> RegistryValue::Dword() const {
  if (type != REG_DWORD || data.size() != 4) return std::nullopt;
  // Little-endian: bytes 05 00 00 00 give 5.
  return std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 | std::uint32_t(data[2]) << 16 |
         std::uint32_t(data[3]) << 24;
}

std::optional<std::uint64_t> RegistryValue::Qword() const {
  if (type != REG_QWORD || data.size() != 8) return std::nullopt;
  std::uint64_t v = 0;
  // Byte 7 goes in first and ends up highest, so the order is little-endian, as in Dword.
  for (int i = 7; i >= 0; --i) v = v << 8 | data[static_cast<std::size_t>(i)];
  return v;
}

std::vector<std::string> RegistryValue::MultiText() const {
  std::vector<std::string> items;
  std::string current;
  for (auto b : data) {
    if (b != 0) {
      current += static_cast<char>(b);
    } else if (current.empty()) {
      // An empty item inside the list also stops the loop here, so "a\0\0b\0\0" gives only "a".
      break;  // the empty item that ends the list
    } else {
      items.push_back(std::move(current));
      current.clear();
    }
  }
  if (!current.empty()) items.push_back(std::move(current));  // no terminator written
  return items;
}

std::optional<RegistryValue> ReadRegistryValue(HKEY root, const std::string& key, const std::string& name,
                                               RegistryView view) {
  const UniqueHkey k = OpenKey(root, key, KEY_QUERY_VALUE, view);
  if (!k) return std::nullopt;
  RegistryValue value;
  DWORD size = 0;
  // This first query only asks for the size; the second fills a buffer of that size, and the later
  // resize keeps the length actually written.
  LSTATUS status = ::RegQueryValueExA(k.get(), name.c_str(), nullptr, &value.type, nullptr, &size);
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  ThrowIfStatus(status, "cannot read " + Describe(key, name, view));
  value.data.resize(size);
  status = ::RegQueryValueExA(k.get(), name.c_str(), nullptr, &value.type, value.data.data(), &size);
  ThrowIfStatus(status, "cannot read " + Describe(key, name, view));
  value.data.resize(size);
  return value;
}

bool RegistryKeyExists(HKEY root, const std::string& key, RegistryView view) {
  return static_cast<bool>(OpenKey(root, key, KEY_QUERY_VALUE, view));
}

void WriteRegistryValue(HKEY root, const std::string& key, const std::string& name, const RegistryValue& value,
                        RegistryView view) {
  UniqueHkey k;
  ThrowIfStatus(
      ::RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | ViewFlag(view), nullptr, k.put(), nullptr),
      "cannot create key " + Describe(key, "", view));
  ThrowIfStatus(
      ::RegSetValueExA(k.get(), name.c_str(), 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size())),
      "cannot write " + Describe(key, name, view));
}

void DeleteRegistryTree(HKEY root, const std::string& key, RegistryView view) {
  {
    // RegDeleteTreeA with no subkey removes the key's subkeys and values but keeps the key; the
    // block closes this handle before RegDeleteKeyExA removes the emptied key in the chosen view.
    const UniqueHkey k = OpenKey(root, key, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE, view);
    if (!k) return;
    ThrowIfStatus(::RegDeleteTreeA(k.get(), nullptr), "cannot empty key " + Describe(key, "", view));
  }
  const LSTATUS status = ::RegDeleteKeyExA(root, key.c_str(), ViewFlag(view), 0);
  // A key that is already gone by then counts as deleted.
  if (status != ERROR_FILE_NOT_FOUND) ThrowIfStatus(status, "cannot delete key " + Describe(key, "", view));
}

}  // namespace vantrel::e2e
