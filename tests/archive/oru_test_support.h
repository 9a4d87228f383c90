#pragma once
// Windows-side helpers for the oru.lib tests: a scratch folder per test and small file utilities.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vantrel/testing/scratch_folder.h"

namespace vantrel::archive::testing {

// A scratch folder per test; paths in it are strings with "\" separators, as the library's callers
// give them.
class OruTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& relative) const { return scratch_.Text() + relative; }

  std::string WriteArchive(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }

  ::vantrel::testing::ScratchFolder scratch_{"oru"};
};

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Every file below folder whose name ends with the temporary-file suffix of the library.
inline std::vector<std::string> PartialFiles(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto& p : std::filesystem::recursive_directory_iterator(folder, ec)) {
    if (p.path().string().ends_with(".oru-part")) found.push_back(p.path().string());
  }
  return found;
}

}  // namespace vantrel::archive::testing
