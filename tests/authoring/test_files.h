#pragma once
// Test fixtures shared by the builder tests: a minimal PE image, scratch folders, file helpers.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "vantrel/archive/zip_reader.h"
#include "vantrel/authoring/setup_builder.h"
#include "vantrel/testing/scratch_folder.h"

namespace vantrel::authoring::testing {

// The smallest file the PE image locator accepts: DOS header, PE signature, a file header with no
// optional header, and one section whose raw data runs to the end of the image.
inline std::string FakePeImage(std::size_t imageSize = 0x400, char fill = 'x') {
  std::string b(imageSize, fill);
  auto put16 = [&](std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::fill(b.begin(), b.begin() + 0x200, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  put32(0x3C, 0x40);
  b.replace(0x40, 4, std::string("PE\0\0", 4));
  put16(0x44, 0x8664);  // machine
  put16(0x46, 1);       // one section
  put16(0x54, 0);       // no optional header
  const std::size_t section = 0x40 + 24;
  b.replace(section, 5, ".text");
  put32(section + 16, static_cast<std::uint32_t>(imageSize - 0x200));  // raw size
  put32(section + 20, 0x200);                                          // raw offset
  return b;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ZipContent {
  std::set<std::string> names;
  std::map<std::string, std::string> files;
};

// Every entry of a ZIP archive: names (folders end with "/") and the files' bytes.
inline ZipContent ReadZip(const std::filesystem::path& path) {
  class StringSink : public archive::ByteSink {
   public:
    archive::ArchiveStatus Write(std::span<const uint8_t> data) override {
      text.append(reinterpret_cast<const char*>(data.data()), data.size());
      return archive::ArchiveStatus::Ok();
    }
    std::string text;
  };
  ZipContent content;
  auto source = archive::StdioFileSource::Open(path);
  if (!source) {
    ADD_FAILURE() << "cannot open " << path;
    return content;
  }
  archive::ZipReader reader;
  const auto status = reader.Open(*source);
  if (!status.IsOk()) {
    ADD_FAILURE() << status.Message();
    return content;
  }
  for (const auto& entry : reader.Entries()) {
    content.names.insert(entry.name);
    if (entry.isDirectory) continue;
    StringSink sink;
    EXPECT_TRUE(reader.Extract(entry, *source, sink, {}).IsOk()) << entry.name;
    content.files[entry.name] = sink.text;
  }
  return content;
}

using ::vantrel::testing::ScratchFolder;

// A builder run's inputs in a scratch folder: the project (its payload holding readme.txt, no
// script yet), a stub and an archive library made of fake images, and where the setup folder goes.
class BuilderTest : public ::testing::Test {
 public:
  void SetUp() override {
    WriteFile(Project() / "payload" / "readme.txt", "read me");
    WriteFile(Stub(), FakePeImage(0x600, 's'));
    WriteFile(Library(), FakePeImage(0x400, 'l'));
  }

  std::filesystem::path Project() const { return temp_.Path() / "project"; }
  std::filesystem::path Output() const { return temp_.Path() / "out" / "setup-folder"; }
  std::filesystem::path Stub() const { return temp_.Path() / "tools" / "setup.exe"; }
  std::filesystem::path Library() const { return temp_.Path() / "tools" / "oru.lib"; }

  BuildOptions Options() const { return BuildOptions{Project(), Output(), Stub(), Library()}; }

  ScratchFolder temp_{"authoring"};
};

#ifndef _WIN32
// Runs the builder program (VANTREL_BUILD_TOOL) with the arguments: its exit code and everything
// it printed.
inline std::pair<int, std::string> RunTool(const std::string& arguments) {
  std::string output;
  FILE* pipe = ::popen((std::string(VANTREL_BUILD_TOOL) + " " + arguments + " 2>&1").c_str(), "r");
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}
#endif

}  // namespace vantrel::authoring::testing
