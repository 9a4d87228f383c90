#pragma once
// The archive file read through the system, one handle per reader thread.

#include <memory>
#include <string>

#include "vantrel/archive/zip_reader.h"
#include "vantrel/platform/unique_resource.h"

namespace vantrel::archive::win {

class WinFileSource final : public RandomAccessSource {
 public:
  // Null with *error set to the Win32 error when the file cannot be opened.
  static std::unique_ptr<WinFileSource> Open(const std::string& path, unsigned long* error);
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buffer, std::size_t size) override;

 private:
  WinFileSource() = default;
  platform::UniqueFile file_;
  uint64_t size_ = 0;
};

}  // namespace vantrel::archive::win
