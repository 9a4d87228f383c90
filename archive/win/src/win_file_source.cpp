/*
 * Opens a file for shared sequential reading and serves reads at absolute offsets inside the file
 * size measured once when the file is opened.
 */
#include "vantrel/archive/win/win_file_source.h"

namespace vantrel::archive::win {

// Returns nullptr when the file cannot be opened or its size cannot be read, and stores
// GetLastError() in *error when error is given.
std::unique_ptr<WinFileSource> WinFileSource::Open(const std::string& path, unsigned long* error) {
  std::unique_ptr<WinFileSource> source(new WinFileSource());
  source->file_.reset(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  LARGE_INTEGER size{};
  if (!source->file_ || !GetFileSizeEx(source->file_.get(), &size)) {
    if (error) *error = GetLastError();
    return nullptr;
  }
  source->size_ = static_cast<uint64_t>(size.QuadPart);
  return source;
}

bool WinFileSource::ReadAt(uint64_t offset, void* buffer, std::size_t size) {
  // Written as a subtraction so that offset plus size cannot overflow. For example, with size_
  // 100, offset 90 and size 20, the check 20 > 10 rejects the read.
  if (offset > size_ || size > size_ - offset) return false;
  auto* out = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    // Positioned reads: each thread has its own handle, so the file pointer is never shared.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // Reads at most 1 GiB per call, so the count always fits in a DWORD.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD read = 0;
    // A zero-byte read means the file ended before the range did, for instance because it shrank
    // after opening, and counts as failure.
    if (!ReadFile(file_.get(), out, chunk, &read, &at) || read == 0) return false;
    out += read;
    offset += read;
    size -= read;
  }
  return true;
}

}  // namespace vantrel::archive::win
