// Version resources of files, for the query commands (platform/version_resource.h loads
// version.dll safely).

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "query_win_parts.h"
#include "vantrel/platform/version_resource.h"

namespace vantrel::script::query_win {

std::optional<FourPartVersion> ReadFileVersion(const std::string& path) {
  const auto version = platform::ReadFixedFileVersion(path);
  if (!version) return std::nullopt;
  return FourPartVersion{{(*version)[0], (*version)[1], (*version)[2], (*version)[3]}};
}

std::optional<std::uint32_t> ReadTranslationLanguage(const std::string& path) {
  const platform::VersionResources library;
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
