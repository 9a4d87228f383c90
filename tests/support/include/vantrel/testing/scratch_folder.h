#pragma once
// A fresh folder under the system temporary folder for one test (or one test program), removed
// with everything in it afterwards. Portable: the host tests use it as the Windows tests do.
//
//   vantrel::testing::ScratchFolder scratch("io");   // <temp>/vantrel-io-<process>-<n>
//   const fs::path data = scratch.File("sub/data.bin", "bytes");
//   WriteWholeFile(scratch.Text() + "name.txt", ...);  // Windows tests that build path strings
//
// Failures of the helper itself throw std::runtime_error with the cause.

#include <filesystem>
#include <string>
#include <string_view>

namespace vantrel::testing {

class ScratchFolder {
 public:
  // tag names the folder ("vantrel-<tag>-<process>-<n>"), so that one left behind tells whose it is.
  explicit ScratchFolder(std::string_view tag = "t");
  // Removes the folder, read-only files and folders included, unless Keep() was called.
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const noexcept { return path_; }
  // The path with a trailing separator, for tests that append names to a string.
  std::string Text() const;
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

  // Creates a folder (with its parents) or writes a file (creating its folder) inside; returns its
  // full path.
  std::filesystem::path Folder(const std::filesystem::path& relative) const;
  std::filesystem::path File(const std::filesystem::path& relative, std::string_view content = "x") const;

  // Leaves the folder behind, to look at after a failure.
  void Keep() noexcept { keep_ = true; }

 private:
  std::filesystem::path path_;
  bool keep_ = false;
};

// Removes a folder tree, clearing read-only attributes first. True when it is gone.
bool RemoveTree(const std::filesystem::path& folder) noexcept;

}  // namespace vantrel::testing
