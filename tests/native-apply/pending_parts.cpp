// Minimal stand-ins for the parts of the native engine that are written alongside the apply
// thread. Each block is compiled only while its real source is missing from native/src (see
// CMakeLists.txt), so the tests switch to the real code as soon as it is there.

#include <string>
#include <vector>

#include "vantrel/native/apply_operations.h"
#include "vantrel/native/undo_log.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/comma_text.h"

namespace vantrel::native {

#ifdef VANTREL_PENDING_UNDO_LOG
namespace {

// The five roots in the order RootFromHandleText tries them; they are the same five that RootName
// has a name for.
constexpr RegistryRoot kRoots[] = {RegistryRoot::kClassesRoot, RegistryRoot::kCurrentUser,
                                   RegistryRoot::kLocalMachine, RegistryRoot::kUsers, RegistryRoot::kCurrentConfig};

// Returns the text before the last backslash, or an empty string when there is none. That empty
// result is what ends the upward walks in AddUndoRecord. Example: "C:\\Program Files\\Vendor"
// gives "C:\\Program Files", and "C:" gives "".
std::string Parent(const std::string& path) {
  const std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Drops trailing backslashes but keeps at least one character. "C:\\Program Files\\Vendor\\App\\"
// becomes "...\\App", so that Parent steps to the real parent folder and not to the same path
// without its backslash.
std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace

// Offsets -2147483648 by the root's enum value and adds one more for the current-config root. The
// result is decimal text, so it can sit as the first item of a comma-text record. The undo test
// expects "-2147483646" for the local machine root.
std::string RootHandleText(RegistryRoot root) {
  return std::to_string(-2147483648LL + static_cast<int>(root) + (root == RegistryRoot::kCurrentConfig ? 1 : 0));
}

// Inverts RootHandleText by formatting each known root and comparing the text. Any text that
// matches none of the five, such as a root name, gives nullopt.
std::optional<RegistryRoot> RootFromHandleText(std::string_view text) {
  for (RegistryRoot root : kRoots) {
    if (RootHandleText(root) == text) return root;
  }
  return std::nullopt;
}

// Gives the full root names that the undo log lines print before a key path, as in
// "HKEY_LOCAL_MACHINE\\Software\\Existing\\V". A value outside the five cases gives an empty
// string.
std::string RootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::kClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegistryRoot::kCurrentUser: return "HKEY_CURRENT_USER";
    case RegistryRoot::kLocalMachine: return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::kUsers: return "HKEY_USERS";
    case RegistryRoot::kCurrentConfig: return "HKEY_CURRENT_CONFIG";
  }
  return {};
}

// Builds the record that reverses a change and must be called before the change is made, because
// it asks the machine what does not exist yet. A key or folder still missing at this point is one
// the change will create. Change names outside the five handled here add no record. Each branch
// replaces the whole record but carries over the bitness set in the first line.
void AddUndoRecord(NativeState& state, Machine& machine, std::string_view change,
                   const std::vector<std::string>& items, std::string_view bitness) {
  UndoRecord record{{}, {}, {}, std::string(bitness)};
  if (change == "Write Registry") {
    std::vector<std::string> data = items;
    const RegistryRoot root = *RootFromHandleText(items[0]);
    // Walks up from the written key while the key is absent and appends each missing key, deepest
    // first. With "Software\\Existing" present, writing to "Software\\Existing\\New1\\New2"
    // appends "...New1\\New2" and then "...New1".
    for (std::string key = Trimmed(items[1]); !key.empty() && !machine.KeyExists(root, key); key = Parent(key)) {
      data.push_back(key);
    }
    // The weight is 512 for each data entry beyond the first two. For the items {root, key, name}
    // plus two created keys, data has 5 entries and the weight is "1536". A value written into an
    // existing key gets "512".
    record = {"Delete Registry", script::ToCommaText(data), std::to_string(512 * (data.size() - 2)), record.bitness};
  } else if (change == "Create Folder") {
    std::vector<std::string> data;
    // Collects each folder that does not exist yet, from the target up, deepest first. With
    // "C:\\Program Files" present, "C:\\Program Files\\Vendor\\App\\" yields App and then Vendor.
    for (std::string folder = Trimmed(items[0]); !folder.empty() && !machine.GetFileInfo(folder);
         folder = Parent(folder)) {
      data.push_back(folder);
    }
    // A folder that already exists needs no undo, so no record is added.
    if (data.empty()) return;
    // Weight 1024 per folder the change will create.
    record = {"Delete Folder", script::ToCommaText(data), std::to_string(1024 * data.size()), record.bitness};
  } else if (change == "Create File") {
    // A created file is undone by deleting the paths exactly as given, at a fixed weight of 1024.
    record = {"Delete File", script::ToCommaText(items), "1024", record.bitness};
  } else if (change == "Set Environment") {
    // The environment and INI items are comma-texted twice. The record's data is then a single
    // field that holds the whole list, the same shape the undo tests build with AddRecord(...,
    // true).
    record = {"Delete Environment", script::ToCommaText({script::ToCommaText(items)}), "1024", record.bitness};
  } else if (change == "Edit INI File") {
    record = {"Remove INI Entry", script::ToCommaText({script::ToCommaText(items)}), "10240", record.bitness};
  } else {
    return;
  }
  // Records are appended in change order, so the newest change is always last.
  state.pendingUndo.push_back(std::move(record));
}

// Removes only the most recent record and does nothing when none is pending.
void DropLastUndoRecord(NativeState& state) {
  if (!state.pendingUndo.empty()) state.pendingUndo.pop_back();
}

// Four parallel files, one per UndoRecord field in the order operation, data, weight, bitness.
// Line i of each file together forms record i.
std::vector<std::string> LogFileNames(std::string_view base) {
  const std::string b(base);
  return {b + ".native.elements.log", b + ".native.data.log", b + ".native.weight.log", b + ".native.bitness.log"};
}

// Returns nullopt as soon as any of the four files cannot be read. The elements file decides how
// many records are built.
std::optional<UndoLogRead> ReadUndoLog(Machine& machine, std::string_view base) {
  std::vector<std::vector<std::string>> fields;
  for (const std::string& file : LogFileNames(base)) {
    const auto text = machine.ReadFile(file);
    if (!text) return std::nullopt;
    fields.push_back(ParseLogLines(*text));
  }
  UndoLogRead read;
  for (std::size_t i = 0; i < fields[0].size(); ++i) {
    read.records.push_back({fields[0][i], fields[1][i], fields[2][i], fields[3][i]});
  }
  return read;
}

// Ends every item with CRLF, even the last, so appending another batch continues on a fresh line.
// An empty list gives empty text.
std::string FormatLogLines(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item + "\r\n";
  return text;
}

// Splits on CRLF. A final CRLF adds no empty line, while a tail without one is still kept. For
// example, "a\r\nb\r\n" gives {"a","b"}, "a\r\n\r\nb" gives {"a","","b"}, and empty text gives no
// lines.
std::vector<std::string> ParseLogLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Appends the pending records to the four log files and clears them. It returns the log folder if
// it had to create it, otherwise an empty string. The test with cache folder "C:\\Cache\\Rev2\\"
// expects a folder made this way to be gone after the rollback.
std::string FlushUndoLog(Machine& machine, NativeState& state, std::string_view base) {
  const std::string folder = Parent(std::string(base));
  std::string created;
  if (!machine.GetFileInfo(folder)) {
    // With no log folder and nothing pending, it creates nothing and writes no files.
    if (state.pendingUndo.empty()) return {};
    (void)machine.CreateFolder(folder);
    created = folder;
  }
  // Transposes the records into four columns, one for each log file.
  std::vector<std::string> fields[4];
  for (const UndoRecord& record : state.pendingUndo) {
    fields[0].push_back(record.operation);
    fields[1].push_back(record.data);
    fields[2].push_back(record.weight);
    fields[3].push_back(record.bitness);
  }
  const auto files = LogFileNames(base);
  // Appends rather than overwriting, so lines from earlier flushes stay. The undo tests delete the
  // files between rounds for this reason.
  for (int i = 0; i < 4; ++i) (void)machine.AppendFile(files[static_cast<std::size_t>(i)], FormatLogLines(fields[i]));
  state.pendingUndo.clear();
  return created;
}

// Concatenates directly, so cacheFolder must end with a backslash. "C:\\Cache\\Rev1\\" plus
// "{PRODUCT}" gives "C:\\Cache\\Rev1\\{PRODUCT}", and its Parent, "C:\\Cache\\Rev1", is the folder
// FlushUndoLog checks.
std::string LogBase(ApplyHost& host, Machine&, const NativeState& state) {
  return state.cacheFolder + host.Get("PRODUCTCODE");
}
#endif

#ifdef VANTREL_PENDING_APPLY_FILES
// Reports success without touching the machine.
bool ApplyInstallFiles(ApplyContext&) { return true; }
// Attempts the delete, ignores its result, then reports whether the path still exists as the first
// field. The second field is always false.
ForceRemoveResult ForceRemove(ApplyContext& context, std::string_view path, bool) {
  (void)context.machine.DeleteFile(path);
  return {context.machine.GetFileInfo(path).has_value(), false};
}
#endif
#ifdef VANTREL_PENDING_APPLY_LOCAL_FILES
// Each of these apply steps returns true and changes nothing.
bool ApplyDeleteFiles(ApplyContext&) { return true; }
bool ApplyCopyMoveLocalFiles(ApplyContext&) { return true; }
#endif
#ifdef VANTREL_PENDING_APPLY_INI
bool ApplyEditIniFile(ApplyContext&) { return true; }
#endif
#ifdef VANTREL_PENDING_APPLY_ENVIRONMENT
bool ApplySetEnvironment(ApplyContext&) { return true; }
#endif
#ifdef VANTREL_PENDING_APPLY_SHORTCUT
bool ApplyCreateShortcut(ApplyContext&) { return true; }
#endif
#ifdef VANTREL_PENDING_APPLY_FILE_TYPE
bool ApplyCreateFileType(ApplyContext&) { return true; }
#endif

}  // namespace vantrel::native
