// Version resources through version.dll. The library is not one of the system's known libraries,
// so it is loaded from the system folder by full path (a planted copy beside the setup must never
// be picked up), not linked by name.

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "query_win_parts.h"
#include "vantrel/platform/system_library.h"

namespace vantrel::script::query_win {

namespace {

using GetFileVersionInfoSizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using GetFileVersionInfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using VerQueryValueFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);

class VersionLibrary {
 public:
  VersionLibrary() : module_(platform::LoadSystemLibrary("version.dll")) {
    if (!module_) return;
    size_ = platform::GetProc<GetFileVersionInfoSizeFn>(module_.get(), "GetFileVersionInfoSizeA");
    info_ = platform::GetProc<GetFileVersionInfoFn>(module_.get(), "GetFileVersionInfoA");
    query_ = platform::GetProc<VerQueryValueFn>(module_.get(), "VerQueryValueA");
  }

  // The whole version resource of the file; nullopt when it has none.
  std::optional<std::string> Resource(const std::string& path) const {
    if (size_ == nullptr || info_ == nullptr || query_ == nullptr) return std::nullopt;
    DWORD ignored = 0;
    const DWORD size = size_(path.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::string block(size, '\0');
    if (!info_(path.c_str(), 0, size, block.data())) return std::nullopt;
    return block;
  }

  // The item at subBlock inside a resource; nullopt when missing or shorter than minimumSize.
  std::optional<std::string_view> Item(const std::string& block, const char* subBlock, UINT minimumSize) const {
    void* item = nullptr;
    UINT length = 0;
    if (!query_(block.data(), subBlock, &item, &length) || item == nullptr || length < minimumSize) {
      return std::nullopt;
    }
    return std::string_view(static_cast<const char*>(item), length);
  }

 private:
  platform::UniqueModule module_;
  GetFileVersionInfoSizeFn size_ = nullptr;
  GetFileVersionInfoFn info_ = nullptr;
  VerQueryValueFn query_ = nullptr;
};

}  // namespace

std::optional<FourPartVersion> ReadFileVersion(const std::string& path) {
  const VersionLibrary library;
  const auto block = library.Resource(path);
  if (!block) return std::nullopt;
  const auto item = library.Item(*block, "\\", sizeof(VS_FIXEDFILEINFO));
  if (!item) return std::nullopt;
  VS_FIXEDFILEINFO info;
  std::memcpy(&info, item->data(), sizeof info);
  if (info.dwSignature != 0xFEEF04BD) return std::nullopt;
  return FourPartVersion{{HIWORD(info.dwFileVersionMS), LOWORD(info.dwFileVersionMS), HIWORD(info.dwFileVersionLS),
                          LOWORD(info.dwFileVersionLS)}};
}

std::optional<std::uint32_t> ReadTranslationLanguage(const std::string& path) {
  const VersionLibrary library;
  const auto block = library.Resource(path);
  if (!block) return std::nullopt;
  // Each entry: language identifier, then code page, both 16 bits.
  const auto item = library.Item(*block, "\\VarFileInfo\\Translation", 4);
  if (!item) return std::nullopt;
  WORD language = 0;
  std::memcpy(&language, item->data(), sizeof language);
  return language;
}

}  // namespace vantrel::script::query_win
