/*
 * Answers file, folder, registry, INI and shortcut calls from in-memory maps, returning Windows
 * error codes. Every changing call first passes BeginChange, which counts it, runs an optional
 * hook, may consume an armed failure, and steps a one-second clock that stamps write times. Setup
 * helpers such as AddFile bypass it. Paths and keys are normalized and looked up lowercased, while
 * entries keep their own spelling. The State is held through a shared_ptr so HoldOpen handles can
 * outlive the machine, and Snapshot renders the whole state as sorted text for comparing runs.
 */
#include "vantrel/native/testing/fake_machine.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "vantrel/script/ascii.h"

namespace vantrel::native::testing {

namespace {

using script::AsciiToLower;
using script::IEquals;

// Returned by RemoveFolder for a folder that still holds files or folders at any depth.
constexpr ErrorCode kErrorDirNotEmpty = 145;
constexpr ErrorCode kErrorDirectoryName = 267;
// CopyFile appends the target in pieces of this size and reports progress after each one; a
// 150000-byte copy reports 65536, 131072, then 150000.
constexpr std::size_t kCopyChunk = 64 * 1024;
// 2020-01-01 00:00:00 UTC as a FILETIME: file times of the fake start here and advance by one
// second per change, so two writes never share a time.
constexpr std::uint64_t kClockStart = 132223104000000000ULL;
// File times count in 100-nanosecond units, so one second is ten million of them; BeginChange
// advances the clock by this step.
constexpr std::uint64_t kSecond = 10000000ULL;

// Used only by ScheduleAtRestart, which writes this value in the 64-bit view of HKLM.
constexpr const char* kSessionManagerKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kPendingRenamesValue = "PendingFileRenameOperations";

// Paths inside the fake: single backslashes, forward slashes turned round, no trailing backslash.
std::string NormalPath(std::string_view path) {
  // Example: "C:/a//b\" becomes "C:\a\b", while "\\srv" keeps both leading backslashes because a
  // repeat is skipped only once out holds more than one character.
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    char c = path[i] == '/' ? '\\' : path[i];
    // A doubled backslash is kept only at the start (a UNC path).
    if (c == '\\' && !out.empty() && out.back() == '\\' && out.size() > 1) continue;
    out.push_back(c);
  }
  while (out.size() > 1 && out.back() == '\\') out.pop_back();
  return out;
}

// Registry keys also lose any leading backslashes, so "\Software\X" and "Software\X" name the same
// key; BeginChange and FailNext pass subjects through this too, so their comparisons agree.
std::string NormalKey(std::string_view key) {
  std::string out = NormalPath(key);
  while (!out.empty() && out.front() == '\\') out.erase(out.begin());
  return out;
}

// Everything before the last backslash; a path with none, such as "C:", has the empty parent,
// which IsRoot treats as a root too.
std::string ParentOf(std::string_view path) {
  const auto slash = path.rfind('\\');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// A drive root ("C:") or a UNC share root: always there.
bool IsRoot(std::string_view path) {
  // No backslash at all, the empty string included, counts as a root; roots are never stored in
  // the folder map, and FolderExists answers true for them.
  if (path.find('\\') == std::string_view::npos) return true;
  if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
    // \\server\share
    const auto first = path.find('\\', 2);
    // "\\srv\share" is a root and "\\srv\share\x" is not, since a further backslash after the
    // share makes it a folder below it.
    return first == std::string_view::npos || path.find('\\', first + 1) == std::string_view::npos;
  }
  return false;
}

// Case-insensitive glob with '?' for one character and '*' for any run; on a mismatch it
// backtracks to the last '*', lets it swallow one more character, and retries from there.
bool WildcardMatch(std::string_view text, std::string_view mask) {
  std::size_t t = 0, m = 0, starT = std::string_view::npos, starM = 0;
  while (t < text.size()) {
    if (m < mask.size() && (mask[m] == '?' || script::AsciiLower(mask[m]) == script::AsciiLower(text[t]))) {
      ++t;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starT = t;
    } else if (starT != std::string_view::npos) {
      m = starM + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (m < mask.size() && (mask[m] == '*' || mask[m] == '.')) ++m;
  // Leftover '*' and '.' in the mask may match nothing, so "*.*" matches "readme" as well as
  // "a.txt".
  return m == mask.size();
}

// Prefixes for registry key ids and Snapshot lines; "?" comes back only for a value outside the
// enumeration.
const char* RootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::kClassesRoot: return "HKCR";
    case RegistryRoot::kCurrentUser: return "HKCU";
    case RegistryRoot::kLocalMachine: return "HKLM";
    case RegistryRoot::kUsers: return "HKU";
    case RegistryRoot::kCurrentConfig: return "HKCC";
  }
  return "?";
}

// Two lowercase hex digits per byte, high nibble first; Snapshot uses it for file contents and
// registry data.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

// 64-bit FNV-1a hash, which Snapshot uses as a short fingerprint of file contents of any size.
std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

// Strips spaces and tabs only, from both ends.
std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return std::string(text.substr(b, e - b));
}

// Splits on '\n' and drops one '\r' before it; a final newline adds no empty line, empty text
// gives no lines, and "a\n\nb" gives "a", "", "b".
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The line is trimmed and must be bracketed, and the inside is trimmed and compared
// case-insensitively, so "  [ Main ] " matches section "main".
bool IsSectionLine(std::string_view line, std::string_view section) {
  const std::string t = Trim(line);
  return t.size() >= 2 && t.front() == '[' && t.back() == ']' &&
         IEquals(Trim(std::string_view(t).substr(1, t.size() - 2)), Trim(section));
}

// Any trimmed line opening with '[' ends the current section, even without a closing bracket.
bool IsAnySection(std::string_view line) {
  const std::string t = Trim(line);
  return !t.empty() && t.front() == '[';
}

// The key of a "key=value" line, or nullopt.
std::optional<std::string> LineKey(std::string_view line) {
  // Only the first '=' splits, so a value may itself contain '='; callers cut the value side
  // themselves.
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(0, eq));
}

}  // namespace

// The whole modeled machine. Every map key is lowercased, so lookups ignore case while entries
// keep a display spelling.
struct FakeMachine::State {
  struct FileEntry {
    std::string path;  // as created or last renamed
    File file;
  };
  struct KeyEntry {
    std::string name;  // full key path without the root, as first created
    std::map<std::string, std::pair<std::string, RegistryData>> values;  // lower name -> (name, data)
  };
  // std::map ordering keeps everything under "x\" contiguous, which the prefix scans through
  // lower_bound rely on.
  std::map<std::string, FileEntry> files;    // lower path
  std::map<std::string, std::string> folders;  // lower path -> path
  // Indexed by a bool: [0] is the 32-bit view and [1] the 64-bit view; View64() picks one from the
  // bitness.
  std::map<std::string, KeyEntry> keys[2];     // [view64] "root\lower key" -> key
  // Armed failures in arming order, each a lowered normal path or key with its code; an empty path
  // matches any change, and BeginChange consumes at most one per call.
  std::vector<std::pair<std::string, ErrorCode>> failures;
  // Counts overlapping HoldOpen handles per file; an entry is erased when its count reaches zero,
  // so count() tells whether any holder remains.
  std::map<std::string, int> held;  // lower path -> open holders
  // Advanced by BeginChange before each change it lets through, so every write stamps a fresh
  // time.
  std::uint64_t clock = kClockStart;

  // normalKey must already be normalized; an empty key gives a bare "HKLM\" style id, the
  // always-present root.
  static std::string KeyId(RegistryRoot root, std::string_view normalKey) {
    return std::string(RootName(root)) + "\\" + AsciiToLower(normalKey);
  }

  bool FolderExists(std::string_view normal) const {
    return IsRoot(normal) || folders.count(AsciiToLower(normal)) != 0;
  }
  FileEntry* FindEntry(std::string_view normal) {
    const auto it = files.find(AsciiToLower(normal));
    return it == files.end() ? nullptr : &it->second;
  }
  bool KeyPresent(bool view64, RegistryRoot root, std::string_view normalKey) const {
    // The empty key is the root itself and is always present.
    return normalKey.empty() || keys[view64].count(KeyId(root, normalKey)) != 0;
  }
  KeyEntry* FindKey(bool view64, RegistryRoot root, std::string_view normalKey) {
    const auto it = keys[view64].find(KeyId(root, normalKey));
    return it == keys[view64].end() ? nullptr : &it->second;
  }
  // Creates missing parents first, recursing toward the root; try_emplace leaves existing keys
  // alone, so a key keeps the spelling it was first created with.
  void EnsureKey(bool view64, RegistryRoot root, std::string_view normalKey) {
    if (normalKey.empty()) return;
    EnsureKey(view64, root, ParentOf(normalKey));
    keys[view64].try_emplace(KeyId(root, normalKey), KeyEntry{std::string(normalKey), {}});
  }
  bool HasChildKey(bool view64, RegistryRoot root, std::string_view normalKey) const {
    // Descendant ids all start with id + "\", so the first entry at or after that prefix shows
    // whether any exists.
    const std::string prefix = KeyId(root, normalKey) + "\\";
    const auto it = keys[view64].lower_bound(prefix);
    return it != keys[view64].end() && it->first.compare(0, prefix.size(), prefix) == 0;
  }
  void AddFolders(std::string_view normal) {
    // Walks up to the root and adds each missing ancestor before the folder itself; a root is
    // never stored.
    if (IsRoot(normal)) return;
    AddFolders(ParentOf(normal));
    folders.try_emplace(AsciiToLower(normal), std::string(normal));
  }
  // Everything directly or indirectly inside a folder.
  bool FolderHasChildren(std::string_view normal) const {
    // Both maps are checked, because a folder may hold only files or only empty subfolders.
    const std::string prefix = AsciiToLower(normal) + "\\";
    auto f = files.lower_bound(prefix);
    if (f != files.end() && f->first.compare(0, prefix.size(), prefix) == 0) return true;
    auto d = folders.lower_bound(prefix);
    return d != folders.end() && d->first.compare(0, prefix.size(), prefix) == 0;
  }
};

// Each machine starts from an empty State with the clock at kClockStart.
FakeMachine::FakeMachine() : state_(std::make_shared<State>()) {}

// ---- Setting up and inspecting

void FakeMachine::AddFolder(std::string_view folder) { state_->AddFolders(NormalPath(folder)); }

// Bypasses BeginChange: no change is counted, no armed failure fires, and lastWrite is used as
// given rather than the clock. An existing file at the path is replaced outright, and missing
// parent folders are created.
void FakeMachine::AddFile(std::string_view path, std::string_view bytes, std::uint64_t lastWrite,
                          std::optional<FileVersion> version) {
  const std::string normal = NormalPath(path);
  state_->AddFolders(ParentOf(normal));
  File file;
  file.bytes = std::string(bytes);
  file.lastWrite = lastWrite;
  file.version = version;
  state_->files[AsciiToLower(normal)] = State::FileEntry{normal, std::move(file)};
}

// The pointer allows direct edits of a file's fields; std::map nodes do not move, so it stays
// valid until the file is deleted or moved.
FakeMachine::File* FakeMachine::FindFile(std::string_view path) {
  auto* entry = state_->FindEntry(NormalPath(path));
  return entry ? &entry->file : nullptr;
}

bool FakeMachine::HasFolder(std::string_view folder) const { return state_->FolderExists(NormalPath(folder)); }

void FakeMachine::AddKey(RegistryRoot root, std::string_view key, bool view64) {
  state_->EnsureKey(view64, root, NormalKey(key));
}

// Reads in the view named by view64 rather than the machine's bitness, matching the name
// case-insensitively; ReadValue forwards here with View64().
std::optional<RegistryData> FakeMachine::Value(RegistryRoot root, std::string_view key, std::string_view name,
                                               bool view64) {
  auto* entry = state_->FindKey(view64, root, NormalKey(key));
  if (!entry) return std::nullopt;
  const auto it = entry->values.find(AsciiToLower(name));
  if (it == entry->values.end()) return std::nullopt;
  return it->second.second;
}

bool FakeMachine::HasKey(RegistryRoot root, std::string_view key, bool view64) const {
  return state_->KeyPresent(view64, root, NormalKey(key));
}

// Fires once, on the next change whose path or key, normalized and lowercased the same way, equals
// pathOrKey; an empty argument makes the next change of anything fail.
void FakeMachine::FailNext(std::string_view pathOrKey, ErrorCode code) {
  state_->failures.emplace_back(AsciiToLower(NormalKey(pathOrKey)), code);
}

// Compared case-insensitively; any other bitness string, empty included, selects the 32-bit view.
bool FakeMachine::View64() const { return IEquals(bitness, "x64"); }

// Builds one line per folder, file, key and value and then sorts them, so the text does not depend
// on map order and two machines in the same state compare equal. Paths, keys and value names
// appear lowercased, so a change of case alone does not show.
std::string FakeMachine::Snapshot() const {
  std::vector<std::string> lines;
  for (const auto& [lower, folder] : state_->folders) lines.push_back("folder " + lower);
  for (const auto& [lower, entry] : state_->files) {
    const File& f = entry.file;
    char head[160];
    std::snprintf(head, sizeof head, " size=%llu attr=0x%x time=%llu fnv=%016llx",
                  static_cast<unsigned long long>(f.bytes.size()), static_cast<unsigned>(f.attributes),
                  static_cast<unsigned long long>(f.lastWrite), static_cast<unsigned long long>(Fnv1a(f.bytes)));
    std::string line = "file " + lower + head;
    if (f.version) {
      line += " version=" + std::to_string(f.version->part[0]) + "." + std::to_string(f.version->part[1]) + "." +
              std::to_string(f.version->part[2]) + "." + std::to_string(f.version->part[3]);
    }
    // Short files are spelled out so that a difference can be read off a failing comparison.
    if (f.bytes.size() <= 256) line += " hex=" + Hex(f.bytes);
    lines.push_back(std::move(line));
  }
  for (int view = 0; view < 2; ++view) {
    const std::string viewName = view ? "x64 " : "Win32 ";
    for (const auto& [id, key] : state_->keys[view]) {
      lines.push_back("key " + viewName + id);
      for (const auto& [lowerName, value] : key.values) {
        lines.push_back("value " + viewName + id + " \"" + lowerName + "\" type=" +
                        std::to_string(value.second.type) + " data=" + Hex(value.second.bytes));
      }
    }
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// Every changing call passes here first: the count, the kill hook, then an armed failure.
ErrorCode FakeMachine::BeginChange(std::initializer_list<std::string_view> subjects) {
  // Counted before anything else, so a call stopped by an armed failure or by a throwing hook
  // still takes a number; a hook that throws leaves no change, because the caller has not touched
  // state yet.
  ++changes_;
  if (beforeChange) beforeChange(changes_);
  auto& failures = state_->failures;
  for (auto it = failures.begin(); it != failures.end(); ++it) {
    // Failures are tried in arming order; the first match is erased and returned, and the clock
    // does not advance for a failed change.
    bool match = it->first.empty();
    for (auto subject : subjects) match = match || it->first == AsciiToLower(NormalKey(subject));
    if (match) {
      const ErrorCode code = it->second;
      failures.erase(it);
      return code;
    }
  }
  // The clock moves only for a change that goes ahead, so the caller stamps files with the new
  // value.
  state_->clock += kSecond;
  return kOk;
}

// ---- Machine

void FakeMachine::SetBitness(std::string_view mode) { bitness = std::string(mode); }

// Codes without a case here, kErrorDirectoryName among them, fall back to "Error <n>.".
std::string FakeMachine::ErrorText(ErrorCode code) const {
  switch (code) {
    case kOk: return "The operation completed successfully.";
    case kErrorFileNotFound: return "The system cannot find the file specified.";
    case kErrorPathNotFound: return "The system cannot find the path specified.";
    case kErrorAccessDenied: return "Access is denied.";
    case kErrorSharingViolation:
      return "The process cannot access the file because it is being used by another process.";
    case kErrorAlreadyExists: return "Cannot create a file when that file already exists.";
    case kErrorDirNotEmpty: return "The directory is not empty.";
    default: return "Error " + std::to_string(code) + ".";
  }
}

std::optional<FileInfo> FakeMachine::GetFileInfo(std::string_view path) {
  const std::string normal = NormalPath(path);
  // A file wins over a folder of the same path; folders, roots included, report size and time
  // zero.
  if (const auto* entry = state_->FindEntry(normal)) {
    return FileInfo{entry->file.bytes.size(), entry->file.attributes, entry->file.lastWrite, false};
  }
  if (state_->FolderExists(normal)) return FileInfo{0, attribute::kDirectory, 0, true};
  return std::nullopt;
}

std::optional<FileVersion> FakeMachine::ReadVersion(std::string_view path) {
  const auto* entry = state_->FindEntry(NormalPath(path));
  return entry ? entry->file.version : std::nullopt;
}

// Turns a file time into month/day/year and a 24-hour time, with month and day unpadded. The date
// math counts years from March, so the leap day falls at a year's end, and works in 400-year eras
// of 146097 days; January and February are months 11 and 12 of the previous such year, which is
// why the year is bumped when month <= 2.
std::string FakeMachine::FormatFileTime(std::uint64_t fileTime) {
  // Days since 1601-01-01 to a civil date (proleptic Gregorian).
  const std::uint64_t seconds = fileTime / kSecond;
  long long days = static_cast<long long>(seconds / 86400);
  const unsigned secOfDay = static_cast<unsigned>(seconds % 86400);
  days -= 134774;  // to days since 1970-01-01
  days += 719468;
  // Floor division into eras that stays correct for negative day counts; doe is then the day
  // within the era, 0 to 146096.
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  // Year within the era, corrected for the leap days gathered every 4, 100 and 400 years; doy is
  // then the day since that year's start in March.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March (0) to February (11); March to July span 153 days, which is why
  // the day is scaled by 5 and divided by 153.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = static_cast<long long>(yoe) + era * 400 + (month <= 2);
  char text[64];
  std::snprintf(text, sizeof text, "%u/%u/%lld %02u:%02u:%02u", month, day, year, secOfDay / 3600,
                secOfDay / 60 % 60, secOfDay % 60);
  return text;
}

// False for a missing path or a folder, and for a file that is held open, locked or read-only.
bool FakeMachine::CanOpenExclusively(std::string_view path) {
  const std::string normal = NormalPath(path);
  const auto* entry = state_->FindEntry(normal);
  return entry && RemovableCheck(normal, entry->file) == kOk;
}

// A missing folder is not empty; anything at any depth below makes it non-empty.
bool FakeMachine::FolderIsEmpty(std::string_view folder) {
  const std::string normal = NormalPath(folder);
  return state_->FolderExists(normal) && !state_->FolderHasChildren(normal);
}

// A missing folder yields an empty list, not an error. Results follow lowercased path order, and
// the mask, "*" when empty, is matched against the file name only.
std::vector<FoundFile> FakeMachine::ListFiles(std::string_view folder, std::string_view mask, bool recurse) {
  const std::string normal = NormalPath(folder);
  const std::string prefix = AsciiToLower(normal) + "\\";
  std::vector<FoundFile> found;
  for (auto it = state_->files.lower_bound(prefix);
       it != state_->files.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    // The stored path and its lowercased key have the same length, so cutting by the prefix length
    // yields the part below the folder in display spelling.
    const std::string_view below = std::string_view(it->second.path).substr(prefix.size());
    const auto slash = below.rfind('\\');
    if (slash != std::string_view::npos && !recurse) continue;
    const std::string_view name = slash == std::string_view::npos ? below : below.substr(slash + 1);
    if (!WildcardMatch(name, mask.empty() ? std::string_view("*") : mask)) continue;
    FoundFile file;
    file.path = it->second.path;
    // relative holds the subfolder part with its trailing backslash, e.g. "sub\" for
    // "C:\d\sub\f.txt" listed from "C:\d", and is empty for direct children.
    file.relative = slash == std::string_view::npos ? std::string() : std::string(below.substr(0, slash + 1));
    file.size = it->second.file.bytes.size();
    found.push_back(std::move(file));
  }
  return found;
}

// Direct subfolders only, in display spelling; nullopt when the folder does not exist, an empty
// vector when it has no subfolders.
std::optional<std::vector<std::string>> FakeMachine::ListFolders(std::string_view folder) {
  const std::string normal = NormalPath(folder);
  if (!state_->FolderExists(normal)) return std::nullopt;
  const std::string prefix = AsciiToLower(normal) + "\\";
  std::vector<std::string> found;
  for (auto it = state_->folders.lower_bound(prefix);
       it != state_->folders.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    // Deeper folders have another backslash after the prefix and are skipped.
    if (it->first.find('\\', prefix.size()) == std::string::npos) found.push_back(it->second);
  }
  return found;
}

std::optional<std::string> FakeMachine::ReadFile(std::string_view path) {
  const auto* entry = state_->FindEntry(NormalPath(path));
  if (!entry) return std::nullopt;
  return entry->file.bytes;
}

// A lock of either kind is reported as a sharing violation before the read-only attribute is
// looked at.
ErrorCode FakeMachine::WritableCheck(const File& file) {
  if (file.locked || file.lockedAgainstMove) return kErrorSharingViolation;
  if (file.attributes & attribute::kReadOnly) return kErrorAccessDenied;
  return kOk;
}

// A holder shares reading and writing but not deletion.
ErrorCode FakeMachine::RemovableCheck(const std::string& normal, const File& file) const {
  // Held files may still be written through OpenForWriting, but DeleteFile, a copy or move onto
  // them, and a move of them are refused.
  if (state_->held.count(AsciiToLower(normal))) return kErrorSharingViolation;
  return WritableCheck(file);
}

// Not a change: no count, no armed failure, no clock step. Through OpenForWriting it creates an
// empty file when the path is missing but its folder exists, and returns null for a folder, a
// locked or read-only file, or a missing folder. Holds nest: each handle adds one, and its
// deleter, run when its last copy is released, removes one.
std::shared_ptr<void> FakeMachine::HoldOpen(std::string_view path) {
  const std::string normal = NormalPath(path);
  File* file = nullptr;
  if (OpenForWriting(normal, file) != kOk) return nullptr;
  const std::string lower = AsciiToLower(normal);
  ++state_->held[lower];
  std::weak_ptr<State> weak = state_;
  // The deleter runs on release even though the stored pointer is null, and does nothing once the
  // machine's state is gone.
  return std::shared_ptr<void>(nullptr, [weak, lower](void*) {
    if (auto state = weak.lock()) {
      if (--state->held[lower] == 0) state->held.erase(lower);
    }
  });
}

ErrorCode FakeMachine::CopyFile(std::string_view source, std::string_view target, const CopyProgress& progress) {
  const std::string from = NormalPath(source), to = NormalPath(target);
  // Armed failures match either the source or the target.
  if (const ErrorCode failed = BeginChange({from, to})) return failed;
  const auto* sourceEntry = state_->FindEntry(from);
  if (!sourceEntry) return kErrorFileNotFound;
  if (!state_->FolderExists(ParentOf(to))) return kErrorPathNotFound;
  if (state_->folders.count(AsciiToLower(to))) return kErrorAccessDenied;
  if (const auto* existing = state_->FindEntry(to)) {
    // An existing target must be removable: not held, locked or read-only.
    if (const ErrorCode blocked = RemovableCheck(to, existing->file)) return blocked;
  }
  const File copy = sourceEntry->file;  // the source may be the target's old entry
  // operator[] adds a fresh entry for a new target, recognized by its empty path; an existing
  // entry keeps its spelling.
  auto& entry = state_->files[AsciiToLower(to)];
  if (entry.path.empty()) entry.path = to;
  // While the copy is under way the target has no version, only kArchive, and the clock's time.
  entry.file.bytes.clear();
  entry.file.version.reset();
  entry.file.attributes = attribute::kArchive;
  entry.file.lastWrite = state_->clock;
  entry.file.locked = entry.file.lockedAgainstMove = false;
  // The target grows chunk by chunk, so a progress callback that throws (a kill in the middle of
  // the copy) leaves a partial target, as a killed process does.
  std::size_t done = 0;
  // A do-while, so an empty source still reports progress once, with 0.
  do {
    const std::size_t n = std::min(kCopyChunk, copy.bytes.size() - done);
    entry.file.bytes.append(copy.bytes, done, n);
    done += n;
    // A false from progress removes the target entirely, even one that existed before the copy,
    // and reports kErrorRequestAborted.
    if (progress && !progress(done)) {
      state_->files.erase(AsciiToLower(to));
      return kErrorRequestAborted;
    }
  } while (done < copy.bytes.size());
  // Attributes and times come over when the bytes are complete.
  entry.file.version = copy.version;
  entry.file.attributes = copy.attributes | attribute::kArchive;
  // The target ends with the source's write time, not the clock's.
  entry.file.lastWrite = copy.lastWrite;
  return kOk;
}

ErrorCode FakeMachine::MoveFile(std::string_view fromPath, std::string_view toPath, bool replace) {
  const std::string from = NormalPath(fromPath), to = NormalPath(toPath);
  if (const ErrorCode failed = BeginChange({from, to})) return failed;
  // The target's folder is checked before the source is looked up, so a missing folder wins over a
  // missing source.
  if (!state_->FolderExists(ParentOf(to))) return kErrorPathNotFound;
  const std::string fromLower = AsciiToLower(from), toLower = AsciiToLower(to);
  if (auto* sourceEntry = state_->FindEntry(from)) {
    // Only lockedAgainstMove and holders block moving a file; a plain lock does not.
    if (sourceEntry->file.lockedAgainstMove || state_->held.count(fromLower)) return kErrorSharingViolation;
    if (fromLower == toLower) {  // a change of case only
      sourceEntry->path = to;
      return kOk;
    }
    if (state_->folders.count(toLower)) return kErrorAccessDenied;
    if (const auto* existing = state_->FindEntry(to)) {
      if (!replace) return kErrorAlreadyExists;
      if (const ErrorCode blocked = RemovableCheck(to, existing->file)) return blocked;
    }
    // Built before the erase because sourceEntry points into the node being removed.
    State::FileEntry moved{to, std::move(sourceEntry->file)};
    state_->files.erase(fromLower);
    state_->files[toLower] = std::move(moved);
    return kOk;
  }
  if (state_->folders.count(fromLower)) {
    // A folder moves with everything in it.
    if (state_->FindEntry(to) || state_->FolderExists(to)) return kErrorAlreadyExists;
    const std::string prefix = fromLower + "\\";
    // Only locks are checked here; a held file inside the folder does not stop the move.
    for (auto it = state_->files.lower_bound(prefix);
         it != state_->files.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
      if (it->second.file.locked || it->second.file.lockedAgainstMove) return kErrorAccessDenied;
    }
    // Ids are collected first because extracting nodes while iterating would break the loop. The
    // scan runs to the end of the map instead of stopping at the first mismatch, since a sibling
    // such as "dir2" sorts between "dir" and "dir\x" ('2' comes before '\').
    auto moveAll = [&](auto& map, auto rename) {
      std::vector<std::string> ids;
      for (auto it = map.lower_bound(fromLower); it != map.end(); ++it) {
        if (it->first == fromLower || it->first.compare(0, prefix.size(), prefix) == 0) ids.push_back(it->first);
      }
      for (const auto& id : ids) {
        auto node = map.extract(id);
        // Keys and display paths are rebuilt as the new prefix plus the old suffix; a path and its
        // lowercase form have the same length, so one size serves both.
        node.key() = toLower + id.substr(fromLower.size());
        rename(node.mapped());
        map.insert(std::move(node));
      }
    };
    moveAll(state_->files, [&](State::FileEntry& e) { e.path = to + e.path.substr(from.size()); });
    moveAll(state_->folders, [&](std::string& p) { p = to + p.substr(from.size()); });
    return kOk;
  }
  return kErrorFileNotFound;
}

ErrorCode FakeMachine::DeleteFile(std::string_view path) {
  const std::string normal = NormalPath(path);
  if (const ErrorCode failed = BeginChange({normal})) return failed;
  auto* entry = state_->FindEntry(normal);
  // A folder path gives kErrorAccessDenied; this call removes files only.
  if (!entry) return state_->FolderExists(normal) ? kErrorAccessDenied : kErrorFileNotFound;
  if (const ErrorCode blocked = RemovableCheck(normal, entry->file)) return blocked;
  state_->files.erase(AsciiToLower(normal));
  return kOk;
}

ErrorCode FakeMachine::SetAttributes(std::string_view path, std::uint32_t attributes) {
  const std::string normal = NormalPath(path);
  if (const ErrorCode failed = BeginChange({normal})) return failed;
  auto* entry = state_->FindEntry(normal);
  // A folder is accepted without change; locks and read-only do not block this call.
  if (!entry) return state_->FolderExists(normal) ? kOk : kErrorFileNotFound;
  // FILE_ATTRIBUTE_NORMAL is only valid alone and means "none".
  entry->file.attributes = attributes == attribute::kNormal ? 0 : attributes & ~attribute::kNormal;
  return kOk;
}

ErrorCode FakeMachine::SetFileTime(std::string_view path, std::uint64_t lastWrite) {
  const std::string normal = NormalPath(path);
  if (const ErrorCode failed = BeginChange({normal})) return failed;
  auto* entry = state_->FindEntry(normal);
  // A folder is accepted without change; only locks block a new time, read-only does not.
  if (!entry) return state_->FolderExists(normal) ? kOk : kErrorFileNotFound;
  if (entry->file.locked || entry->file.lockedAgainstMove) return kErrorSharingViolation;
  entry->file.lastWrite = lastWrite;
  return kOk;
}

ErrorCode FakeMachine::CreateFolder(std::string_view folder) {
  const std::string normal = NormalPath(folder);
  if (const ErrorCode failed = BeginChange({normal})) return failed;
  // Roots count as existing, so creating one gives kErrorAlreadyExists; missing parents are not
  // created.
  if (state_->FolderExists(normal) || state_->FindEntry(normal)) return kErrorAlreadyExists;
  if (!state_->FolderExists(ParentOf(normal))) return kErrorPathNotFound;
  state_->folders.emplace(AsciiToLower(normal), normal);
  return kOk;
}

ErrorCode FakeMachine::RemoveFolder(std::string_view folder) {
  const std::string normal = NormalPath(folder);
  if (const ErrorCode failed = BeginChange({normal})) return failed;
  if (IsRoot(normal)) return kErrorAccessDenied;
  if (!state_->folders.count(AsciiToLower(normal))) {
    // A file at the path gives kErrorDirectoryName, anything else kErrorFileNotFound.
    return state_->FindEntry(normal) ? kErrorDirectoryName : kErrorFileNotFound;
  }
  if (state_->FolderHasChildren(normal)) return kErrorDirNotEmpty;
  state_->folders.erase(AsciiToLower(normal));
  return kOk;
}

// The shared part of WriteFile and AppendFile: the entry to write into, created when missing.
ErrorCode FakeMachine::OpenForWriting(const std::string& normal, File*& file) {
  // A missing file is created empty with a default File, but only when its folder exists, and the
  // caller fills it in; the pointer stays valid because map nodes do not move.
  if (state_->folders.count(AsciiToLower(normal))) return kErrorAccessDenied;
  if (auto* entry = state_->FindEntry(normal)) {
    if (const ErrorCode blocked = WritableCheck(entry->file)) return blocked;
    file = &entry->file;
    return kOk;
  }
  if (!state_->FolderExists(ParentOf(normal))) return kErrorPathNotFound;
  auto& entry = state_->files[AsciiToLower(normal)];
  entry.path = normal;
  file = &entry.file;
  return kOk;
}

ErrorCode FakeMachine::WriteFile(std::string_view path, std::string_view bytes) {
  const std::string normal = NormalPath(path);
  if (const ErrorCode failed = BeginChange({normal})) return failed;
  File* file = nullptr;
  if (const ErrorCode failed = OpenForWriting(normal, file)) return failed;
  file->bytes = std::string(bytes);
  // A rewrite drops the version, while an existing file's attributes stay.
  file->version.reset();
  file->lastWrite = state_->clock;
  return kOk;
}

ErrorCode FakeMachine::AppendFile(std::string_view path, std::string_view bytes) {
  const std::string normal = NormalPath(path);
  if (const ErrorCode failed = BeginChange({normal})) return failed;
  File* file = nullptr;
  if (const ErrorCode failed = OpenForWriting(normal, file)) return failed;
  // Appending keeps the version and attributes.
  file->bytes.append(bytes);
  file->lastWrite = state_->clock;
  return kOk;
}

ErrorCode FakeMachine::TruncateFile(std::string_view path, std::uint64_t size) {
  const std::string normal = NormalPath(path);
  if (const ErrorCode failed = BeginChange({normal})) return failed;
  auto* entry = state_->FindEntry(normal);
  if (!entry) return kErrorFileNotFound;
  if (const ErrorCode blocked = WritableCheck(entry->file)) return blocked;
  // Grows with NUL bytes or shrinks; a missing file is not created.
  entry->file.bytes.resize(static_cast<std::size_t>(size), '\0');
  entry->file.lastWrite = state_->clock;
  return kOk;
}

// Kept where the system keeps it: the Session Manager's PendingFileRenameOperations multi-string
// (64-bit view) of "\??\source" and "!\??\target" (or "") pairs, so that a journal can put the
// schedule back through the registry like any other value.
ErrorCode FakeMachine::ScheduleAtRestart(std::string_view source, std::string_view target) {
  const std::string from = NormalPath(source);
  const std::string to = target.empty() ? std::string() : NormalPath(target);
  if (const ErrorCode failed = BeginChange({from})) return failed;
  // operator[] makes an entry for the key id when it is missing; EnsureKey then makes sure its
  // parent keys exist.
  auto& key = state_->keys[1][State::KeyId(RegistryRoot::kLocalMachine, kSessionManagerKey)];
  if (key.name.empty()) {
    state_->EnsureKey(true, RegistryRoot::kLocalMachine, kSessionManagerKey);
  }
  auto& value = key.values[AsciiToLower(kPendingRenamesValue)];
  // A new value starts as an empty multi-string, a single NUL, so the pop below always removes a
  // terminator.
  if (value.first.empty()) value = {kPendingRenamesValue, RegistryData{regtype::kMultiString, std::string(1, '\0')}};
  std::string& bytes = value.second.bytes;
  if (!bytes.empty()) bytes.pop_back();  // the list's final NUL
  bytes += "\\??\\" + from + '\0';
  bytes += (to.empty() ? std::string() : "!\\??\\" + to) + '\0';
  bytes += '\0';
  // restartSchedule mirrors the registry list as (source, target) pairs, an empty target meaning
  // deletion.
  restartSchedule.emplace_back(from, to);
  return kOk;
}

bool FakeMachine::KeyExists(RegistryRoot root, std::string_view key) {
  // The empty key, the root, always exists.
  return state_->KeyPresent(View64(), root, NormalKey(key));
}

bool FakeMachine::KeyIsEmpty(RegistryRoot root, std::string_view key) {
  const std::string normal = NormalKey(key);
  const auto* entry = state_->FindKey(View64(), root, normal);
  // False for a missing key; true only with no values and no subkeys.
  return entry && entry->values.empty() && !state_->HasChildKey(View64(), root, normal);
}

std::optional<RegistryData> FakeMachine::ReadValue(RegistryRoot root, std::string_view key, std::string_view name) {
  return Value(root, key, name, View64());
}

ErrorCode FakeMachine::WriteValue(RegistryRoot root, std::string_view key, std::string_view name,
                                  const RegistryData& data) {
  const std::string normal = NormalKey(key);
  if (const ErrorCode failed = BeginChange({normal})) return failed;
  // Unlike CreateKey, this creates a missing key and all its parents on the way.
  state_->EnsureKey(View64(), root, normal);
  auto& values = state_->FindKey(View64(), root, normal)->values;
  auto [it, added] = values.try_emplace(AsciiToLower(name), std::string(name), data);
  if (!added) it->second.second = data;  // the stored name keeps its case, as the registry does
  return kOk;
}

ErrorCode FakeMachine::DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) {
  const std::string normal = NormalKey(key);
  if (const ErrorCode failed = BeginChange({normal})) return failed;
  auto* entry = state_->FindKey(View64(), root, normal);
  if (!entry) return kErrorFileNotFound;
  // A missing key and a missing value both give kErrorFileNotFound.
  return entry->values.erase(AsciiToLower(name)) ? kOk : kErrorFileNotFound;
}

ErrorCode FakeMachine::DeleteKey(RegistryRoot root, std::string_view key) {
  const std::string normal = NormalKey(key);
  if (const ErrorCode failed = BeginChange({normal})) return failed;
  // The root cannot be deleted, and a key with subkeys is refused with kErrorAccessDenied;
  // DeleteTree removes those as well.
  if (normal.empty()) return kErrorAccessDenied;
  if (!state_->FindKey(View64(), root, normal)) return kErrorFileNotFound;
  if (state_->HasChildKey(View64(), root, normal)) return kErrorAccessDenied;
  state_->keys[View64()].erase(State::KeyId(root, normal));
  return kOk;
}

ErrorCode FakeMachine::DeleteTree(RegistryRoot root, std::string_view key) {
  const std::string normal = NormalKey(key);
  if (const ErrorCode failed = BeginChange({normal})) return failed;
  if (normal.empty()) return kErrorAccessDenied;
  if (!state_->FindKey(View64(), root, normal)) return kErrorFileNotFound;
  auto& keys = state_->keys[View64()];
  const std::string id = State::KeyId(root, normal);
  const std::string prefix = id + "\\";
  keys.erase(id);
  // Descendants sit right after the prefix in map order, so erasing up to the first id without it
  // removes exactly the subtree.
  for (auto it = keys.lower_bound(prefix); it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;) {
    it = keys.erase(it);
  }
  return kOk;
}

ErrorCode FakeMachine::CreateKey(RegistryRoot root, std::string_view key) {
  const std::string normal = NormalKey(key);
  if (const ErrorCode failed = BeginChange({normal})) return failed;
  // Only the last level is created, so the parent must exist; an existing key is left as it is and
  // kOk returned.
  if (!state_->KeyPresent(View64(), root, ParentOf(normal))) return kErrorFileNotFound;
  state_->EnsureKey(View64(), root, normal);
  return kOk;
}

std::optional<std::vector<std::string>> FakeMachine::ListValueNames(RegistryRoot root, std::string_view key) {
  const auto* entry = state_->FindKey(View64(), root, NormalKey(key));
  if (!entry) return std::nullopt;
  std::vector<std::string> names;
  // Names come back in their original spelling, ordered by lowercased name.
  for (const auto& [lower, value] : entry->values) names.push_back(value.first);
  return names;
}

std::optional<std::vector<std::string>> FakeMachine::ListSubKeys(RegistryRoot root, std::string_view key) {
  const std::string normal = NormalKey(key);
  if (!state_->KeyPresent(View64(), root, normal)) return std::nullopt;
  const auto& keys = state_->keys[View64()];
  // The id of the empty key already ends in a backslash, so none is added for the root.
  const std::string prefix = State::KeyId(root, normal) + (normal.empty() ? "" : "\\");
  std::vector<std::string> names;
  for (auto it = keys.lower_bound(prefix); it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
       ++it) {
    // Cut from the stored name, so children come back with the spelling they were created with;
    // deeper keys are skipped.
    const std::string_view below = std::string_view(it->second.name).substr(normal.empty() ? 0 : normal.size() + 1);
    if (below.find('\\') == std::string_view::npos) names.emplace_back(below);
  }
  return names;
}

std::optional<std::string> FakeMachine::ReadIni(std::string_view file, std::string_view section,
                                                std::string_view key) {
  // Lines before the first header belong to no section. The first matching key wins, and because
  // the flag is set again at every header, a repeated section is searched too; the value is
  // everything after the first '=', trimmed.
  const auto* entry = state_->FindEntry(NormalPath(file));
  if (!entry) return std::nullopt;
  bool inSection = false;
  for (const auto& line : SplitLines(entry->file.bytes)) {
    if (IsAnySection(line)) {
      inSection = IsSectionLine(line, section);
    } else if (inSection) {
      const auto lineKey = LineKey(line);
      if (lineKey && IEquals(*lineKey, Trim(key))) return Trim(std::string_view(line).substr(line.find('=') + 1));
    }
  }
  return std::nullopt;
}

// The file is an ordinary file of the fake, so snapshots and file journaling see INI edits as
// byte changes of that file.
ErrorCode FakeMachine::WriteIni(std::string_view file, std::string_view section, std::string_view key,
                                const std::optional<std::string>& value) {
  // A nullopt value removes the key, and only the first header matching the section is edited.
  // Removing from a missing file succeeds with nothing written, though BeginChange has already
  // counted the change.
  const std::string normal = NormalPath(file);
  if (const ErrorCode failed = BeginChange({normal})) return failed;
  auto* entry = state_->FindEntry(normal);
  if (!entry && !value) return kOk;
  if (entry) {
    if (const ErrorCode blocked = WritableCheck(entry->file)) return blocked;
  }
  std::vector<std::string> lines = entry ? SplitLines(entry->file.bytes) : std::vector<std::string>{};
  const std::string keyText = Trim(key);
  const std::string newLine = value ? keyText + "=" + *value : std::string();
  std::size_t sectionAt = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsSectionLine(lines[i], section)) {
      sectionAt = i;
      break;
    }
  }
  // With no such section, a header and the line are appended at the end; a removal leaves the file
  // alone.
  if (sectionAt == lines.size()) {
    if (!value) return kOk;
    std::string header(1, '[');  // appended, not "[" + ...: GCC 12 warns falsely on that (-Wrestrict)
    header += Trim(section);
    header += ']';
    lines.push_back(std::move(header));
    lines.push_back(newLine);
  } else {
    std::size_t end = sectionAt + 1;
    std::size_t keyAt = lines.size();
    for (; end < lines.size() && !IsAnySection(lines[end]); ++end) {
      const auto lineKey = LineKey(lines[end]);
      // Only the first occurrence of the key is replaced or erased; later duplicates stay.
      if (keyAt == lines.size() && lineKey && IEquals(*lineKey, keyText)) keyAt = end;
    }
    if (keyAt != lines.size()) {
      if (value) {
        lines[keyAt] = newLine;
      } else {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(keyAt));
      }
    } else if (value) {
      std::size_t insertAt = end;
      while (insertAt > sectionAt + 1 && Trim(lines[insertAt - 1]).empty()) --insertAt;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
    } else {
      return kOk;
    }
  }
  File* target = nullptr;
  // Creates the file when it is missing, provided its folder exists.
  if (const ErrorCode failed = OpenForWriting(normal, target)) return failed;
  std::string bytes;
  // Every line, the last included, ends with CRLF; the key is written trimmed and the value as
  // given.
  for (const auto& line : lines) bytes += line + "\r\n";
  target->bytes = std::move(bytes);
  target->lastWrite = state_->clock;
  return kOk;
}

ErrorCode FakeMachine::CreateShortcut(const ShortcutSpec& shortcut) {
  const std::string normal = NormalPath(shortcut.linkFile);
  if (const ErrorCode failed = BeginChange({normal})) return failed;
  File* file = nullptr;
  if (const ErrorCode failed = OpenForWriting(normal, file)) return failed;
  // The link is a plain text file of key=value lines with CRLF endings; the spec is also appended
  // to shortcuts so a test can check it field by field.
  file->bytes = "target=" + shortcut.target + "\r\narguments=" + shortcut.arguments + "\r\nfolder=" +
                shortcut.workingFolder + "\r\ndescription=" + shortcut.description + "\r\nicon=" +
                shortcut.iconFile + "," + std::to_string(shortcut.iconIndex) +
                "\r\nshow=" + std::to_string(shortcut.showCommand) + "\r\n";
  file->lastWrite = state_->clock;
  shortcuts.push_back(shortcut);
  return kOk;
}

// Only counted; not a change, so no hook, no failure and no clock step.
void FakeMachine::BroadcastEnvironmentChange() { ++environmentBroadcasts; }

}  // namespace vantrel::native::testing
