/*
 * Reads and writes whole files in binary. Each failure becomes a BuildError naming the file and,
 * when errno was set, the system's reason.
 */
#include "file_io.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "vantrel/authoring/source_error.h"

namespace vantrel::authoring::detail {

namespace {
std::string Reason() {
  // errno is cleared before each operation and read here at once, so a stale or later value is not
  // reported.
  const int error = errno;
  return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}
}  // namespace

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string ReadWholeFile(const std::filesystem::path& path, std::string_view what) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    throw BuildError("cannot read " + std::string(what) + " " + Quoted(path) + ": it is a folder");
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BuildError("cannot read " + std::string(what) + " " + Quoted(path) + Reason());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only bad() counts, because reading to the end sets eof and fail as a matter of course.
  if (in.bad()) throw BuildError("cannot read " + std::string(what) + " " + Quoted(path) + Reason());
  return bytes;
}

void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes, std::string_view what) {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw BuildError("cannot create " + std::string(what) + " " + Quoted(path) + Reason());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the buffer, so a write that fails late is still caught.
  out.close();
  if (!out) throw BuildError("cannot write " + std::string(what) + " " + Quoted(path) + Reason());
}

}  // namespace vantrel::authoring::detail
