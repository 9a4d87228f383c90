#pragma once
// A fresh folder under the temporary folder for one test, removed with everything in it afterwards.

#include <windows.h>

#include <atomic>
#include <fstream>
#include <string>

#include "vantrel/platform/folder_tree.h"

namespace vantrel::script::testing {

class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    char temp[MAX_PATH + 1] = {};
    ::GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + "vantrel-query-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(counter++) + "\\";
    platform::RemoveFolderTree(path_);
    platform::CreateFolderTree(path_);
  }
  ~TempFolder() { platform::RemoveFolderTree(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // With a trailing backslash.
  const std::string& path() const { return path_; }

  // Writes bytes to name inside the folder and returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string file = path_ + name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  std::string path_;
};

}  // namespace vantrel::script::testing
