// Undo records: which undo operation reverses a change, with which data and weight.

#include <array>
#include <cstdint>

#include "undo_log_paths.h"
#include "vantrel/native/undo_log.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/comma_text.h"

namespace vantrel::native {

namespace {

struct RootEntry {
  RegistryRoot root;
  std::string_view handle;  // the predefined HKEY value as a signed 32-bit decimal
  std::string_view name;
};

constexpr std::array<RootEntry, 5> kRoots = {{
    {RegistryRoot::kClassesRoot, "-2147483648", "HKEY_CLASSES_ROOT"},
    {RegistryRoot::kCurrentUser, "-2147483647", "HKEY_CURRENT_USER"},
    {RegistryRoot::kLocalMachine, "-2147483646", "HKEY_LOCAL_MACHINE"},
    {RegistryRoot::kUsers, "-2147483645", "HKEY_USERS"},
    {RegistryRoot::kCurrentConfig, "-2147483643", "HKEY_CURRENT_CONFIG"},
}};

const RootEntry& EntryOf(RegistryRoot root) {
  for (const auto& entry : kRoots) {
    if (entry.root == root) return entry;
  }
  return kRoots[2];
}

enum class Shape { kFlat, kNested, kRegistry, kFolder };

struct UndoRule {
  std::string_view change;
  std::string_view operation;
  Shape shape;
  std::uint64_t weight;  // for the walks: per listed key or folder
};

constexpr std::array<UndoRule, 12> kRules = {{
    {"Write Registry", "Delete Registry", Shape::kRegistry, 512},
    {"Create File", "Delete File", Shape::kFlat, 1024},
    {"Register File", "Unregister File", Shape::kFlat, 102400},
    {"Share File", "Unshare File", Shape::kFlat, 512},
    {"Share Self Registering File", "Unshare Self Registering File", Shape::kFlat, 102912},
    {"Install Assembly", "Remove Assembly", Shape::kFlat, 102400},
    {"Create Service", "Delete Service", Shape::kFlat, 5120},
    {"Install ODBC Driver", "Delete ODBC Driver", Shape::kNested, 10240},
    {"Set Environment", "Delete Environment", Shape::kNested, 1024},
    {"Edit INI File", "Remove INI Entry", Shape::kNested, 10240},
    {"Create ODBC DSN", "Remove ODBC DSN", Shape::kNested, 5120},
    {"Create Folder", "Delete Folder", Shape::kFolder, 1024},
}};

// The keys on the path of key that do not exist yet, deepest first. A top-level key that is
// missing is listed too: the write creates it.
std::vector<std::string> MissingKeys(Machine& machine, RegistryRoot root, std::string_view key) {
  std::vector<std::string> missing;
  std::optional<std::string_view> current = undo_paths::WithoutTrailingBackslashes(key);
  while (current && !current->empty() && !machine.KeyExists(root, *current)) {
    missing.emplace_back(*current);
    current = undo_paths::Parent(*current);
  }
  return missing;
}

// The folders on the path of folder that do not exist yet, deepest first. Anything existing under
// the name ends the walk (a file there makes the creation fail, and undo must not remove it), and
// so does a root, which is never created.
std::vector<std::string> MissingFolders(Machine& machine, std::string_view folder) {
  std::vector<std::string> missing;
  std::optional<std::string_view> current = undo_paths::WithoutTrailingBackslashes(folder);
  while (current && !undo_paths::IsRoot(*current) && !machine.GetFileInfo(*current)) {
    missing.emplace_back(*current);
    current = undo_paths::Parent(*current);
  }
  return missing;
}

}  // namespace

std::string RootHandleText(RegistryRoot root) { return std::string(EntryOf(root).handle); }

std::optional<RegistryRoot> RootFromHandleText(std::string_view text) {
  for (const auto& entry : kRoots) {
    if (entry.handle == text) return entry.root;
  }
  return std::nullopt;
}

std::string RootName(RegistryRoot root) { return std::string(EntryOf(root).name); }

bool NativeLoggingOff(std::string_view nativeLogging) noexcept { return script::IEquals(nativeLogging, "FALSE"); }

bool AddUndoRecord(NativeState& state, Machine& machine, std::string_view change,
                   const std::vector<std::string>& items, std::string_view bitness) {
  const UndoRule* rule = nullptr;
  for (const auto& candidate : kRules) {
    if (candidate.change == change) rule = &candidate;
  }
  if (rule == nullptr) return false;

  std::vector<std::string> data;
  std::uint64_t weight = rule->weight;
  switch (rule->shape) {
    case Shape::kFlat:
      data = items;
      break;
    case Shape::kNested:
      data.push_back(script::ToCommaText(items));
      break;
    case Shape::kRegistry: {
      data.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(items.size(), 3)));
      data.resize(3);
      // A root the record cannot name has nothing to walk; its undo skips the record.
      if (const auto root = RootFromHandleText(data[0])) {
        for (auto& key : MissingKeys(machine, *root, data[1])) {
          data.push_back(std::move(key));
          weight += rule->weight;
        }
      }
      break;
    }
    case Shape::kFolder: {
      if (items.empty()) return false;
      data = MissingFolders(machine, items[0]);
      if (data.empty()) return false;
      weight *= data.size();
      break;
    }
  }
  state.pendingUndo.push_back(
      UndoRecord{std::string(rule->operation), script::ToCommaText(data), std::to_string(weight), std::string(bitness)});
  return true;
}

void DropLastUndoRecord(NativeState& state) {
  if (!state.pendingUndo.empty()) state.pendingUndo.pop_back();
}

bool IsNestedUndoOperation(std::string_view operation) noexcept {
  for (const auto& rule : kRules) {
    if (rule.operation == operation) return rule.shape == Shape::kNested;
  }
  return false;
}

std::vector<std::string> UndoDataItems(std::string_view operation, std::string_view data) {
  std::vector<std::string> items = script::ParseCommaText(data);
  if (IsNestedUndoOperation(operation)) {
    // Re-reading an item that is its own single-item list would not end.
    while (items.size() == 1 && script::ParseCommaText(items[0]) != items) {
      items = script::ParseCommaText(std::string(items[0]));
    }
  }
  return items;
}

}  // namespace vantrel::native
