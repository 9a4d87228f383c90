/*
 * Finds the test program's folder and the system temporary folder, and reads and writes whole
 * files in binary mode.
 */
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "vantrel/e2e/e2e.h"

namespace vantrel::e2e {

fs::path BinFolder() {
  char buffer[MAX_PATH * 4];
  const DWORD n = ::GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  // GetModuleFileNameA returns the full buffer size when the path was cut short, so that result is
  // refused too.
  if (n == 0 || n >= sizeof buffer) throw std::runtime_error("cannot find the test program's own path");
  return fs::path(std::string(buffer, n)).parent_path();
}

fs::path SystemTempFolder() {
  char buffer[MAX_PATH + 1];
  const DWORD n = ::GetTempPathA(sizeof buffer, buffer);
  // A result above the buffer size is the length GetTempPathA would need; the path it returns ends
  // with a backslash.
  if (n == 0 || n > sizeof buffer) throw std::runtime_error("cannot find the temporary folder");
  return fs::path(std::string(buffer, n));
}

std::optional<std::string> ReadFileBytes(const fs::path& path) {
  std::error_code ec;
  // Checking with an error code keeps a missing path, a folder or an unreadable status from
  // throwing: each gives nullopt.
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
