#pragma once
// Windows-side helpers for the oru.lib tests: a scratch folder per test and small file utilities.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantrel::archive::testing {

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::string(temp) + "oru-test-" + std::to_string(GetCurrentProcessId()) + "-" + info->test_suite_name() +
            "-" + info->name();
    for (char& c : root_) {
      if (c == '/') c = '_';
    }
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ec;
    // Read-only files left by a test must not block the clean-up.
    for (auto& p : std::filesystem::recursive_directory_iterator(root_, ec)) SetFileAttributesA(p.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove_all(root_, ec);
  }

  std::string Path(const std::string& relative) const { return root_ + "\\" + relative; }

  std::string WriteArchive(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }

  std::string root_;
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
