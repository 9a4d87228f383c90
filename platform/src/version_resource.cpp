/*
 * Reads the fixed file version of an executable from its version resource. It uses version.dll,
 * loaded from the system folder, and looks up its three functions by name. Resource copies the
 * whole version block of a file, Item finds one entry inside that block, and ReadFixedFileVersion
 * combines the two to return the four version numbers.
 */
#include "vantrel/platform/version_resource.h"

#include <cstring>

#include "vantrel/platform/system_library.h"

namespace vantrel::platform {

VersionResources::VersionResources() : module_(LoadSystemLibrary("version.dll")) {
  if (!module_) return;
  size_ = GetProc<GetFileVersionInfoSizeFn>(module_.get(), "GetFileVersionInfoSizeA");
  info_ = GetProc<GetFileVersionInfoFn>(module_.get(), "GetFileVersionInfoA");
  query_ = GetProc<VerQueryValueFn>(module_.get(), "VerQueryValueA");
}

std::optional<std::string> VersionResources::Resource(const std::string& path) const {
  if (size_ == nullptr || info_ == nullptr || query_ == nullptr) return std::nullopt;
  DWORD ignored = 0;
  // A size of 0 means the file has no version resource or could not be read. The second argument
  // is only an output the code ignores.
  const DWORD size = size_(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::string block(size, '\0');
  if (!info_(path.c_str(), 0, size, block.data())) return std::nullopt;
  return block;
}

std::optional<std::string_view> VersionResources::Item(const std::string& block, const char* subBlock,
                                                       UINT minimumSize) const {
  void* item = nullptr;
  UINT length = 0;
  // A found entry shorter than minimumSize is rejected, so callers can copy that many bytes from
  // it.
  if (query_ == nullptr || !query_(block.data(), subBlock, &item, &length) || item == nullptr ||
      length < minimumSize) {
    return std::nullopt;
  }
  // The view points into block, so it stays valid only while block lives and is unchanged.
  return std::string_view(static_cast<const char*>(item), length);
}

std::optional<std::array<std::uint16_t, 4>> ReadFixedFileVersion(const std::string& path) {
  const VersionResources library;
  const auto block = library.Resource(path);
  if (!block) return std::nullopt;
  // The sub-block "\" is the root of the resource, which holds the VS_FIXEDFILEINFO structure.
  const auto item = library.Item(*block, "\\", sizeof(VS_FIXEDFILEINFO));
  if (!item) return std::nullopt;
  VS_FIXEDFILEINFO info;
  // memcpy avoids relying on how the entry is aligned inside the string buffer.
  std::memcpy(&info, item->data(), sizeof info);
  // 0xFEEF04BD is the documented signature of VS_FIXEDFILEINFO. Any other value is not a valid
  // fixed-info block.
  if (info.dwSignature != 0xFEEF04BD) return std::nullopt;
  return std::array<std::uint16_t, 4>{HIWORD(info.dwFileVersionMS), LOWORD(info.dwFileVersionMS),
                                      HIWORD(info.dwFileVersionLS), LOWORD(info.dwFileVersionLS)};
}

}  // namespace vantrel::platform
