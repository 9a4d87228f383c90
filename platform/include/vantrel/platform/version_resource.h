#pragma once
// Version resources through version.dll. The library is not one of the system's known libraries,
// so it is loaded from the system folder by full path (a planted copy beside the setup must never
// be picked up), not linked by name.

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vantrel/platform/unique_resource.h"

namespace vantrel::platform {

class VersionResources {
 public:
  VersionResources();

  // The whole version resource of the file; nullopt when it has none (or version.dll is missing).
  std::optional<std::string> Resource(const std::string& path) const;
  // The item at subBlock inside a resource; nullopt when missing or shorter than minimumSize.
  std::optional<std::string_view> Item(const std::string& block, const char* subBlock, UINT minimumSize) const;

 private:
  using GetFileVersionInfoSizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
  using GetFileVersionInfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
  using VerQueryValueFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);

  UniqueModule module_;
  GetFileVersionInfoSizeFn size_ = nullptr;
  GetFileVersionInfoFn info_ = nullptr;
  VerQueryValueFn query_ = nullptr;
};

// The fixed file version (major, minor, release, build) of a file's version resource; nullopt when
// it has none.
std::optional<std::array<std::uint16_t, 4>> ReadFixedFileVersion(const std::string& path);

}  // namespace vantrel::platform
