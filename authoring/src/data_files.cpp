/*
 * Turns the rules of "Install Files" file lists into the ordered list of files to install.
 * ResolveFileRules hands every rule, in order, to one Resolver, which normalises the rule's paths,
 * expands wildcards and 'folder:' rules against the data folder, and collects the files. One
 * target map spans all rules, so it catches two files landing on one installed name. The first
 * fault throws SourceError at the rule's line.
 */
#include "data_files.h"

#include <algorithm>
#include <system_error>
#include <unordered_map>

#include "vantrel/authoring/source_error.h"
#include "vantrel/script/ascii.h"

namespace vantrel::authoring::detail {

namespace fs = std::filesystem;

namespace {

// Characters rejected in any path part, besides control characters; "*" and "?" are checked
// separately, since only wildcard sources may hold them.
constexpr std::string_view kNeverInNames = "<>:\"|";

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// Case-insensitive match with "*" (any run) and "?" (one character), as Windows matches names.
bool Matches(std::string_view pattern, std::string_view name) {
  // Greedy matching with one backtrack point: starP and starN remember the last "*" and where in
  // the name it began. On a mismatch the star takes one more character and matching resumes.
  // Example: "*.txt" against "A.TXT" first tries "*" as empty, fails on 'A' against '.', then
  // retries from n=1 and matches.
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Once the name is used up, only trailing stars may remain, so an empty name matches only an
  // empty or all-star pattern.
  return p == pattern.size();
}

class Resolver {
 public:
  Resolver(const std::optional<fs::path>& dataFolder, const std::string& sourceFile)
      : data_(dataFolder), sourceFile_(sourceFile) {}

  void Add(const SourceFileRule& rule) {
    // Set first, so every Fail for this rule reports its line.
    line_ = rule.line;
    const std::string destination = Normalise(rule.destination, "destination", false);
    if (script::IEquals(destination, "NEWHEADER")) {
      Fail("the destination \"" + destination + "\" would read as the start of a file group in the setup");
    }
    // 'folder:' rules normalise their own source, since "." (the data folder itself) would fail
    // Normalise.
    if (rule.folder) return AddFolder(rule, destination);
    const std::string source = Normalise(rule.source, "file", true);
    if (source.empty()) Fail("'file:' needs a path in the data folder");
    if (!HasWildcard(source)) return AddFile(source, destination);
    if (!data_) Fail("the wildcard \"" + source + "\" needs the project's data folder");
    const std::size_t slash = source.rfind('\\');
    // Splits at the last separator: "sub\*.dll" gives folder "sub" and pattern "*.dll". Without a
    // separator the folder is empty, and OnDisk then gives the data folder itself.
    const std::string folder = slash == std::string::npos ? std::string() : source.substr(0, slash);
    const std::string pattern = slash == std::string::npos ? source : source.substr(slash + 1);
    if (HasWildcard(folder)) Fail("only the last part of \"" + source + "\" may hold wildcards");
    const fs::path where = OnDisk(folder);
    std::error_code ec;
    if (!fs::is_directory(where, ec)) Fail("the folder \"" + folder + "\" does not exist in " + Shown());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(where)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && Matches(pattern, name)) names.push_back(name);
    }
    if (names.empty()) Fail("\"" + source + "\" matches no file in " + Shown());
    SortNames(names);
    for (const auto& name : names) AddFile(folder.empty() ? name : folder + "\\" + name, destination);
  }

  std::vector<DataFile> Take() { return std::move(files_); }

 private:
  // line_ is 0-based, while SourceError counts from 1.
  [[noreturn]] void Fail(const std::string& message) const { throw SourceError(sourceFile_, line_ + 1, message); }

  // Dereferences data_; every caller reaches it only after the data folder is known to be present.
  std::string Shown() const { return "the data folder " + data_->generic_string(); }

  // "\"-separated, no leading or trailing separator. A source or destination stays inside its folder.
  std::string Normalise(std::string_view text, std::string_view what, bool wildcards) const {
    // Both "/" and "\" separate parts. A trailing separator is dropped ("a/b/" gives "a\b"). A
    // leading one, or an empty inner part as in "a//b", fails. Empty text gives an empty result
    // for the caller to judge.
    std::string out;
    std::string part;
    const auto endPart = [&](bool last) {
      if (part.empty()) {
        if (last) return;
        Fail("the " + std::string(what) + " \"" + std::string(text) + "\" has an empty folder name");
      }
      if (part == "." || part == "..") {
        Fail("the " + std::string(what) + " \"" + std::string(text) + "\" must not hold \".\" or \"..\"");
      }
      if (!out.empty()) out += '\\';
      out += part;
      part.clear();
    };
    if (!text.empty() && (text.front() == '\\' || text.front() == '/')) {
      Fail("the " + std::string(what) + " \"" + std::string(text) + "\" must be a relative path");
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\\' || c == '/') {
        endPart(i + 1 == text.size());
        continue;
      }
      const bool wild = c == '*' || c == '?';
      if (static_cast<unsigned char>(c) < 0x20 || kNeverInNames.find(c) != std::string_view::npos ||
          (wild && !wildcards)) {
        Fail("the " + std::string(what) + " \"" + std::string(text) + "\" holds a character Windows names cannot hold");
      }
      part += c;
    }
    endPart(true);
    return out;
  }

  fs::path OnDisk(std::string_view relative) const {
    // Appends the "\"-separated parts one at a time so the host's separator is used; an empty
    // relative path gives the data folder.
    fs::path path = *data_;
    std::size_t start = 0;
    while (start < relative.size()) {
      std::size_t end = relative.find('\\', start);
      if (end == std::string_view::npos) end = relative.size();
      path /= std::string(relative.substr(start, end - start));
      start = end + 1;
    }
    return path;
  }

  void AddFile(const std::string& source, const std::string& destination) {
    std::uint64_t size = 0;
    if (data_) {
      const fs::path path = OnDisk(source);
      std::error_code ec;
      if (fs::is_directory(path, ec)) Fail("\"" + source + "\" is a folder in " + Shown() + "; list it with 'folder:'");
      if (!fs::is_regular_file(path, ec)) Fail("the file \"" + source + "\" does not exist in " + Shown());
      size = fs::file_size(path);
    }
    // Two files landing on one target: the second would silently replace the first.
    const std::size_t slash = source.rfind('\\');
    // The installed name is the destination plus the file's last part: "bin\app.exe" under "Tools"
    // becomes "Tools\app.exe". It is keyed in lower case, so names that differ only in case also
    // clash.
    const std::string target = (destination.empty() ? "" : destination + "\\") +
                               (slash == std::string::npos ? source : source.substr(slash + 1));
    const auto [it, fresh] = targets_.emplace(script::AsciiToLower(target), line_);
    if (!fresh) {
      Fail("\"" + source + "\" would be installed as \"" + target + "\", which the line " +
           std::to_string(it->second + 1) + " already installs");
    }
    files_.push_back(DataFile{source, destination, size, line_});
  }

  void AddFolder(const SourceFileRule& rule, const std::string& destination) {
    // Checked before Normalise, which rejects "."; a bad path fails before a missing data folder
    // does.
    const std::string folder = rule.source == "." ? std::string() : Normalise(rule.source, "folder", false);
    if (!data_) Fail("'folder:' needs the project's data folder");
    const fs::path root = OnDisk(folder);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
      Fail("the folder \"" + (folder.empty() ? "." : folder) + "\" does not exist in " + Shown());
    }
    std::vector<std::string> relatives;  // "\"-separated, below root
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      std::string relative;
      for (const auto& part : fs::relative(entry.path(), root)) {
        if (!relative.empty()) relative += '\\';
        relative += part.string();
      }
      relatives.push_back(std::move(relative));
    }
    if (relatives.empty()) Fail("the folder \"" + (folder.empty() ? "." : folder) + "\" holds no file in " + Shown());
    SortNames(relatives);
    for (const auto& relative : relatives) {
      const std::size_t slash = relative.rfind('\\');
      std::string where = destination;
      // Each file keeps its sub-folder under the destination. With destination "Help", folder
      // "docs" and file docs\en\a.txt, the source is "docs\en\a.txt" and the destination is
      // "Help\en".
      if (slash != std::string::npos) where += (where.empty() ? "" : "\\") + relative.substr(0, slash);
      AddFile(folder.empty() ? relative : folder + "\\" + relative, where);
    }
  }

  // Directory order differs between systems; a build must not.
  static void SortNames(std::vector<std::string>& names) {
    // Case-insensitive order, with byte order breaking ties, so "A" sorts before "a" and "a"
    // before "B".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      const std::string la = script::AsciiToLower(a), lb = script::AsciiToLower(b);
      return la != lb ? la < lb : a < b;
    });
  }

  // References to the caller's arguments; the Resolver must not outlive them.
  const std::optional<fs::path>& data_;
  const std::string& sourceFile_;
  int line_ = 0;
  std::vector<DataFile> files_;
  // Lower-cased target -> 0-based line of the rule that first installed it.
  std::unordered_map<std::string, int> targets_;
};

}  // namespace

std::vector<DataFile> ResolveFileRules(std::span<const SourceFileRule> rules, const std::optional<fs::path>& dataFolder,
                                       const std::string& sourceFile) {
  Resolver resolver(dataFolder, sourceFile);
  for (const auto& rule : rules) resolver.Add(rule);
  return resolver.Take();
}

}  // namespace vantrel::authoring::detail
