// Kept apart from the reader so that programs which bring their own source (the Windows library)
// do not pull in the C library's file layer and std::filesystem.

#include <cstdio>

#include "vantrel/archive/zip_reader.h"

namespace vantrel::archive {

std::unique_ptr<StdioFileSource> StdioFileSource::Open(const std::filesystem::path& path) {
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) return nullptr;
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  if (!file) return nullptr;
  std::unique_ptr<StdioFileSource> source(new StdioFileSource());
  source->file_ = file;
  source->size_ = size;
  return source;
}

StdioFileSource::~StdioFileSource() {
  if (file_) std::fclose(static_cast<std::FILE*>(file_));
}

bool StdioFileSource::ReadAt(uint64_t offset, void* buffer, std::size_t size) {
  if (offset > size_ || size > size_ - offset) return false;
  auto* file = static_cast<std::FILE*>(file_);
#ifdef _WIN32
  if (_fseeki64(file, static_cast<int64_t>(offset), SEEK_SET) != 0) return false;
#else
  if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
#endif
  return std::fread(buffer, 1, size, file) == size;
}

}  // namespace vantrel::archive
