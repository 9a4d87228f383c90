#include <exception>
#include <string>
#include <utility>

#include "vantrel/native/apply_operations.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/comma_text.h"

namespace vantrel::native {

namespace {

using script::IEquals;

constexpr std::string_view kDelayedInstall = "DELAYEDINSTALL";
constexpr std::string_view kUninstall = "UNINSTALL";
constexpr std::string_view kRollback = "ROLLBACK";
constexpr std::string_view kGeneralFailure = "General setup failure";
constexpr std::string_view kPartialRollback = "Rollback incomplete: some changes of this run could not be restored";
constexpr std::string_view kProgressVariable = "NATIVE_PROGRESS";
constexpr std::string_view kProgressContext = "Native Progress";

std::string OpenLine(std::string_view request) { return "      <NATIVE " + std::string(request) + ">"; }
std::string CloseLine(std::string_view request) { return "      </NATIVE " + std::string(request) + ">"; }

// An unexpected error ends the request; its text goes to the log so the cause is not lost behind
// the general message the script sees.
int Unexpected(ApplyContext& context, const std::exception* error) {
  context.state.lastError = kGeneralFailure;
  context.Log("        < " + std::string(kGeneralFailure) + (error ? ": " + std::string(error->what()) : "") + " >");
  return kOutcomeUnexpected;
}

// Restores what a request changed of the run's progress and bitness, on every way out.
class SavedProgress {
 public:
  explicit SavedProgress(ApplyContext& context, bool withCounter)
      : context_(context),
        bitness_(context.bitness),
        maximum_(context.state.progressMaximum),
        withCounter_(withCounter),
        counter_(withCounter ? context.host.Get(kProgressVariable) : std::string()) {}
  ~SavedProgress() {
    context_.state.progressMaximum = maximum_;
    if (withCounter_) context_.host.Set(kProgressVariable, counter_, kProgressContext);
    context_.SetBitness(bitness_);
  }
  SavedProgress(const SavedProgress&) = delete;
  SavedProgress& operator=(const SavedProgress&) = delete;

 private:
  ApplyContext& context_;
  std::string bitness_;
  std::uint64_t maximum_;
  bool withCounter_;
  std::string counter_;
};

int DelayedInstall(ApplyContext& context) {
  context.deferredRun = true;
  context.Log(OpenLine(kDelayedInstall));
  SavedProgress saved(context, false);
  context.state.progressMaximum = context.state.deferredWeightTotal;
  // By index: the change set is only read here, but a record's apply must not be able to
  // invalidate the loop by growing it.
  for (std::size_t i = 0; i < context.state.changeSet.size(); ++i) {
    const ChangeRecord record = context.state.changeSet[i];
    context.operation = record.name;
    context.values = script::ParseCommaText(record.values);
    context.sizedOperation = false;
    context.SetBitness(record.bitness);
    if (!ApplyRecord(context, false)) return kOutcomeFailed;
  }
  context.Log(CloseLine(kDelayedInstall));
  return kOutcomeDone;
}

// Rollback of this run through its journal: the bar runs back from full to empty, one step per
// restored change. A journal that cannot tell how many changes it holds leaves the bar where the
// install stopped and shows only the texts. A change that could not be restored makes the
// rollback partial, which is never reported as success.
int JournalRollBack(ApplyContext& context) {
  SavedProgress saved(context, true);
  const std::uint64_t steps = context.state.journal->PendingChanges();
  const bool countDown = steps > 0;
  if (countDown) {
    context.state.progressMaximum = steps;
    context.host.Set(kProgressVariable, "0", kProgressContext);
  }
  const bool restored = context.state.journal->RollBack([&](std::string_view description) {
    context.Log("        < " + std::string(description) + " >");
    const bool backwards = std::exchange(context.rollback, countDown);
    // A cancel does not stop a rollback: only the bar moves.
    (void)context.ReportProgress(description, countDown ? 1 : 0);
    context.rollback = backwards;
  });
  // This run's undo records describe changes that are gone now; writing them out later would
  // make an uninstall remove what the rollback put back.
  context.state.pendingUndo.clear();
  if (restored) return kOutcomeDone;
  context.Log("        < " + std::string(kPartialRollback) + " >");
  context.state.lastError = kPartialRollback;
  return kOutcomeFailed;
}

int UndoRequest(ApplyContext& context, bool uninstall) {
  const std::string_view request = uninstall ? kUninstall : kRollback;
  context.Log(OpenLine(request));
  int outcome = kOutcomeFailed;
  try {
    if (!uninstall && context.state.journal) {
      outcome = JournalRollBack(context);
    } else {
      outcome = Undo(context, uninstall);
      if (!uninstall && outcome != kOutcomeDone) {
        context.Log("        < " + std::string(kPartialRollback) + " >");
        context.state.lastError = kPartialRollback;
      }
    }
  } catch (const std::exception& error) {
    outcome = Unexpected(context, &error);
  } catch (...) {
    outcome = Unexpected(context, nullptr);
  }
  context.Log(CloseLine(request));
  return outcome;
}

}  // namespace

int RunApply(ApplyHost& host, NativeState& state, Machine& machine, const ApplyRequest& request) {
  state.lastError.clear();
  ApplyContext context(host, state, machine);
  context.operation = request.operation;
  context.values = request.values;
  context.deferredRun = false;
  context.sizedOperation = false;
  int outcome = kOutcomeFailed;
  try {
    context.SetBitness(request.bitness);
    if (IEquals(request.operation, kUninstall) || IEquals(request.operation, kRollback)) {
      context.rollback = IEquals(request.operation, kRollback);
      outcome = UndoRequest(context, !context.rollback);
    } else if (IEquals(request.operation, kDelayedInstall)) {
      outcome = DelayedInstall(context);
    } else {
      context.Log("      <NATIVE INSTALL>");
      outcome = ApplyRecord(context, false) ? kOutcomeDone : kOutcomeFailed;
      context.Log("      </NATIVE INSTALL>");
    }
  } catch (const std::exception& error) {
    outcome = Unexpected(context, &error);
  } catch (...) {
    outcome = Unexpected(context, nullptr);
  }
  state.outcome = outcome;
  return outcome;
}

}  // namespace vantrel::native
