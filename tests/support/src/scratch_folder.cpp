#include "vantrel/testing/scratch_folder.h"

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace vantrel::testing {

namespace fs = std::filesystem;

namespace {

long ProcessId() {
#ifdef _WIN32
  return static_cast<long>(::_getpid());
#else
  return static_cast<long>(::getpid());
#endif
}

}  // namespace

ScratchFolder::ScratchFolder(std::string_view tag) {
  static std::atomic<unsigned> counter{0};
  const fs::path temp = fs::temp_directory_path();
  const std::string prefix = "vantrel-" + std::string(tag) + "-" + std::to_string(ProcessId()) + "-";
  // A folder of that name left by an earlier process with the same id is not ours to delete.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path candidate = temp / (prefix + std::to_string(counter++));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = std::move(candidate);
      return;
    }
    if (ec) throw std::runtime_error("cannot make a scratch folder " + candidate.string() + ": " + ec.message());
  }
  throw std::runtime_error("cannot make a scratch folder under " + temp.string());
}

ScratchFolder::~ScratchFolder() {
  if (!keep_) RemoveTree(path_);
}

std::string ScratchFolder::Text() const { return path_.string() + static_cast<char>(fs::path::preferred_separator); }

fs::path ScratchFolder::Folder(const fs::path& relative) const {
  const fs::path folder = path_ / relative;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw std::runtime_error("cannot make the folder " + folder.string() + ": " + ec.message());
  return folder;
}

fs::path ScratchFolder::File(const fs::path& relative, std::string_view content) const {
  const fs::path file = path_ / relative;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) throw std::runtime_error("cannot make the folder of " + file.string() + ": " + ec.message());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

bool RemoveTree(const fs::path& folder) noexcept {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(folder, ec))) return true;
  // Write permission clears the read-only attribute on Windows; on POSIX a folder needs it (and
  // search permission) before its entries can go. Links are removed, never followed: what they
  // point at is not ours.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code ignored;
    if (it->is_symlink(ignored)) continue;
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(folder, ec);
  return !fs::exists(fs::symlink_status(folder, ec));
}

}  // namespace vantrel::testing
