#include "vantrel/launcher/component_files.h"

#include <windows.h>

#include "vantrel/platform/file_io.h"
#include "vantrel/platform/unique_resource.h"

namespace vantrel::launcher {

msi::ComponentFiles WindowsComponentFiles() {
  msi::ComponentFiles files;
  files.fileExists = [](const std::string& path) { return platform::FileExists(path); };
  files.readFile = [](const std::string& path) -> std::optional<std::string> {
    try {
      return platform::ReadWholeFile(path);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
  files.replaceFile = [](const std::string& path, const std::string& contents) {
    platform::ReplaceFileContents(path, contents);
  };
  files.listFiles = [](const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data{};
    const platform::UniqueFindHandle find(::FindFirstFileA(pattern.c_str(), &data));
    if (!find) return names;
    do {
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(data.cFileName);
    } while (::FindNextFileA(find.get(), &data));
    return names;
  };
  return files;
}

}  // namespace vantrel::launcher
