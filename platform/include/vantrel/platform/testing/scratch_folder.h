#pragma once
// A fresh folder under the temporary folder for one test, removed with everything in it afterwards.
// Test code only.

#include <windows.h>

#include <atomic>
#include <string>
#include <string_view>

#include "vantrel/platform/file_io.h"
#include "vantrel/platform/folder_tree.h"

namespace vantrel::testing {

class ScratchFolder {
 public:
  // tag names the folder ("vantrel-<tag>-<process>-<n>"), so that one left behind tells whose it is.
  explicit ScratchFolder(const std::string& tag = "t") {
    static std::atomic<int> counter{0};
    char temp[MAX_PATH + 1] = {};
    ::GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + "vantrel-" + tag + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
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

  // Creates a folder (with its parents) or writes a file inside; returns its full path.
  std::string Folder(const std::string& name) const {
    platform::CreateFolderTree(path_ + name);
    return path_ + name;
  }
  std::string File(const std::string& name, std::string_view content = "x") const {
    platform::WriteWholeFile(path_ + name, content);
    return path_ + name;
  }

 private:
  std::string path_;
};

}  // namespace vantrel::testing
