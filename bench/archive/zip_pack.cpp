// zip_pack ARCHIVE FOLDER: packs every file under FOLDER (sorted paths, fixed time) with ZipWriter
// the way the setup builder packs a payload: deflated, or stored when deflate would not pay. Used to
// build the benchmark payloads.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "vantrel/archive/zip_writer.h"

int main(int argc, char** argv) {
  using namespace vantrel::archive;
  if (argc != 3) {
    std::fprintf(stderr, "usage: zip_pack ARCHIVE FOLDER\n");
    return 2;
  }
  const std::filesystem::path root = argv[2];
  std::vector<std::filesystem::path> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    if (item.is_regular_file()) files.push_back(item.path());
  }
  std::sort(files.begin(), files.end());
  ZipWriterOptions options;
  options.fixedTime = DosDateTime{2024, 1, 1, 12, 0, 0};
  ZipWriter writer;
  if (auto s = writer.Open(argv[1], options); !s.IsOk()) {
    std::fprintf(stderr, "%s\n", s.Message().c_str());
    return 1;
  }
  ZipEntryOptions entryOptions;
  entryOptions.storeIfIncompressible = true;
  for (const auto& file : files) {
    if (auto s = writer.AddFile(file, std::filesystem::relative(file, root).generic_string(), entryOptions);
        !s.IsOk()) {
      std::fprintf(stderr, "%s\n", s.Message().c_str());
      return 1;
    }
  }
  if (auto s = writer.Finish(); !s.IsOk()) {
    std::fprintf(stderr, "%s\n", s.Message().c_str());
    return 1;
  }
  std::printf("%zu files packed\n", files.size());
  return 0;
}
