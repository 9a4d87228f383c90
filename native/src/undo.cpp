#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "vantrel/native/apply_operations.h"
#include "vantrel/native/ini_list.h"
#include "vantrel/native/undo_log.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/comma_text.h"

namespace vantrel::native {

namespace {

using script::IEquals;

constexpr std::string_view kProgressVariable = "NATIVE_PROGRESS";
constexpr std::string_view kProgressContext = "Native Progress";

struct UndoOutcome {
  bool aborted = false;
  std::string description;  // the status line of the record's progress step
};

using Items = std::vector<std::string>;

const std::string& Item(const Items& items, std::size_t i) {
  static const std::string kEmpty;
  return i < items.size() ? items[i] : kEmpty;
}

RegistryRoot RootItem(const Items& items, std::string_view operation) {
  const auto root = RootFromHandleText(Item(items, 0));
  if (!root) {
    throw std::runtime_error(std::string(operation) + ": \"" + Item(items, 0) + "\" is not a registry root");
  }
  return *root;
}

std::string WithBackslash(std::string_view text) {
  std::string result(text);
  if (result.empty() || result.back() != '\\') result += '\\';
  return result;
}

// Registry strings as stored: the text up to the first NUL.
std::string StringFromData(const RegistryData& data) {
  const std::size_t end = data.bytes.find('\0');
  return data.bytes.substr(0, end);
}

UndoOutcome UndoDeleteRegistry(ApplyContext& context, const Items& items) {
  Machine& machine = context.machine;
  const RegistryRoot root = RootItem(items, "Delete Registry");
  const std::string& key = Item(items, 1);
  const std::string& name = Item(items, 2);
  const std::string rootName = RootName(root);
  UndoOutcome outcome{false, WithBackslash(rootName) + WithBackslash(key) + name};
  const StepResult value = context.WithRetry(
      [&]() -> ErrorCode {
        const ErrorCode code = machine.DeleteValue(root, key, name);
        return code == kOk || !machine.ReadValue(root, key, name) ? kOk : code;
      },
      outcome.description);
  if (value.aborted) return {true, outcome.description};
  if (value.ok) context.Log("          < " + outcome.description + " >");
  // The keys this change created, deepest first: a key someone filled since is kept, and with it
  // every key above it.
  for (std::size_t i = 3; i < items.size(); ++i) {
    const std::string& created = items[i];
    if (machine.KeyExists(root, created) && !machine.KeyIsEmpty(root, created)) break;
    const StepResult removed = context.WithRetry(
        [&]() -> ErrorCode {
          const ErrorCode code = machine.DeleteKey(root, created);
          return code == kOk || !machine.KeyExists(root, created) ? kOk : code;
        },
        rootName + "\\" + created);
    if (removed.aborted) return {true, outcome.description};
    if (removed.ok) context.Log("          < " + rootName + "\\" + created + " >");
  }
  return outcome;
}

UndoOutcome UndoDeleteFile(ApplyContext& context, const Items& items) {
  Machine& machine = context.machine;
  const std::string& path = Item(items, 0);
  const StepResult step = context.WithRetry(
      [&]() -> ErrorCode {
        const auto info = machine.GetFileInfo(path);
        if (!info) return kOk;
        // Only these bits stand in the way of a delete; a file without them is deleted as it is.
        if ((info->attributes & (attribute::kReadOnly | attribute::kHidden | attribute::kSystem)) != 0) {
          (void)machine.SetAttributes(path, attribute::kNormal);
        }
        const ErrorCode code = machine.DeleteFile(path);
        if (code == kOk || !machine.GetFileInfo(path)) return kOk;
        // In use: moved aside (and deleted at the restart), or deleted at the restart where it is.
        const ForceRemoveResult removed = ForceRemove(context, path, true);
        if (!removed.stillPresent) return kOk;
        if (machine.ScheduleAtRestart(path, "") == kOk) {
          context.state.restartRequired = true;
          return kOk;
        }
        return code;
      },
      path);
  return {step.aborted, path};
}

// PATH replaced by an install cannot be put back from the log (the old value is not in it), and
// deleting it would break every program on the machine: it stays as it is.
bool MustKeepVariable(std::string_view name) { return IEquals(name, "PATH"); }

UndoOutcome UndoDeleteEnvironment(ApplyContext& context, const Items& items) {
  Machine& machine = context.machine;
  const RegistryRoot root = RootItem(items, "Delete Environment");
  const std::string& key = Item(items, 1);
  const std::string& name = Item(items, 2);
  const std::string& added = Item(items, 3);
  const std::uint32_t type = Item(items, 4) == "1" ? regtype::kString : regtype::kExpandString;
  const bool replaced = IEquals(Item(items, 5), "TRUE");
  UndoOutcome outcome{false, name + "=" + added};
  std::string reduced;
  if (replaced) {
    if (MustKeepVariable(name)) {
      context.Log("          < " + name + " kept: replaced by the install, its old value is unknown >");
      return outcome;
    }
  } else {
    const auto current = machine.ReadValue(root, key, name);
    reduced = current ? StringFromData(*current) : std::string();
    const std::size_t at = added.empty() ? std::string::npos : reduced.find(added);
    if (reduced.empty() || at == std::string::npos) return outcome;
    reduced.erase(at, added.size());
  }
  const StepResult step = context.WithRetry(
      [&]() -> ErrorCode {
        if (!replaced) return machine.WriteValue(root, key, name, {type, reduced + '\0'});
        const ErrorCode code = machine.DeleteValue(root, key, name);
        return code == kOk || !machine.ReadValue(root, key, name) ? kOk : code;
      },
      outcome.description);
  if (step.ok) {
    context.Log("        < " + outcome.description + " >");
    machine.BroadcastEnvironmentChange();
  }
  outcome.aborted = step.aborted;
  return outcome;
}

UndoOutcome UndoRemoveIniEntry(ApplyContext& context, const Items& items) {
  Machine& machine = context.machine;
  const std::string& file = Item(items, 0);
  const std::string& section = Item(items, 1);
  const std::string& key = Item(items, 2);
  const std::string& listValue = Item(items, 3);
  UndoOutcome outcome{false, file + ": [" + section + "] " + key + "=" + listValue};
  std::string result;
  if (!listValue.empty()) {
    const std::string current = CutIniValue(machine.ReadIni(file, section, key).value_or(std::string()));
    const IniListRemoval removal = RemoveFromIniList(current, listValue);
    if (removal.kind == IniListRemoval::Kind::kUnchanged) return outcome;
    result = removal.value;
  }
  const StepResult step = context.WithRetry(
      [&] {
        return machine.WriteIni(file, section, key, result.empty() ? std::nullopt : std::optional<std::string>(result));
      },
      outcome.description);
  outcome.aborted = step.aborted;
  return outcome;
}

UndoOutcome UndoDeleteFolder(ApplyContext& context, const Items& items) {
  Machine& machine = context.machine;
  for (const std::string& folder : items) {
    const bool present = machine.GetFileInfo(folder).has_value();
    if (present && !machine.FolderIsEmpty(folder)) break;
    const StepResult step = context.WithRetry(
        [&]() -> ErrorCode {
          const ErrorCode code = machine.RemoveFolder(folder);
          return code == kOk || !machine.GetFileInfo(folder) ? kOk : code;
        },
        folder);
    if (step.aborted) return {true, Item(items, 0)};
    if (step.ok) context.Log("          < " + folder + " >");
  }
  return {false, Item(items, 0)};
}

using UndoFunction = UndoOutcome (*)(ApplyContext&, const Items&);

// The undo operations this engine carries out. Records of the others ("Unregister File",
// "Unshare File", "Unshare Self Registering File", "Remove Assembly", "Delete Service",
// "Delete ODBC Driver", "Remove ODBC DSN") are passed over with their progress step; each slots
// in here as one more row.
struct UndoOperation {
  std::string_view name;
  UndoFunction run;
};

constexpr UndoOperation kUndoOperations[] = {
    {"Delete Registry", UndoDeleteRegistry},
    {"Delete File", UndoDeleteFile},
    {"Delete Environment", UndoDeleteEnvironment},
    {"Remove INI Entry", UndoRemoveIniEntry},
    {"Delete Folder", UndoDeleteFolder},
};

UndoFunction FindOperation(std::string_view name) {
  for (const UndoOperation& operation : kUndoOperations) {
    if (IEquals(operation.name, name)) return operation.run;
  }
  return nullptr;
}

// No log at all is an empty log (nothing was ever recorded, or logging was off); a log with some
// of its files missing, or unreadable, is an error.
std::vector<UndoRecord> LoadRecords(ApplyContext& context, std::string_view base) {
  std::size_t present = 0;
  for (const std::string& file : LogFileNames(base)) present += context.machine.GetFileInfo(file) ? 1 : 0;
  if (present == 0) return {};
  auto log = ReadUndoLog(context.machine, base);
  if (!log) throw std::runtime_error("cannot read the undo log " + std::string(base));
  if (log->repaired) {
    context.Log("        < undo log " + std::string(base) + " repaired: cut back to " +
                std::to_string(log->records.size()) + " whole records >");
  }
  return std::move(log->records);
}

// Puts back the run's progress and bitness and removes a log folder the undo had to create
// itself, on every way out of the undo.
class UndoScope {
 public:
  UndoScope(ApplyContext& context, std::string base)
      : context_(context),
        base_(std::move(base)),
        bitness_(context.bitness),
        maximum_(context.state.progressMaximum),
        counter_(context.host.Get(kProgressVariable)) {}
  ~UndoScope() {
    context_.host.Set(kProgressVariable, counter_, kProgressContext);
    context_.SetBitness(bitness_);
    context_.state.progressMaximum = maximum_;
    if (!createdTop.empty()) DiscardCreatedLog(context_.machine, base_, createdTop);
  }
  UndoScope(const UndoScope&) = delete;
  UndoScope& operator=(const UndoScope&) = delete;

  std::string createdTop;  // the topmost folder the flush had to create

 private:
  ApplyContext& context_;
  std::string base_;
  std::string bitness_;
  std::uint64_t maximum_;
  std::string counter_;
};

}  // namespace

int Undo(ApplyContext& context, bool uninstallMode) {
  const std::string base = LogBase(context.host, context.machine, context.state);
  UndoScope scope(context, base);
  scope.createdTop = FlushUndoLog(context.machine, context.state, base);
  // Weights are checked as the log is read, before anything is undone.
  const std::vector<UndoRecord> records = LoadRecords(context, base);
  std::vector<std::uint64_t> weights;
  std::uint64_t total = 0;
  for (const UndoRecord& record : records) {
    const std::int32_t weight = ParseUndoWeight(record.weight);
    weights.push_back(weight > 0 ? static_cast<std::uint64_t>(weight) : 0);
    total += weights.back();
  }
  context.host.Set(kProgressVariable, "0", kProgressContext);
  context.state.progressMaximum = total;

  for (std::size_t i = records.size(); i-- > 0;) {
    const UndoRecord& record = records[i];
    context.Log("        <" + record.operation + ">");
    context.SetBitness(record.bitness);
    const Items items = UndoDataItems(record.operation, record.data);
    context.Log("        < " + script::ToCommaText(items) + " >");
    UndoOutcome outcome{false, "$IGNORE$"};
    if (const UndoFunction run = FindOperation(record.operation)) outcome = run(context, items);
    if (outcome.aborted) return kOutcomeFailed;
    // A cancel stops an uninstall between records; a rollback goes on to the end.
    if (!context.ReportProgress(outcome.description, weights[i]) && uninstallMode) return kOutcomeFailed;
    context.Log("        </" + record.operation + ">");
  }
  return kOutcomeDone;
}

}  // namespace vantrel::native
