/*
 * Keeps each script run's native state in a run extension and carries native commands to the
 * machine. RunExtension fills the state once per run from the environment and the script.
 * PrepareMachine makes the machine on first need, wrapping it in a journal when a journal service
 * exists. RecordOrApply either appends a deferred command to the change set with its progress
 * weight, or, like RequestApply, builds an ApplyRequest for RunOnApplyThread. That function runs
 * the apply function on a worker thread, with a RunApplyHost passing variables, progress and
 * questions back to the main thread, and the journal is committed when NativeRun is destroyed.
 */
#include "native_run.h"

#include <utility>

#include "vantrel/native/change_set.h"
#include "vantrel/script/diagnostic_log.h"
#include "vantrel/script/progress_protocol.h"
#include "vantrel/script/script_error.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::native {

namespace detail {

namespace {
// Written to LASTERROR by CheckSources when the user gives up the search or the run is silent.
constexpr std::string_view kSourcesMissing = "Original setup sources required to complete operation, sources not found";
}  // namespace

// Without a cacheRoot service, or with an empty root, the result is empty. A REVISIONCODE variable
// wins over the identity's revision code; e.g. root C:\Cache and revision 7 give C:\Cache\7\.
std::string CacheFolder(script::ScriptRun& run, const NativeServices& services) {
  std::string root = services.cacheRoot ? services.cacheRoot(run) : std::string();
  if (root.empty()) return {};
  if (root.back() != '\\') root += '\\';
  std::string revision = run.Store().Get("REVISIONCODE");
  if (revision.empty()) revision = run.Identity().revisionCode;
  return root + revision + '\\';
}

// Exceptions from Commit are caught and logged, because an exception leaving a destructor would
// end the process.
NativeRun::~NativeRun() {
  // The run is over: what it changed stays, and the kept originals go.
  try {
    if (state && state->journal) state->journal->Commit();
  } catch (const std::exception& error) {
    script::LogLine(std::string("      native journal commit failed: ") + error.what());
  } catch (...) {
    script::LogLine("      native journal commit failed");
  }
}

// The state is filled on the first call of a run only; later calls return the same NativeRun
// untouched.
NativeRun& RunExtension(script::ScriptRun& run) {
  NativeRun& native = run.Extensions().Get<NativeRun>();
  if (!native.initialised) {
    native.state->dataFolder = run.Environment().dataFolder;
    native.state->nativeFileTable = run.Script().nativeFileTable;
    const auto total = run.Script().NativeProgressTotalValue();
    // A missing, zero or negative progress total gives a maximum of 0.
    native.state->progressMaximum = total && *total > 0 ? static_cast<std::uint64_t>(*total) : 0;
    native.initialised = true;
  }
  return native;
}

// The cache folder is recomputed on every call, even when the machine already exists, so a
// REVISIONCODE assigned later still takes effect.
Machine& PrepareMachine(script::ScriptRun& run, const NativeServices& services) {
  NativeState& state = *RunExtension(run).state;
  state.cacheFolder = CacheFolder(run, services);
  if (state.machine) return *state.machine;
  if (!services.makeMachine) throw script::ScriptError("the native engine has no machine to work on");
  std::shared_ptr<Machine> machine = services.makeMachine();
  if (!machine) throw script::ScriptError("the native engine could not open the machine");
  if (services.makeJournal) {
    JournaledMachine journaled = services.makeJournal(machine, run);
    // The journal's machine replaces the plain one only when it is not null, but the journal
    // itself is kept either way.
    if (journaled.machine) machine = std::move(journaled.machine);
    state.journal = std::move(journaled.journal);
  }
  state.machine = std::move(machine);
  return *state.machine;
}

// The sources count as present when the product-code marker file is in the data folder. Outside
// maintenance mode, or when the build kind value is 2, they are not needed at all.
bool CheckSources(script::ScriptRun& run, std::string_view context) {
  NativeState& state = *RunExtension(run).state;
  script::RunHost& host = run.Host();
  const std::string& marker = run.Identity().productCode;
  if (host.FileExists(state.dataFolder + marker)) return true;
  if (!script::IsTrue(run.Store().Get("MAINTENANCE")) || run.Script().BuildKindValue() == 2) return true;
  // A silent run never asks. Otherwise the loop repeats until the user cancels the browse or picks
  // a folder that holds the marker.
  while (!run.Silent()) {
    const auto& attention = run.Hooks().setTaskbarAttention;
    // The taskbar asks for attention only while the folder dialog is open.
    if (attention) attention(true, false);
    const std::optional<std::string> chosen = host.BrowseForFolder(run.Message(script::kMsgLocateSources));
    if (attention) attention(false, false);
    if (!chosen) break;
    std::string folder = *chosen;
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    if (!host.FileExists(folder + marker)) {
      // A folder whose data subfolder holds the marker is accepted as that subfolder. A folder
      // with neither asks again.
      if (!host.FileExists(folder + "data\\" + marker)) continue;
      folder += "data\\";
    }
    // The chosen folder serves the later checks of this run and is published as DATADIR.
    state.dataFolder = folder;
    run.Store().Assign("DATADIR", folder, context);
    return true;
  }
  run.Store().Assign("LASTERROR", kSourcesMissing, context);
  return false;
}

}  // namespace detail

namespace {

using detail::NativeRun;

// A question of the engine, owned by the page on screen. The taskbar button shows the error state
// (error boxes) or paused (overwrite questions) while it waits for the user. Main thread.
BoxAnswer AskUser(script::ScriptRun& run, const BoxFunction& showBox, BoxKind kind, std::string_view text,
                  std::string_view caption) {
  const auto& attention = run.Hooks().setTaskbarAttention;
  const bool error = kind == BoxKind::kError;
  if (attention) attention(true, error);
  // The guard drops the taskbar attention on every way out, including an exception thrown by
  // showBox.
  struct AttentionOff {
    const std::function<void(bool, bool)>& attention;
    bool error;
    ~AttentionOff() {
      if (attention) attention(false, error);
    }
  } off{attention, error};
  const auto& window = run.Hooks().currentDialogWindow;
  // Without a current-dialog hook, the box gets owner 0.
  return showBox(window ? window() : 0, kind, text, caption);
}

// The apply thread's view of the run: variables through the store, progress through the protocol,
// and the questions on the main thread through the worker channel.
class RunApplyHost final : public ApplyHost {
 public:
  // Silent is read once here, and the later calls use that value.
  RunApplyHost(script::ScriptRun& run, script::WorkerChannel& channel, const BoxFunction& showBox, bool ignoreStop)
      : run_(run),
        store_(run.Store()),
        host_(run.Host()),
        channel_(channel),
        showBox_(showBox),
        silent_(run.Silent()),
        ignoreStop_(ignoreStop) {}

  std::string Get(std::string_view name) override { return store_.Get(name); }
  // Assigns an existing variable, or initialises a new one, so the apply may set variables the
  // script never declared.
  void Set(std::string_view name, std::string_view value, std::string_view context) override {
    if (store_.Exists(name)) {
      store_.Assign(name, value, context);
    } else {
      store_.Initialise(name, value, context);
    }
  }
  void Log(std::string_view line) override { script::LogLine(line); }
  void Publish(std::string_view text, std::int64_t minimum, std::int64_t maximum, std::int64_t position) override {
    script::PublishProgress(store_, host_.TickCount(), text, minimum, maximum, position);
  }
  // A rollback runs to its end: stopping it half way would leave the machine in neither state.
  bool StopRequested() override { return !ignoreStop_ && channel_.StopRequested(); }
  bool Silent() override { return silent_; }
  std::string Message(std::size_t slot) override {
    std::string text;
    // The run's messages are read on the main thread. When the channel does not run the call, the
    // text is empty, which PolicyMessage replaces with its built-in text.
    if (!channel_.Synchronize([&] { text = run_.Message(slot); })) return {};
    return text;
  }
  // Without a box function, or when the channel does not run the call, the answer is Cancel.
  BoxAnswer Ask(BoxKind kind, std::string_view text, std::string_view caption) override {
    if (!showBox_) return BoxAnswer::kCancel;
    BoxAnswer answer = BoxAnswer::kCancel;
    const bool shown = channel_.Synchronize([&] { answer = AskUser(run_, showBox_, kind, text, caption); });
    return shown ? answer : BoxAnswer::kCancel;
  }

 private:
  script::ScriptRun& run_;
  script::TVariableManager& store_;
  script::RunHost& host_;
  script::WorkerChannel& channel_;
  const BoxFunction& showBox_;
  bool silent_;
  bool ignoreStop_;
};

// What the apply thread owns.
struct ApplyJob {
  // The worker lambda and the caller share the job through a shared_ptr, so it lives until
  // whichever of them finishes last.
  std::shared_ptr<NativeState> state;
  std::shared_ptr<Machine> machine;
  ApplyRequest request;
  ApplyFunction apply;
  BoxFunction showBox;
  bool ignoreStop = false;
  // Stays kOutcomeUnexpected unless the apply function returns.
  int outcome = kOutcomeUnexpected;
};

constexpr std::string_view kCancelContext = "Cancel at Native Engine Time";
constexpr std::string_view kSpoolerContext = "Native Spooler";

// Steps 2 to 9 of a request or an immediate command: the apply thread started, waited for to its
// end, and the user's cancel turned into the request's result.
bool RunOnApplyThread(script::ScriptRun& run, const NativeServices& services, ApplyRequest request) {
  NativeRun& native = detail::RunExtension(run);
  detail::PrepareMachine(run, services);
  if (!services.runApply) throw script::ScriptError("the native engine has no apply thread");
  script::TVariableManager& store = run.Store();
  const bool rollback = request.operation == kRequestRollback;

  // A rollback that starts after a cancel clears IsCancelled while it runs. The cancel handling
  // below then reacts only to a cancel made during the rollback, and TRUE is put back at the end.
  const bool cancelledBefore = rollback && script::IsTrue(store.Get(script::kIsCancelled));
  if (cancelledBefore) store.Assign(script::kIsCancelled, "FALSE", kSpoolerContext);
  script::PublishProgress(store, run.Host().TickCount(), "", 0, 0, -1);

  auto job = std::make_shared<ApplyJob>();
  job->state = native.state;
  job->machine = native.state->machine;
  job->request = std::move(request);
  job->apply = services.runApply;
  job->showBox = services.showBox;
  // A rollback ignores stop requests; see RunApplyHost::StopRequested.
  job->ignoreStop = rollback;
  native.applied = true;
  {
    // The worker lives in this scope, so it has finished before the outcome is copied into the
    // state.
    script::WorkerThread worker(run.Host(), store, script::WorkerPolicy{.mayGiveUp = false});
    worker.Start([job, &run](script::WorkerChannel& channel) {
      RunApplyHost host(run, channel, job->showBox, job->ignoreStop);
      // The apply thread works on the job's own shared state and machine.
      job->outcome = job->apply(host, *job->state, *job->machine, job->request);
    });
    (void)worker.Wait(run);
    // A failure reported by the worker turns the outcome into kOutcomeUnexpected and sets
    // lastError to the general failure message.
    if (const auto failure = worker.Failure()) {
      job->outcome = kOutcomeUnexpected;
      job->state->lastError = run.Message(script::kMsgGeneralSetupFailure);
      script::LogLine("      native apply failed: " + *failure);
    }
  }
  native.state->outcome = job->outcome;

  bool succeeded = true;
  // A cancel fails the request only when ABORTONERROR is true; otherwise ABORTEDONERROR is set.
  // Because abortedBefore is read first, a cancel that is still standing shows its box once, not
  // again on later requests.
  if (script::IsTrue(store.Get(script::kIsCancelled))) {
    const bool abortedBefore = script::IsTrue(store.Get("ABORTEDONERROR"));
    if (!abortedBefore && !rollback && !run.Silent()) {
      run.ShowMessage(run.Message(script::kMsgSetupCancelled), script::box::kOk | script::box::kIconError);
    }
    if (script::IsTrue(store.Get("ABORTONERROR"))) {
      succeeded = false;
    } else {
      store.Assign("ABORTEDONERROR", "TRUE", kCancelContext);
    }
  }
  if (cancelledBefore) store.Assign(script::kIsCancelled, "TRUE", kSpoolerContext);
  return succeeded;
}

}  // namespace

// A PRODUCTCODE variable wins; the identity's code is used when the variable is empty.
std::string ProductCode(script::ScriptRun& run) {
  std::string code = run.Store().Get("PRODUCTCODE");
  return code.empty() ? run.Identity().productCode : code;
}

NativeState& RunNativeState(script::ScriptRun& run) { return *detail::RunExtension(run).state; }

// lastError is cleared first, so it reflects only this command.
bool RecordOrApply(script::CommandContext& command, const NativeServices& services, bool deferred) {
  script::ScriptRun& run = command.Run();
  NativeState& state = RunNativeState(run);
  state.lastError.clear();
  std::vector<std::string> values = BuildValueList(command);
  if (deferred) {
    std::uint64_t weight = FixedRecordingWeight(command.Name());
    if (command.Name() == "Copy/Move Local Files") {
      // Two commands get weights measured on the machine, which also makes the machine on first
      // need; all the others use a fixed weight.
      weight = LocalFilesWeight(detail::PrepareMachine(run, services), command.BitnessMode(), values);
    } else if (command.Name() == "Install Files") {
      weight = InstallFilesWeight(detail::PrepareMachine(run, services), state, values);
    }
    // Deferred commands change nothing now: the record and its weight wait in the state.
    state.changeSet.push_back(MakeChangeRecord(command, values));
    state.deferredWeightTotal += weight;
    return true;
  }
  ApplyRequest request;
  request.operation = std::string(command.Name());
  request.values = std::move(values);
  // The command number is one-based.
  request.commandNumber = command.Index() + 1;
  request.bitness = command.BitnessMode();
  return RunOnApplyThread(run, services, std::move(request));
}

bool RequestApply(script::ScriptRun& run, const NativeServices& services, std::string_view request,
                  std::size_t commandIndex) {
  RunNativeState(run).lastError.clear();
  // Pinning is not built: both requests succeed without changing anything.
  if (request == kRequestPin || request == kRequestUnpin) return true;
  ApplyRequest apply;
  apply.operation = std::string(request);
  apply.commandNumber = commandIndex + 1;
  apply.bitness = run.BitnessMode();
  return RunOnApplyThread(run, services, std::move(apply));
}

namespace {

// The run's services on the main thread, while no apply thread runs.
class MainThreadApplyHost final : public ApplyHost {
 public:
  // Unlike RunApplyHost, this host keeps its own copy of the box function and calls the run
  // directly.
  MainThreadApplyHost(script::ScriptRun& run, BoxFunction showBox) : run_(run), showBox_(std::move(showBox)) {}

  std::string Get(std::string_view name) override { return run_.Store().Get(name); }
  void Set(std::string_view name, std::string_view value, std::string_view context) override {
    if (run_.Store().Exists(name)) {
      run_.Store().Assign(name, value, context);
    } else {
      run_.Store().Initialise(name, value, context);
    }
  }
  void Log(std::string_view line) override { script::LogLine(line); }
  void Publish(std::string_view text, std::int64_t minimum, std::int64_t maximum, std::int64_t position) override {
    script::PublishProgress(run_.Store(), run_.Host().TickCount(), text, minimum, maximum, position);
  }
  // No worker channel exists here to carry a stop, so none is ever reported.
  bool StopRequested() override { return false; }
  bool Silent() override { return run_.Silent(); }
  std::string Message(std::size_t slot) override { return run_.Message(slot); }
  BoxAnswer Ask(BoxKind kind, std::string_view text, std::string_view caption) override {
    if (!showBox_) return BoxAnswer::kCancel;
    return AskUser(run_, showBox_, kind, text, caption);
  }

 private:
  script::ScriptRun& run_;
  BoxFunction showBox_;
};

}  // namespace

// The returned host holds a reference to run and must not outlive it.
std::unique_ptr<ApplyHost> MakeMainThreadApplyHost(script::ScriptRun& run, const NativeServices& services) {
  return std::make_unique<MainThreadApplyHost>(run, services.showBox);
}

}  // namespace vantrel::native
