/*
 * FakeTextSystem stands in for the TextSystem that the text commands call, so each test fills the
 * public maps and sets and then checks them afterwards. Every override that reaches files, INI
 * values or the environment first calls Note, which counts the call and also counts it as made
 * with redirection off when a counter is attached and is above zero. OpenTextFile hands out
 * ChunkedTextSource readers. Each reader holds its own copy of the content taken at open time and
 * shares openFiles with the fake, so a test can tell whether the commands closed what they opened.
 */
#pragma once
// An in-memory TextSystem for host tests: files by exact path, INI values, an environment, and a
// count of the text files held open.

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "vantrel/script/commands/text_system.h"

namespace vantrel::script::testing {

// Hands out the content in reads of a fixed size; while it lives it counts itself in open, when
// given one.
class ChunkedTextSource final : public TextFileSource {
 public:
  ChunkedTextSource(std::string content, std::size_t chunk, std::shared_ptr<int> open = nullptr)
      : content_(std::move(content)), chunk_(chunk), open_(std::move(open)) {
    // The count is shared through the pointer. It goes up here and down in the destructor, so it
    // always equals the number of sources still alive.
    if (open_) ++*open_;
  }
  ~ChunkedTextSource() override {
    if (open_) --*open_;
  }
  ChunkedTextSource(const ChunkedTextSource&) = delete;
  ChunkedTextSource& operator=(const ChunkedTextSource&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    // n is the smallest of the buffer size, the chunk and the bytes left, and it is 0 once the
    // content is used up. For example, "ab\r\nc" with a chunk of 3 reads 3, then 2, then 0.
    // position_ never passes the size, so the subtraction cannot wrap.
    const std::size_t n = std::min({size, chunk_, content_.size() - position_});
    content_.copy(buffer, n, position_);
    position_ += n;
    return n;
  }

 private:
  std::string content_;
  std::size_t chunk_;
  std::size_t position_ = 0;
  std::shared_ptr<int> open_;
};

class FakeTextSystem final : public TextSystem {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  std::set<std::string> unreadable;  // exist, but reading them fails
  std::set<std::string> unwritable;  // writing them fails
  std::map<std::tuple<std::string, std::string, std::string>, std::string> profile;
  std::vector<std::string> environment;       // "NAME=value"
  std::vector<std::string> environmentModes;  // the bitness mode each environment call was asked in
  std::string tempFolderSeen;
  int temporaryFiles = 0;
  std::size_t readChunk = 3;  // bytes per read, small to cross line ends
  std::shared_ptr<int> openFiles = std::make_shared<int>(0);
  // Calls that reach the file system or the environment, and how many of them ran while the
  // host's redirection was suspended.
  const std::atomic<int>* redirection = nullptr;
  int systemCalls = 0;
  int callsWithRedirectionOff = 0;

  // ASCII plus the Latin-1 letters, as the system's locale would map them.
  static char Upper(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Each byte is mapped on its own, so the length never changes. For example, 0xE4 becomes 0xC4.
    // 0xF7 and 0xFF are left unchanged, as is any byte outside these ranges.
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) return static_cast<char>(u - 0x20);
    return c;
  }
  static char Lower(char c) {
    const auto u = static_cast<unsigned char>(c);
    // This is the mirror of Upper: 'A' to 'Z' and 0xC0 to 0xDE, except 0xD7, move up by 0x20.
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) return static_cast<char>(u + 0x20);
    return c;
  }
  std::string ToUpper(std::string_view text) override {
    std::string r(text);
    for (char& c : r) c = Upper(c);
    return r;
  }
  std::string ToLower(std::string_view text) override {
    std::string r(text);
    for (char& c : r) c = Lower(c);
    return r;
  }

  std::optional<std::string> ShortPathName(const std::string& path) override {
    Note();
    // An unknown path gives nullopt. A known one gets a visible prefix that the tests compare
    // against.
    if (!Exists(path)) return std::nullopt;
    return "SHORT:" + path;
  }
  std::optional<std::string> LongPathName(const std::string& path) override {
    Note();
    if (!Exists(path)) return std::nullopt;
    return "LONG:" + path;
  }
  std::optional<std::string> CreateTemporaryFile(const std::string& folder, std::string_view prefix) override {
    Note();
    tempFolderSeen = folder;
    // The folder is recorded before the check, so a failed call still shows what was asked. The
    // name must match an entry in folders exactly, trailing backslash included.
    if (!folders.count(folder)) return std::nullopt;
    // The counter keeps rising across calls, so folder "C:\t\" and prefix "p" give "C:\t\p1.tmp"
    // and then "C:\t\p2.tmp". The file is added empty, so FileExists sees it.
    const std::string path = folder + std::string(prefix) + std::to_string(++temporaryFiles) + ".tmp";
    files[path] = "";
    return path;
  }

  std::unique_ptr<TextFileSource> OpenTextFile(const std::string& path) override {
    Note();
    const auto it = files.find(path);
    // A missing or unreadable file gives nullptr here. ReadWholeFile throws for an unreadable one
    // instead.
    if (it == files.end() || unreadable.count(path)) return nullptr;
    return std::make_unique<ChunkedTextSource>(it->second, readChunk, openFiles);
  }
  std::optional<std::string> ReadWholeFile(const std::string& path) override {
    Note();
    // Unreadability is checked first, so a path in unreadable throws even when it is not in files.
    if (unreadable.count(path)) throw std::runtime_error("cannot read " + path);
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  void AppendLine(const std::string& path, std::string_view line) override {
    Note();
    if (unwritable.count(path)) throw std::runtime_error("cannot write " + path);
    // operator[] creates an empty file for a new path.
    std::string& content = files[path];
    if (!content.empty() && content.back() == '\r') content += "\n";
    // A bare trailing "\r" gets its "\n", and any other unfinished last line gets "\r\n", so the
    // new line always starts a line of its own. For example, "a\r\nb" with "c" appended becomes
    // "a\r\nb\r\nc\r\n".
    if (!content.empty() && content.back() != '\n') content += "\r\n";
    content.append(line).append("\r\n");
  }
  void ReplaceFileContent(const std::string& path, std::string_view content) override {
    Note();
    if (unwritable.count(path)) throw std::runtime_error("cannot write " + path);
    files[path] = std::string(content);
  }

  std::string ProfileString(const std::string& file, const std::string& section, const std::string& key) override {
    Note();
    const auto it = profile.find({file, section, key});
    // A missing key and an empty value both come back as an empty string.
    return it == profile.end() ? std::string() : it->second;
  }
  std::string EnvironmentValue(const std::string& name, std::string_view bitnessMode) override {
    Note();
    environmentModes.emplace_back(bitnessMode);
    for (const std::string& entry : environment) {
      // The search starts after the first character, so "=C:=C:\" gets the name "=C:" and the
      // value "C:\".
      const std::size_t equals = entry.find('=', 1);
      if (name == entry.substr(0, equals)) return entry.substr(equals + 1);
    }
    // An unknown name comes back wrapped in percent signs, unexpanded.
    return "%" + name + "%";
  }
  std::vector<std::string> EnvironmentEntries(std::string_view bitnessMode) override {
    Note();
    environmentModes.emplace_back(bitnessMode);
    return environment;
  }
  bool FileExists(const std::string& path) override {
    Note();
    // Paths match exactly and case-sensitively, and files and folders are separate sets, so a
    // folder never counts as a file.
    return files.count(path) != 0;
  }
  bool FolderExists(const std::string& path) override {
    Note();
    return folders.count(path) != 0;
  }

 private:
  void Note() {
    ++systemCalls;
    if (redirection != nullptr && redirection->load() > 0) ++callsWithRedirectionOff;
  }
  // The path-name conversions accept either a file or a folder.
  bool Exists(const std::string& path) const { return files.count(path) || folders.count(path); }
};

}  // namespace vantrel::script::testing
