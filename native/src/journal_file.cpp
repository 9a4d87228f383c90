/*
 * Reads, writes and replays a line-based change journal. Each line holds fields joined by '|',
 * escaped so that control bytes and the format's marks never appear raw, and closed by a star, a
 * checksum of the escaped text and a newline. ParseLines drops any line that is torn, fails its
 * checksum or holds a bad escape, and ParseJournal sorts the rest into entries, done marks,
 * created folders and a commit flag. RestoreEntries undoes the entries newest first through
 * RestoreOne and appends a done mark after each success, so that a later run skips them. The
 * kept-original helpers delete what the run set aside once its result is final.
 */
#include "journal_file.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace vantrel::native::journal {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

// A 32-bit FNV-1a hash of the escaped line body, written as eight hex digits after the star.
std::uint32_t Checksum(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// Control bytes, DEL and the format's three marks are escaped. A raw '|' therefore always splits
// fields, the last '*' always starts the checksum and a newline always ends a record.
bool NeedsEscape(unsigned char c) { return c < 0x20 || c == 0x7f || c == '\\' || c == '|' || c == '*'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts only \x followed by two hex digits in either case, so \x7C gives '|'. Any other
// backslash, or one too near the end, makes the field, and with it the line, invalid.
std::optional<std::string> Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out.push_back(field[i]);
      continue;
    }
    if (i + 3 >= field.size() || field[i + 1] != 'x') return std::nullopt;
    const int high = HexValue(field[i + 2]), low = HexValue(field[i + 3]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 3;
  }
  return out;
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& out) {
  // The whole text must be a number: "12" reads, while "12a" and an empty text do not.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

std::uint64_t Number(const std::string& text) {
  std::uint64_t value = 0;
  // An unreadable number becomes 0.
  return ReadNumber(text, value) ? value : 0;
}

std::optional<RegistryRoot> Root(const std::string& text) {
  int value = -1;
  // A root must lie between 0 and kCurrentConfig; anything else makes the step fail with invalid
  // data.
  if (!ReadNumber(text, value) || value < 0 || value > static_cast<int>(RegistryRoot::kCurrentConfig)) {
    return std::nullopt;
  }
  return static_cast<RegistryRoot>(value);
}

std::string Joined(std::string_view key, std::string_view relative) {
  // An empty side adds no backslash, so key Software\X with an empty relative part stays
  // Software\X.
  if (relative.empty()) return std::string(key);
  if (key.empty()) return std::string(relative);
  return std::string(key) + "\\" + std::string(relative);
}

// Removes a folder and the folders below it, deepest first, when no file is left in them.
ErrorCode RemoveEmptyTree(Machine& machine, const std::string& folder) {
  const auto info = machine.GetFileInfo(folder);
  // Already gone counts as removed.
  if (!info) return kOk;
  if (const auto below = machine.ListFolders(folder)) {
    for (const auto& sub : *below) {
      // The first sub-folder that cannot be removed stops the walk, and its parents stay in place.
      if (const ErrorCode failed = RemoveEmptyTree(machine, sub)) return failed;
    }
  }
  const ErrorCode failed = Changing([&] { return machine.RemoveFolder(folder); });
  // A failure counts only while the folder still exists; a folder still holding a file makes
  // RemoveFolder fail and is kept.
  return failed && machine.GetFileInfo(folder) ? failed : kOk;
}

// ---- Restore steps. Each returns kOk when the state before the change is back; each can run
// again on its own result, and on a state where the change was never made.

ErrorCode RestoreAttributes(Machine& machine, const std::string& path, std::uint32_t attributes) {
  // FILE_ATTRIBUTE_NORMAL stands for "none": 0 is not accepted by the system.
  return Changing([&] { return machine.SetAttributes(path, attributes == 0 ? attribute::kNormal : attributes); });
}

ErrorCode PutBackKept(Machine& machine, const std::string& path, const std::string& aside) {
  const auto kept = machine.GetFileInfo(aside);
  if (!kept) return kOk;  // never kept, or already put back
  if (const auto current = machine.GetFileInfo(path); current && !current->directory) {
    // A file created at path since the change is replaced by the kept original; a folder there is
    // not removed.
    if (const ErrorCode failed = RemoveFile(machine, path)) return failed;
  }
  return Changing([&] { return machine.MoveFile(aside, path, false); });
}

ErrorCode MoveBack(Machine& machine, const std::string& from, const std::string& to) {
  const auto moved = machine.GetFileInfo(to);
  // Nothing at the destination: the move was already undone or never happened.
  if (!moved) return kOk;
  if (machine.GetFileInfo(from)) {
    // Both there: the move never finished (a copy across volumes killed half-way); what sits at
    // to is its partial copy, since to was free when the move was journaled.
    return moved->directory ? kOk : RemoveFile(machine, to);
  }
  return Changing([&] { return machine.MoveFile(to, from, false); });
}

// A folder renamed aside with the run's kept originals in it. When the folder was made again
// meanwhile, what it held goes back into it file by file.
ErrorCode PutBackFolder(Machine& machine, const std::string& path, const std::string& aside) {
  const auto kept = machine.GetFileInfo(aside);
  if (!kept || !kept->directory) return kOk;  // never kept, or already put back
  const auto current = machine.GetFileInfo(path);
  // The original path is free, so the whole folder is renamed back in one move.
  if (!current) return Changing([&] { return machine.MoveFile(aside, path, false); });
  // A file now stands where the folder was, and it is not replaced.
  if (!current->directory) return kErrorAlreadyExists;
  for (const auto& file : machine.ListFiles(aside, "*", true)) {
    std::string place = path;
    // Recreates each level of the file's relative folder: for relative a\b\, the folders path\a
    // and path\a\b are made when missing.
    for (std::size_t start = 0; start < file.relative.size();) {
      const auto slash = file.relative.find('\\', start);
      place += "\\" + file.relative.substr(start, slash - start);
      start = slash + 1;
      if (!machine.GetFileInfo(place)) {
        if (const ErrorCode failed = Changing([&] { return machine.CreateFolder(place); })) return failed;
      }
    }
    // Adds the file's own name, taken from its listed full path.
    place += file.path.substr(file.path.find_last_of('\\'));
    // A file created since is never overwritten: the step fails and the rest of the folder stays
    // aside.
    if (machine.GetFileInfo(place)) return kErrorAlreadyExists;
    if (const ErrorCode failed = Changing([&] { return machine.MoveFile(file.path, place, false); })) return failed;
  }
  return RemoveEmptyTree(machine, aside);
}

ErrorCode PutBackBytes(Machine& machine, const Entry& e) {
  const std::string& path = e.fields.at(0);
  // Fields: path, "1" when the file existed before, its old content, attributes and time. A file
  // that did not exist before is removed.
  if (e.fields.at(1) != "1") return RemoveFile(machine, path);
  // A read-only file is made writable first; its old attributes are set again after the write.
  if (const auto current = machine.GetFileInfo(path); current && (current->attributes & attribute::kReadOnly)) {
    if (const ErrorCode failed = RestoreAttributes(machine, path, 0)) return failed;
  }
  if (const ErrorCode failed = Changing([&] { return machine.WriteFile(path, e.fields.at(2)); })) return failed;
  if (const ErrorCode failed = RestoreAttributes(machine, path, static_cast<std::uint32_t>(Number(e.fields.at(3))))) {
    return failed;
  }
  // The time is set last, after the writes that would change it.
  return Changing([&] { return machine.SetFileTime(path, Number(e.fields.at(4))); });
}

// Appended files: cut back to the old size. Truncated files: cut back to the new size, then the
// cut-off tail again (so that a re-run starts from the same place).
ErrorCode PutBackSize(Machine& machine, const Entry& e, bool tail) {
  const std::string& path = e.fields.at(0);
  // For an append, field 1 is the existed flag and field 2 the old size, and a file that did not
  // exist before is removed. For a tail, field 1 is the size after the cut and field 2 the bytes
  // that were cut off.
  if (!tail && e.fields.at(1) != "1") return RemoveFile(machine, path);
  // A missing file cannot be rebuilt from a size alone.
  if (!machine.GetFileInfo(path)) return kErrorFileNotFound;
  const std::uint64_t size = Number(e.fields.at(tail ? 1 : 2));
  if (const auto current = machine.GetFileInfo(path); current && (current->attributes & attribute::kReadOnly)) {
    if (const ErrorCode failed = RestoreAttributes(machine, path, 0)) return failed;
  }
  // A 1000-byte file cut to 600 with a 400-byte tail is truncated to 600 and gets the 400 bytes
  // appended, back to 1000, whether or not the cut had already happened.
  if (const ErrorCode failed = Changing([&] { return machine.TruncateFile(path, size); })) return failed;
  if (tail && !e.fields.at(2).empty()) {
    if (const ErrorCode failed = Changing([&] { return machine.AppendFile(path, e.fields.at(2)); })) return failed;
  }
  if (const ErrorCode failed = RestoreAttributes(machine, path, static_cast<std::uint32_t>(Number(e.fields.at(3))))) {
    return failed;
  }
  return Changing([&] { return machine.SetFileTime(path, Number(e.fields.at(4))); });
}

ErrorCode DeleteCreatedKeys(Machine& machine, RegistryRoot root, const std::vector<std::string>& fields,
                            std::size_t first) {
  // The first key that now holds something ends the walk; its parents, which contain it, are kept
  // as well.
  for (std::size_t i = first; i < fields.size(); ++i) {  // deepest first
    if (!machine.KeyExists(root, fields[i])) continue;
    if (!machine.KeyIsEmpty(root, fields[i])) return kOk;  // something else lives there now
    const ErrorCode failed = Changing([&] { return machine.DeleteKey(root, fields[i]); });
    // A failed delete counts only while the key still exists.
    if (failed && machine.KeyExists(root, fields[i])) return failed;
  }
  return kOk;
}

ErrorCode PutBackValue(Machine& machine, const Entry& e) {
  const auto root = Root(e.fields.at(0));
  if (!root) return kErrorInvalidData;
  const std::string& key = e.fields.at(1);
  const std::string& name = e.fields.at(2);
  // Fields: root, key, value name, "1" when the value existed, its type and hex data, then from
  // index 6 the keys the change created. An old value is written back; a new one is deleted.
  if (e.fields.at(3) == "1") {
    RegistryData data{static_cast<std::uint32_t>(Number(e.fields.at(4))), UnhexBytes(e.fields.at(5))};
    if (const ErrorCode failed = Changing([&] { return machine.WriteValue(*root, key, name, data); })) return failed;
  } else if (machine.ReadValue(*root, key, name)) {
    const ErrorCode failed = Changing([&] { return machine.DeleteValue(*root, key, name); });
    if (failed && machine.ReadValue(*root, key, name)) return failed;
  }
  // Created keys are handled after the value, since a key still holding the value is not empty.
  return DeleteCreatedKeys(machine, *root, e.fields, 6);
}

ErrorCode PutBackTree(Machine& machine, const Entry& e) {
  const auto root = Root(e.fields.at(0));
  if (!root) return kErrorInvalidData;
  const std::string& key = e.fields.at(1);
  // Groups follow the key: "K" with a relative key creates a sub-key; "V" with a relative key,
  // name, type and hex data writes a value, unless it is already equal. A short group or an
  // unknown tag fails with invalid data, after the groups before it were applied.
  for (std::size_t i = 2; i < e.fields.size();) {
    if (e.fields[i] == "K" && i + 1 < e.fields.size()) {
      const std::string full = Joined(key, e.fields[i + 1]);
      if (!machine.KeyExists(*root, full)) {
        if (const ErrorCode failed = Changing([&] { return machine.CreateKey(*root, full); })) return failed;
      }
      i += 2;
    } else if (e.fields[i] == "V" && i + 4 < e.fields.size()) {
      const std::string full = Joined(key, e.fields[i + 1]);
      RegistryData data{static_cast<std::uint32_t>(Number(e.fields[i + 3])), UnhexBytes(e.fields[i + 4])};
      if (machine.ReadValue(*root, full, e.fields[i + 2]) != data) {
        if (const ErrorCode failed = Changing([&] { return machine.WriteValue(*root, full, e.fields[i + 2], data); })) {
          return failed;
        }
      }
      i += 5;
    } else {
      return kErrorInvalidData;
    }
  }
  return kOk;
}

// Outcome of one restore step, together with the text for the step report.
struct Step {
  ErrorCode result = kOk;
  std::string description;
};

// Dispatches on the entry kind. Every field read uses at(), so a short entry throws
// std::out_of_range, which RestoreEntries reports as a damaged entry.
Step RestoreOne(Machine& machine, const Entry& e) {
  const auto& f = e.fields;
  auto field = [&](std::size_t i) -> const std::string& { return f.at(i); };
  if (e.kind == "created") return {RemoveFile(machine, field(0)), "remove created file " + field(0)};
  if (e.kind == "copied") {
    ErrorCode result = RemoveFile(machine, field(0));
    // The file at field 0 goes first. Then field 1 is removed, or, when field 2 names a kept
    // original, that original goes back to field 1.
    if (!result) result = field(2).empty() ? RemoveFile(machine, field(1)) : PutBackKept(machine, field(1), field(2));
    return {result, (field(2).empty() ? "remove copied file " : "put back the file replaced by a copy: ") + field(1)};
  }
  if (e.kind == "kept") return {PutBackKept(machine, field(0), field(1)), "put back kept original of " + field(0)};
  if (e.kind == "moved") return {MoveBack(machine, field(0), field(1)), "move back " + field(1) + " to " + field(0)};
  if (e.kind == "case") {
    // Renames back only while the name at field 1 still exists; otherwise the step counts as done.
    const bool exists = machine.GetFileInfo(field(1)).has_value();
    return {exists ? Changing([&] { return machine.MoveFile(field(1), field(0), false); }) : kOk,
            "rename back " + field(1) + " to " + field(0)};
  }
  if (e.kind == "relocated") return {MoveBack(machine, field(0), field(1)), "move back kept original " + field(0)};
  if (e.kind == "folder-kept") return {PutBackFolder(machine, field(0), field(1)), "put back folder " + field(0)};
  if (e.kind == "bytes") return {PutBackBytes(machine, e), "restore content of " + field(0)};
  if (e.kind == "size") return {PutBackSize(machine, e, false), "restore size of " + field(0)};
  if (e.kind == "tail") return {PutBackSize(machine, e, true), "restore end of " + field(0)};
  if (e.kind == "attributes") {
    const bool exists = machine.GetFileInfo(field(0)).has_value();
    return {exists ? RestoreAttributes(machine, field(0), static_cast<std::uint32_t>(Number(field(1)))) : kOk,
            "restore attributes of " + field(0)};
  }
  if (e.kind == "time") {
    const bool exists = machine.GetFileInfo(field(0)).has_value();
    return {exists ? Changing([&] { return machine.SetFileTime(field(0), Number(field(1))); }) : kOk,
            "restore time of " + field(0)};
  }
  if (e.kind == "folder-created") {
    Step step{kOk, "remove created folder " + field(0)};
    const auto info = machine.GetFileInfo(field(0));
    if (info && info->directory) {
      // A folder that now holds something is kept, and the step still succeeds.
      if (!machine.FolderIsEmpty(field(0))) return {kOk, step.description + " (kept: not empty)"};
      step.result = Changing([&] { return machine.RemoveFolder(field(0)); });
      // A failed removal counts only while the folder still exists.
      if (step.result && !machine.GetFileInfo(field(0))) step.result = kOk;
    }
    return step;
  }
  if (e.kind == "folder-removed") {
    const bool exists = machine.GetFileInfo(field(0)).has_value();
    // The folder is recreated only when nothing stands at the path.
    return {exists ? kOk : Changing([&] { return machine.CreateFolder(field(0)); }), "create folder " + field(0)};
  }
  if (e.kind == "value") {
    return {PutBackValue(machine, e), "restore registry value " + field(1) + "\\" + field(2)};
  }
  if (e.kind == "keys-created") {
    const auto root = Root(field(0));
    return {root ? DeleteCreatedKeys(machine, *root, f, 1) : kErrorInvalidData,
            "remove created registry key " + (f.size() > 1 ? f[1] : std::string())};
  }
  if (e.kind == "tree") return {PutBackTree(machine, e), "restore registry key " + field(1)};
  // An unknown kind fails and gets no done mark, so each later run tries it again.
  return {kErrorInvalidData, "unknown journal entry " + e.kind};
}

}  // namespace

// {"done", "7"} becomes done|7, then a star, eight lowercase hex digits of its checksum and a
// newline. A byte that needs escaping becomes \x and two lowercase hex digits, so '|' is written
// as \x7c.
std::string FormatLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line.push_back('|');
    for (unsigned char c : fields[i]) {
      if (NeedsEscape(c)) {
        line += "\\x";
        line.push_back(kDigits[c >> 4]);
        line.push_back(kDigits[c & 15]);
      } else {
        line.push_back(static_cast<char>(c));
      }
    }
  }
  char sum[16];
  // The checksum covers the escaped text exactly as ParseLines will see it.
  std::snprintf(sum, sizeof sum, "*%08x\n", static_cast<unsigned>(Checksum(line)));
  return line + sum;
}

std::vector<std::vector<std::string>> ParseLines(std::string_view text) {
  std::vector<std::vector<std::string>> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string_view::npos) break;  // torn: the append never finished
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const auto star = line.rfind('*');
    // Exactly eight characters must follow the last star; escaping keeps every star out of the
    // body.
    if (star == std::string_view::npos || line.size() - star != 9) continue;
    std::uint32_t sum = 0;
    const auto sumText = line.substr(star + 1);
    // A checksum that cannot be read, or that does not match, skips only this line; the lines
    // after it are still read.
    if (std::from_chars(sumText.data(), sumText.data() + sumText.size(), sum, 16).ec != std::errc()) continue;
    const std::string_view body = line.substr(0, star);
    if (Checksum(body) != sum) continue;
    std::vector<std::string> fields;
    bool intact = true;
    std::size_t fieldStart = 0;
    while (true) {
      const auto bar = body.find('|', fieldStart);
      // Splits at every '|'; a body without one is a single field.
      auto field = Unescape(body.substr(fieldStart, bar == std::string_view::npos ? body.npos : bar - fieldStart));
      if (!field) {
        intact = false;
        break;
      }
      fields.push_back(std::move(*field));
      if (bar == std::string_view::npos) break;
      fieldStart = bar + 1;
    }
    // A bad escape drops the whole line.
    if (intact) lines.push_back(std::move(fields));
  }
  return lines;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    // Only ASCII letters are folded; every other byte stays as it is.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

std::string HexBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

std::string UnhexBytes(std::string_view hex) {
  std::string out;
  // Reads pairs of hex digits; an odd last digit is ignored.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(HexValue(hex[i]) * 16 + HexValue(hex[i + 1])));
  }
  return out;
}

std::vector<std::string> EntryLine(std::size_t seq, std::string_view kind, std::string_view bitness,
                                   std::vector<std::string> fields) {
  // ParseJournal reads this layout back: "entry", sequence number, kind, bitness, then the entry's
  // own fields from index 4.
  std::vector<std::string> line{"entry", std::to_string(seq), std::string(kind), std::string(bitness)};
  for (auto& field : fields) line.push_back(std::move(field));
  return line;
}

Content ParseJournal(std::string_view text) {
  Content content;
  for (auto& fields : ParseLines(text)) {
    if (fields.empty()) continue;
    // Lines of any other tag or shape are ignored.
    if (fields[0] == "entry" && fields.size() >= 4) {
      Entry entry;
      if (!ReadNumber(fields[1], entry.seq)) continue;
      entry.kind = std::move(fields[2]);
      entry.bitness = std::move(fields[3]);
      entry.fields.assign(std::make_move_iterator(fields.begin() + 4), std::make_move_iterator(fields.end()));
      content.entries.push_back(std::move(entry));
    } else if (fields[0] == "done" && fields.size() == 2) {
      std::size_t seq = 0;
      if (ReadNumber(fields[1], seq)) content.done.insert(seq);
    } else if (fields[0] == "journal" && fields.size() >= 3) {
      // Fields from index 3 of the journal line list the folders the run created; fields 1 and 2
      // are not read here.
      content.createdFolders.assign(fields.begin() + 3, fields.end());
    } else if (fields[0] == "commit") {
      content.committed = true;
    }
  }
  return content;
}

ErrorCode RemoveFile(Machine& machine, std::string_view path) {
  const auto info = machine.GetFileInfo(path);
  if (!info) return kOk;
  // A folder at the path is not removed as if it were a file.
  if (info->directory) return kErrorAccessDenied;
  if (info->attributes & attribute::kReadOnly) {
    if (const ErrorCode failed = RestoreAttributes(machine, std::string(path), 0)) return failed;
  }
  const ErrorCode failed = Changing([&] { return machine.DeleteFile(path); });
  // A failure that still left the path empty counts as success.
  return failed && machine.GetFileInfo(path) ? failed : kOk;
}

void RemoveJournal(Machine& machine, std::string_view journalPath, const Content& content) {
  (void)RemoveFile(machine, journalPath);
  // The journal's own folder is tried first, then the created folders in the order they are
  // listed.
  std::string folder(journalPath.substr(0, journalPath.find_last_of('\\')));
  std::vector<std::string> folders{folder};
  folders.insert(folders.end(), content.createdFolders.begin(), content.createdFolders.end());
  for (const auto& path : folders) {
    const auto info = machine.GetFileInfo(path);
    if (!info || !info->directory) continue;
    // The first non-empty folder ends the cleanup, and the folders after it in the list stay.
    if (!machine.FolderIsEmpty(path)) return;
    (void)Changing([&] { return machine.RemoveFolder(path); });
  }
}

RestoreOutcome RestoreEntries(Machine& machine, std::string_view journalPath, Content& content,
                              const StepReport& step, FileAppender* journalFile) {
  RestoreOutcome outcome;
  // Newest entry first, so each change is undone on top of the state the later ones left; entries
  // that already have a done mark are skipped.
  for (auto it = content.entries.rbegin(); it != content.entries.rend(); ++it) {
    if (content.done.count(it->seq)) continue;
    // Each entry carries its own bitness, which is set on the machine before its step runs.
    machine.SetBitness(it->bitness);
    Step result;
    try {
      result = RestoreOne(machine, *it);
    } catch (const std::out_of_range&) {
      result = {kErrorInvalidData, "damaged journal entry " + it->kind};
    }
    // A failed step gets no done mark, and the loop goes on with the older entries.
    if (result.result != kOk) {
      ++outcome.failed;
      if (step) step("FAILED: " + result.description + ": " + machine.ErrorText(result.result));
      continue;
    }
    ++outcome.restored;
    if (step) step(result.description);
    // Not done when the mark cannot be written: the step is simply run again next time.
    content.done.insert(it->seq);
    // Appended through journalFile when one is given, otherwise straight to the journal path.
    const std::string mark = FormatLine({"done", std::to_string(it->seq)});
    (void)Changing([&] { return journalFile ? journalFile->Append(mark) : machine.AppendFile(journalPath, mark); });
  }
  return outcome;
}

KeptPlaces KeptOriginals(const std::vector<Entry>& entries) {
  KeptPlaces kept;
  // A folder renamed aside takes everything kept inside it along.
  auto moveUnder = [](std::vector<std::string>& places, const std::string& from, const std::string& to) {
    // Prefix match in ASCII lower case: kept C:\x\a.dll, with folder-kept moving C:\x to C:\x.0,
    // becomes C:\x.0\a.dll.
    const std::string prefix = AsciiLower(from) + "\\";
    for (auto& place : places) {
      if (AsciiLower(place).compare(0, prefix.size(), prefix) == 0) place = to + place.substr(from.size());
    }
  };
  for (const auto& entry : entries) {
    // A kept entry records the aside place in field 1; a copied entry records it in field 2 when
    // that field is not empty.
    if (entry.kind == "kept" && entry.fields.size() >= 2) kept.files.push_back(entry.fields[1]);
    if (entry.kind == "copied" && entry.fields.size() >= 3 && !entry.fields[2].empty()) {
      kept.files.push_back(entry.fields[2]);
    }
    if (entry.kind == "relocated" && entry.fields.size() >= 2) {
      for (auto& place : kept.files) {
        // Exact, case-sensitive match on the recorded place.
        if (place == entry.fields[0]) place = entry.fields[1];
      }
    }
    if (entry.kind == "folder-kept" && entry.fields.size() >= 2) {
      moveUnder(kept.files, entry.fields[0], entry.fields[1]);
      moveUnder(kept.folders, entry.fields[0], entry.fields[1]);
      // The aside folder itself is listed after every folder it took along.
      kept.folders.push_back(entry.fields[1]);
    }
  }
  return kept;
}

void DeleteKeptOriginals(Machine& machine, const std::vector<Entry>& entries) {
  const KeptPlaces kept = KeptOriginals(entries);
  // Files go first, so that kept folders holding only them are empty by the time RemoveEmptyTree
  // reaches them.
  for (const auto& file : kept.files) {
    // A kept original still in use (a program that was running when it was replaced) goes at the
    // next restart; the run's result is final either way.
    if (RemoveFile(machine, file) != kOk) {
      (void)Changing([&] { return machine.ScheduleAtRestart(file, ""); });
    }
  }
  // A kept folder may lie inside a newer one, which takes it along.
  for (auto it = kept.folders.rbegin(); it != kept.folders.rend(); ++it) {
    // A folder that cannot be removed now is scheduled for removal at the next restart.
    if (RemoveEmptyTree(machine, *it) != kOk) (void)Changing([&] { return machine.ScheduleAtRestart(*it, ""); });
  }
}

}  // namespace vantrel::native::journal
