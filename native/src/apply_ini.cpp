// "Edit INI File": one key of an INI file written, deleted, or used as a list.

#include <optional>
#include <string>

#include "record_values.h"
#include "vantrel/native/apply_operations.h"
#include "vantrel/native/ini_list.h"

namespace vantrel::native {

namespace {

// Fixed weight this record moves the progress bar by; it is reported before any early return, so
// every Edit INI File record counts once.
constexpr std::uint64_t kEditIniWeight = 10240;

// Operation codes read from value 4; kWrite and any unknown code fall to the default case, which
// writes the value as given.
enum IniOperation : std::int64_t { kWrite = 0, kAddIfAbsent = 1, kDelete = 2, kAddToList = 3, kRemoveFromList = 4 };

}  // namespace

bool ApplyEditIniFile(ApplyContext& context) {
  Machine& machine = context.machine;
  const std::string file = ValueAt(context.values, 0);
  const std::string section = ValueAt(context.values, 1);
  const std::string key = ValueAt(context.values, 2);
  const std::string value = ValueAt(context.values, 3);
  const std::int64_t operation = IntegerAt(context.values, 4, "Edit INI File operation");
  const std::string description = file + ": [" + section + "] " + key + "=" + value;

  // Counted before the early ends below, so the bar moves by the weight the record was given.
  if (!context.ReportProgress(description, kEditIniWeight)) return false;
  // Delete and remove-from-list leave no undo record; only kAddToList stores its value in the
  // record, the others store an empty string there.
  const bool recorded = operation != kDelete && operation != kRemoveFromList;
  if (recorded) context.AddUndoRecord("Edit INI File", {file, section, key, operation == kAddToList ? value : ""});

  const std::string current = CutIniValue(machine.ReadIni(file, section, key).value_or(""));
  std::optional<std::string> result = value;  // nullopt deletes the key
  switch (operation) {
    case kRemoveFromList: {
      const IniListRemoval removal = RemoveFromIniList(current, value);
      // Nothing to remove means no write, and no undo record was made for this operation.
      if (removal.kind == IniListRemoval::Kind::kUnchanged) return true;
      if (removal.kind == IniListRemoval::Kind::kDeleteKey || removal.value.empty()) {
        result.reset();
      } else {
        result = removal.value;
      }
      break;
    }
    case kAddIfAbsent:
      // A key that already holds a value is left alone, so the undo record added above is taken
      // back.
      if (!current.empty()) {
        context.DropLastUndoRecord();
        return true;
      }
      break;
    case kAddToList:
      // Example: value "c" with current "a, b" writes "c, a, b"; an empty current writes just "c".
      if (!current.empty()) result = value + ", " + current;
      break;
    case kDelete:
      result.reset();
      break;
    default:
      break;
  }

  const StepResult step = context.WithRetry([&] { return machine.WriteIni(file, section, key, result); },
                                            [&](ErrorCode code) { return machine.ErrorText(code) + "\r\r" + description; });
  if (!step.ok) {
    if (recorded) context.DropLastUndoRecord();
    // A failed write ends this record but returns true, so the run goes on unless the user
    // aborted.
    return !step.aborted;
  }
  context.Log("        < " + description + " >");
  return true;
}

}  // namespace vantrel::native
