#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "vantrel/e2e/e2e.h"

namespace vantrel::e2e {

fs::path BinFolder() {
  char buffer[MAX_PATH * 4];
  const DWORD n = ::GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  if (n == 0 || n >= sizeof buffer) throw std::runtime_error("cannot find the test program's own path");
  return fs::path(std::string(buffer, n)).parent_path();
}

fs::path SystemTempFolder() {
  char buffer[MAX_PATH + 1];
  const DWORD n = ::GetTempPathA(sizeof buffer, buffer);
  if (n == 0 || n > sizeof buffer) throw std::runtime_error("cannot find the temporary folder");
  return fs::path(std::string(buffer, n));
}

ScratchFolder::ScratchFolder(std::string_view label) {
  static std::atomic<unsigned> counter{0};
  const fs::path temp = SystemTempFolder();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path candidate = temp / ("vantrel-" + std::string(label) + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                 std::to_string(counter++));
    if (fs::create_directories(candidate)) {
      path_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch folder under " + temp.string());
}

ScratchFolder::~ScratchFolder() {
  if (!keep_) RemoveTree(path_);
}

bool RemoveTree(const fs::path& folder) noexcept {
  std::error_code ec;
  if (!fs::exists(folder, ec)) return true;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    ::SetFileAttributesA(it->path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  fs::remove_all(folder, ec);
  return !fs::exists(folder, ec);
}

std::optional<std::string> ReadFileBytes(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

void WriteFileBytes(const fs::path& path, std::string_view bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace vantrel::e2e
