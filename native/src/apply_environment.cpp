// "Set Environment": a user or system environment variable in the registry, then the broadcast
// that tells running programs about it.

#include <string>

#include "record_values.h"
#include "vantrel/native/apply_operations.h"
#include "vantrel/native/undo_log.h"

namespace vantrel::native {

namespace {

constexpr std::uint64_t kSetEnvironmentWeight = 1024;
constexpr std::string_view kSystemKey = "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr std::string_view kUserKey = "Environment";

// The operation and placement codes as the recorded values carry them at positions 2 and 3.
enum EnvironmentOperation : std::int64_t { kSet = 0, kSetIfAbsent = 1, kRemove = 2 };
enum Placement : std::int64_t { kInFront = 0, kAfter = 1, kReplace = 2 };

// The registry text up to its first NUL, or the whole bytes when there is none.
std::string StoredText(const RegistryData& data) {
  const std::size_t end = data.bytes.find('\0');
  return end == std::string::npos ? data.bytes : data.bytes.substr(0, end);
}

}  // namespace

bool ApplySetEnvironment(ApplyContext& context) {
  Machine& machine = context.machine;
  const std::string name = ValueAt(context.values, 0);
  const std::string value = ValueAt(context.values, 1);
  const std::int64_t operation = IntegerAt(context.values, 2, "Set Environment operation");
  const std::int64_t placement = IntegerAt(context.values, 3, "Set Environment placement");
  const bool undo = FlagAt(context.values, 4);
  const bool systemWide = FlagAt(context.values, 5);
  // System variables live in the Session Manager key of HKEY_LOCAL_MACHINE, and user variables in
  // Environment under HKEY_CURRENT_USER.
  const RegistryRoot root = systemWide ? RegistryRoot::kLocalMachine : RegistryRoot::kCurrentUser;
  const std::string key(systemWide ? kSystemKey : kUserKey);
  const std::string description = name + "=" + value;

  if (!context.ReportProgress(description, kSetEnvironmentWeight)) return false;
  const std::optional<RegistryData> existing = machine.ReadValue(root, key, name);
  // Set-if-absent leaves an existing variable alone and succeeds without logging or broadcasting.
  if (operation == kSetIfAbsent && existing) return true;

  RegistryData data{regtype::kString, value};
  // Appending or prepending keeps an expandable type. For example, old "C:\a;" with kAfter and
  // value "D:\b" writes "C:\a;D:\b".
  if (placement != kReplace && existing) {
    if (existing->type == regtype::kExpandString) data.type = regtype::kExpandString;
    const std::string current = StoredText(*existing);
    // Plain concatenation: a value meant to be separated brings its own separator.
    if (placement == kAfter) data.bytes = current + value;
    if (placement == kInFront) data.bytes = value + current;
  }
  // The stored string carries its terminating NUL.
  data.bytes.push_back('\0');

  // Removal records no undo. The record holds root, key, name, value, the type (2 expandable, 1
  // plain) and whether the value replaced the old one.
  const bool recorded = undo && operation != kRemove;
  if (recorded) {
    context.AddUndoRecord("Set Environment", {RootHandleText(root), key, name, value,
                                              data.type == regtype::kExpandString ? "2" : "1",
                                              placement == kReplace ? "TRUE" : "FALSE"});
  }
  const StepResult step = context.WithRetry(
      [&]() -> ErrorCode {
        if (operation != kRemove) return machine.WriteValue(root, key, name, data);
        const ErrorCode code = machine.DeleteValue(root, key, name);
        // A variable that is not there is as removed as it gets.
        return code == kErrorFileNotFound && !machine.ReadValue(root, key, name) ? kOk : code;
      },
      [&](ErrorCode code) { return machine.ErrorText(code) + "\r\r" + description; });
  // The undo record is dropped on failure. Ignore still returns true so the run goes on, and abort
  // returns false.
  if (!step.ok) {
    if (recorded) context.DropLastUndoRecord();
    return !step.aborted;
  }
  context.Log("        < " + description + " >");
  // The broadcast is sent only after a successful change.
  machine.BroadcastEnvironmentChange();
  return true;
}

}  // namespace vantrel::native
