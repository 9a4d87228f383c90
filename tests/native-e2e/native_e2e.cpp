/*
 * Builds end-to-end setup products as script text plus data files, runs them silently and reads
 * back what they changed. Each Product command method adds a "command:" block through Command and
 * Line; InstallFiles also grows the command-header pairs, the native file table, the data file map
 * and the progress total, which Source writes ahead of the commands. Build passes Source and the
 * files to the project and setup builders. TakeSnapshot and Differences compare machine state
 * before and after a run, and ReadUndoLogFiles joins the four undo-log files line by line into
 * records.
 */
#include "native_e2e.h"

#include <cstdio>
#include <stdexcept>

#include <gtest/gtest.h>

#include "vantrel/script/comma_text.h"

namespace vantrel::e2e::native {

namespace {

// A value line: "| " and the raw text, or for a value with blanks at either end or control
// characters, the quoted value alone on its line.
std::string Line(const std::string& value) {
  // An empty value is written as a bare "|" with no trailing blank.
  if (value.empty()) return "|\n";
  // Only a space counts as a blank at either end; a tab at the end is caught by the
  // control-character check below instead.
  bool plain = value.front() != ' ' && value.back() != ' ';
  // The byte is unsigned, so bytes of 0x80 and above stay plain and are copied raw.
  for (unsigned char c : value) plain = plain && c >= 0x20;
  if (plain) return "| " + value + "\n";
  // For example "a\tb" becomes "a\x09b" inside quotes, and a leading space keeps the value quoted
  // so the space is not lost.
  std::string out = "\"";
  for (unsigned char c : value) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      // Room for "\xNN" and its terminator; the format always gives exactly two uppercase hex
      // digits.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"\n";
}

}  // namespace

Product::Product(std::string title) : title_(std::move(title)) {}

// Each parameter becomes its own value line under the command line, in the order given.
std::size_t Product::Command(const std::string& name, const std::vector<std::string>& parameters) {
  commands_ += "command: " + name + "\n";
  for (const auto& p : parameters) commands_ += Line(p);
  // Post-increment: the first command returns 0, and the index counts every command, including
  // Set, If and End.
  return count_++;
}

void Product::Native(bool deferred, const std::string& logBase) {
  Set("NATIVE_ENGINE", "TRUE");
  Set("DELAYUNTIL_APPLYCHANGES", deferred ? "TRUE" : "FALSE");
  // With an empty logBase no NATIVE_LOGGING is set at all, rather than being set to an empty
  // value.
  if (!logBase.empty()) Set("NATIVE_LOGGING", logBase);
}

void Product::Bitness64(bool on) {
  // The first and third parameters are always opposite, and the second is always "FALSE".
  Command("Set 64 Bit Mode", {on ? "FALSE" : "TRUE", "FALSE", on ? "TRUE" : "FALSE"});
}

void Product::InstallFiles(const std::string& targetFolder, const std::vector<DataFile>& files,
                           const FileFlags& flags) {
  char header[16];
  // headers_ holds two entries per group, so the first group gets "E2E00001", the second
  // "E2E00002", and the tenth "E2E0000A", since the number is hex.
  std::snprintf(header, sizeof header, "E2E%05zX", headers_.size() / 2 + 1);
  const auto text = [](bool flag) { return std::string(flag ? "TRUE" : "FALSE"); };
  // The command is added first so that its index can be paired with the header below.
  const std::size_t index = Command(
      "Install Files", {"files", "", targetFolder, text(flags.readOnly), text(flags.hidden), text(flags.system),
                        text(flags.allRequired), "", "FALSE", "FALSE", text(flags.permanent), text(flags.onlyIfAbsent)});
  // Header and command index are pushed as a pair; the header count relies on headers_ only ever
  // growing in pairs.
  headers_.push_back(header);
  headers_.push_back(std::to_string(index));
  fileTable_.push_back(header);
  fileTable_.push_back("NEWHEADER");
  // The file table lists the header, "NEWHEADER", then a source and destination pair for each
  // file.
  for (const DataFile& file : files) {
    fileTable_.push_back(file.source);
    fileTable_.push_back(file.destination);
    // A missing file stays in the table but ships no bytes and adds nothing to the progress total,
    // so its copy fails at run time.
    if (file.missing) continue;
    std::string path = "data/" + file.source;
    // For example "g1\a.bin" becomes the project path "data/g1/a.bin".
    for (char& c : path) c = c == '\\' ? '/' : c;
    files_[path] = file.bytes;
    // The total is the byte count of every shipped file across all InstallFiles calls, written by
    // Source as native-progress-total.
    total_ += file.bytes.size();
  }
}

void Product::WriteRegistry(const char* rootCode, const std::string& key, const std::string& name,
                            const std::string& data, const std::string& type) {
  const bool text = type == "STRING";
  // "STRING" gives "TRUE","FALSE"; "INTEGER" gives "FALSE","TRUE"; any other type, for example
  // "BINARY", gives "FALSE" followed by the type name itself.
  const std::string second = type == "INTEGER" ? "TRUE" : text ? "FALSE" : type;
  Command("Write Registry", {"0", rootCode, key, name, data, text ? "TRUE" : "FALSE", second});
}

void Product::EditIni(const std::string& folder, const std::string& file, const std::string& section,
                      const std::string& key, const std::string& value) {
  Command("Edit INI File", {folder, file, "0", section, key, value});
}

void Product::SetEnvironment(const std::string& name, const std::string& value) {
  // Set (operation 0), replacing (placement 2), with undo, for the user.
  Command("Set Environment", {name, value, "0", "2", "TRUE", "FALSE"});
}

void Product::CreateShortcut(const std::string& folder, const std::string& name, const std::string& target,
                             const std::string& arguments, const std::string& description) {
  Command("Create Shortcut", {target, name, folder, description, arguments, folder, "", "0", "0"});
}

void Product::CreateFileType(const std::string& type, const std::string& application, const std::string& description,
                             const std::string& extension, const std::string& verb, const std::string& arguments) {
  // The verb list is one item that is itself a comma text of verb, arguments and three empty
  // fields, so the file type gets exactly one verb.
  const std::string verbs = script::ToCommaText({script::ToCommaText({verb, arguments, "", "", ""})});
  Command("Create File Type", {type, application, description, "", "", extension, verbs});
}

void Product::ApplyChanges(bool install, bool uninstall) {
  Command("Apply Changes", {"", "RESULT", install ? "TRUE" : "FALSE", uninstall ? "TRUE" : "FALSE"});
}

void Product::ExitWithResult() {
  // RESULT is tested against each outcome in turn; any value other than COMPLETE, REBOOT or CANCEL
  // falls through to 1603.
  Command("If", {"RESULT", "4", "COMPLETE", ""});
  Command("Terminate with Exit Code", {"0"});
  Command("Else If", {"RESULT", "4", "REBOOT", ""});
  Command("Terminate with Exit Code", {"3010"});
  Command("Else If", {"RESULT", "4", "CANCEL", ""});
  Command("Terminate with Exit Code", {"1602"});
  Command("Else", {});
  Command("Terminate with Exit Code", {"1603"});
  Command("End", {});
}

void Product::StopWhenCheckOnly() {
  // With CHECKONLY set the script ends with 0 before any later command runs.
  Command("If", {"CHECKONLY", "5", "", ""});
  Command("Terminate with Exit Code", {"0"});
  Command("End", {});
}

std::string Product::Source() const {
  // The title line is the only header line that depends on the product.
  std::string out = "title: " + title_ + "\ncompany: Orbelle Tests\nversion: 1.0.0\n";
  out += "native-progress-total: " + std::to_string(total_) + "\n";
  const auto list = [&out](const char* name, const std::vector<std::string>& lines) {
    // A section with no lines is left out entirely, so a product without InstallFiles has neither
    // section.
    if (lines.empty()) return;
    out += std::string(name) + ":\n";
    for (const auto& l : lines) out += Line(l);
  };
  list("command-headers", headers_);
  list("native-file-table", fileTable_);
  // A blank line separates the header sections from the command blocks.
  return out + "\n" + commands_;
}

fs::path Product::Build(const fs::path& folder, const BuildInputs& inputs) const {
  // The project goes into folder/project and the setup into folder/setup; the returned path is
  // what BuildSetupFolder gives back.
  return BuildSetupFolder(WriteProject(folder / "project", Source(), files_), folder / "setup", inputs);
}

RunResult RunSilent(const fs::path& setup, const std::vector<std::string>& extra, std::vector<std::string>* log) {
  // For a setup at p/setup/setup.exe the log is p/run.log, outside the setup folder.
  const fs::path logFile = setup.parent_path().parent_path() / "run.log";
  std::error_code ignored;
  // A log left by an earlier run is removed first, so the lines read afterwards come only from
  // this run; a missing file is not an error.
  fs::remove(logFile, ignored);
  std::vector<std::string> arguments{"/s", "/l=" + logFile.string()};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  RunOptions options;
  // A run still going after 120 seconds is reported through timedOut.
  options.timeLimit = std::chrono::seconds(120);
  const RunResult run = RunProgram(setup, arguments, options);
  // An expectation, not an assertion, so the log is still read and returned after a timeout.
  EXPECT_FALSE(run.timedOut) << setup << " did not end";
  auto lines = ReadDiagnosticLog(logFile);
  // VANTREL_E2E_SHOW_LOG=1 prints every run's diagnostic log, for finding out why a test fails.
  char show[8] = {};
  // Any non-empty value turns printing on; one longer than the buffer still gives a non-zero
  // return.
  if (::GetEnvironmentVariableA("VANTREL_E2E_SHOW_LOG", show, sizeof show) > 0 && lines) {
    for (const auto& line : *lines) std::printf("  | %s\n", line.c_str());
  }
  // When the log could not be read, the caller gets an empty list rather than its old contents.
  if (log != nullptr) *log = lines ? std::move(*lines) : std::vector<std::string>{};
  return run;
}

// ---- Snapshot

namespace {

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    // High nibble first, so the bytes 0x01 0xAB become "01AB".
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string RootText(HKEY root) {
  if (root == HKEY_LOCAL_MACHINE) return "HKLM";
  if (root == HKEY_CURRENT_USER) return "HKCU";
  if (root == HKEY_CLASSES_ROOT) return "HKCR";
  // Roots other than these three are labelled "HKEY?", so two such refs with the same key share
  // one snapshot line.
  return "HKEY?";
}

std::string RefText(const RegistryRef& ref) {
  // For example "64 HKLM\Software\X"; the view is part of the text, so the 32- and 64-bit views of
  // a key are separate lines.
  return std::string(ref.view == RegistryView::k32 ? "32 " : "64 ") + RootText(ref.root) + "\\" + ref.key;
}

void AddFile(Snapshot& snapshot, const fs::path& path) {
  const DWORD attributes = ::GetFileAttributesA(path.string().c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // A path that does not exist is recorded as an absent file, even if it was a folder before.
    snapshot["file " + path.string()] = "absent";
    return;
  }
  // A folder records only its presence, not its contents; trees reach its entries through the
  // iterator.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    snapshot["folder " + path.string()] = "present";
    return;
  }
  const auto bytes = ReadFileBytes(path);
  // A 64-bit FNV-1a hash over the file's bytes.
  std::uint64_t hash = 1469598103934665603ull;
  if (bytes) {
    for (unsigned char c : *bytes) hash = (hash ^ c) * 1099511628211ull;
  }
  char text[128];
  // The archive attribute is masked out, so a change in that bit alone is not reported as a
  // difference.
  std::snprintf(text, sizeof text, "attributes %lX size %zu fnv %016llX", attributes & ~FILE_ATTRIBUTE_ARCHIVE,
                bytes ? bytes->size() : 0, static_cast<unsigned long long>(hash));
  // When the bytes cannot be read, the line says "unreadable" instead of the attributes, size and
  // hash.
  snapshot["file " + path.string()] = bytes ? std::string(text) : "unreadable";
}

}  // namespace

Snapshot TakeSnapshot(const Watch& watch) {
  Snapshot snapshot;
  for (const fs::path& tree : watch.trees) {
    std::error_code error;
    // A missing tree gives a single "folder ... absent" line and none for its contents.
    if (!fs::exists(tree, error)) {
      snapshot["folder " + tree.string()] = "absent";
      continue;
    }
    // The tree root gets its own "folder present" line before its entries.
    AddFile(snapshot, tree);
    // On an iteration error the loop ends quietly with the entries seen so far.
    for (const auto& entry : fs::recursive_directory_iterator(tree, error)) AddFile(snapshot, entry.path());
  }
  for (const fs::path& file : watch.files) AddFile(snapshot, file);
  for (const RegistryRef& ref : watch.values) {
    const auto value = ReadRegistryValue(ref.root, ref.key, ref.name, ref.view);
    // The value line holds its type number and its data in hex, or "absent" when it cannot be
    // read.
    snapshot["value " + RefText(ref) + "\\" + ref.name] =
        value ? "type " + std::to_string(value->type) + " data " +
                    Hex(std::string(value->data.begin(), value->data.end()))
              : "absent";
  }
  for (const RegistryRef& ref : watch.keys) {
    // Only existence is recorded; ref.name is not used for keys.
    snapshot["key " + RefText(ref)] = RegistryKeyExists(ref.root, ref.key, ref.view) ? "present" : "absent";
  }
  return snapshot;
}

std::string Differences(const Snapshot& expected, const Snapshot& actual) {
  std::string out;
  // First pass: items that changed or disappeared; an item missing from actual shows "(not there)"
  // as its new value.
  for (const auto& [what, value] : expected) {
    const auto it = actual.find(what);
    const std::string now = it == actual.end() ? "(not there)" : it->second;
    if (now != value) out += "  " + what + ": was " + value + ", now " + now + "\n";
  }
  // Second pass: items only in actual. Both maps are sorted, so the message lists items in key
  // order.
  for (const auto& [what, value] : actual) {
    if (!expected.count(what)) out += "  " + what + ": was (not there), now " + value + "\n";
  }
  return out;
}

// ---- Undo logs

std::ostream& operator<<(std::ostream& out, const UndoRecord& record) {
  // For example "{op | data | 1 | x64}", used in gtest messages when records differ.
  return out << "{" << record.operation << " | " << record.data << " | " << record.weight << " | " << record.bitness
             << "}";
}

std::vector<fs::path> LogFiles(const std::string& base) {
  // The order here fixes which UndoRecord field each file fills in ReadUndoLogFiles.
  return {base + ".native.elements.log", base + ".native.data.log", base + ".native.weight.log",
          base + ".native.bitness.log"};
}

std::optional<std::vector<UndoRecord>> ReadUndoLogFiles(const std::string& base) {
  std::vector<std::vector<std::string>> fields;
  for (const fs::path& file : LogFiles(base)) {
    const auto text = ReadFileBytes(file);
    // If any one of the four files is missing, the result is nullopt, even when the others read
    // fine.
    if (!text) return std::nullopt;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text->size()) {
      // Each line must end with CR LF; an empty file gives no lines.
      const std::size_t end = text->find("\r\n", start);
      if (end == std::string::npos) {
        // Text after the last CR LF is reported and dropped, not kept as a line.
        ADD_FAILURE() << file << " ends without CR LF: " << text->substr(start);
        break;
      }
      const std::string line = text->substr(start, end - start);
      // A bare CR or LF inside a line is reported, but the line is still kept.
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << file << ": a bare CR or LF in " << line;
      lines.push_back(line);
      start = end + 2;
    }
    fields.push_back(std::move(lines));
  }
  // Rows are counted by the elements file, so extra lines in another file are reported here but
  // never become records.
  for (const auto& f : fields) EXPECT_EQ(f.size(), fields[0].size()) << "the four log files are not aligned";
  std::vector<UndoRecord> records;
  for (std::size_t i = 0; i < fields[0].size(); ++i) {
    // A file shorter than the elements file fills its field with "(missing)", so the comparison
    // shows which row is short.
    const auto at = [&](std::size_t k) { return i < fields[k].size() ? fields[k][i] : std::string("(missing)"); };
    records.push_back({at(0), at(1), at(2), at(3)});
  }
  return records;
}

std::string List(const std::vector<std::string>& items) { return script::ToCommaText(items); }
std::string Nested(const std::vector<std::string>& items) { return script::ToCommaText({script::ToCommaText(items)}); }

std::string MissingFromSequence(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
  // at only moves forward, so each want item must come after the previous match: lines {a,x,b}
  // with want {a,b} give "", while want {b,a} gives "a".
  std::size_t at = 0;
  for (const std::string& w : want) {
    while (at < lines.size() && lines[at] != w) ++at;
    // The first item not found after the previous match is returned; later items are not checked.
    if (at == lines.size()) return w;
    ++at;
  }
  return {};
}

LockedFile::LockedFile(const fs::path& path) {
  // Share mode 0 makes every other open of the file fail while the handle is held; the file must
  // already exist.
  handle_ = ::CreateFileA(path.string().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot lock " + path.string() + ", error " + std::to_string(::GetLastError()));
  }
}

void LockedFile::Release() {
  // Setting the handle to INVALID_HANDLE_VALUE makes a second Release, or the destructor after
  // Release, do nothing.
  if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

std::uint64_t FileTime(const fs::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.string().c_str(), GetFileExInfoStandard, &data)) {
    throw std::runtime_error("cannot read the time of " + path.string());
  }
  // The high and low halves form one 100-nanosecond count, the unit kOneDay uses.
  return std::uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
}

void SetFileTimeOf(const fs::path& path, std::uint64_t time) {
  const HANDLE file = ::CreateFileA(path.string().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path.string() + " to set its time");
  // Split back into low and high halves; only the last-write time is passed, so creation and
  // access times stay as they are.
  FILETIME ft{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  const BOOL ok = ::SetFileTime(file, nullptr, nullptr, &ft);
  ::CloseHandle(file);
  // The handle is already closed when this throws.
  if (!ok) throw std::runtime_error("cannot set the time of " + path.string());
}

}  // namespace vantrel::e2e::native
