#pragma once
// A fresh folder under the temporary folder for one test, removed with everything in it afterwards.

#include <windows.h>

#include <atomic>
#include <string>

#include "vantrel/platform/folder_tree.h"

namespace vantrel::script::testing {

class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> counter{0};
    char temp[MAX_PATH + 1] = {};
    ::GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + "vantrel-text-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(counter++) + "\\";
    platform::RemoveFolderTree(path_);
    platform::CreateFolderTree(path_);
  }
  ~ScratchFolder() { platform::RemoveFolderTree(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // With a trailing backslash.
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

}  // namespace vantrel::script::testing
