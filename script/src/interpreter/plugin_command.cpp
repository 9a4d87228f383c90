// Plug-in commands: find the library, hand the variables over on a worker thread, take the
// result back into the store.

#include "plugin_command.h"

#include <unordered_map>
#include <vector>

#include "mscriptexecthread.h"
#include "predefined_variables.h"
#include "vantrel/script/comma_text.h"
#include "vantrel/script/command_context.h"
#include "vantrel/script/diagnostic_log.h"
#include "vantrel/script/script_error.h"

namespace vantrel::script {

namespace {

constexpr std::string_view kCancelContext = "Cancel at Plug-In Time";
constexpr std::int64_t kWebMediaBuild = 2;

std::string WithBackslash(std::string folder) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

// The library's path below a data folder, or beside the support files; nullopt when it is
// nowhere to be found.
std::optional<std::string> LocateLibrary(CommandContext& command) {
  ScriptRun& run = command.Run();
  RunHost& host = run.Host();
  const RunEnvironment& env = run.Environment();
  const std::string_view folder = run.Script().PluginFolder(command.Index());
  const std::string& library = command.Raw(2);

  // Without a plug-in folder the library travels in the payload; parameter 2 may still carry the
  // design-time path, of which only the file name counts.
  const std::string relative = folder.empty() ? std::string(FileNameOf(library)) : std::string(folder) + library;
  if (!folder.empty() && run.Script().BuildKindValue() == kWebMediaBuild && run.Hooks().acquireWebMedia) {
    run.Hooks().acquireWebMedia(run, folder);
  }
  std::string path = (folder.empty() ? env.supportFolder : env.dataFolder) + relative;
  if (host.FileExists(path)) return path;
  if (!env.alternativeDataFolder.empty()) {
    path = WithBackslash(env.alternativeDataFolder) + relative;
    if (host.FileExists(path)) return path;
  }
  if (!run.Silent()) {
    if (const auto chosen = host.BrowseForFolder(run.Message(kMsgLocateSources))) {
      path = WithBackslash(*chosen) + relative;
      if (host.FileExists(path)) return path;
    }
  }
  return std::nullopt;
}

// Stores the pairs the plug-in handed back. Values are compared with what was handed over, not
// with the store now: the engine itself may have written some (the progress variables) while the
// plug-in ran, and an unchanged pair must not undo that. A variable the result leaves out keeps its
// value: a plug-in that returns only what it set must not wipe the store.
void TakeBack(CommandContext& command, const std::vector<std::string>& handedOver,
              const std::vector<std::string>& result) {
  std::unordered_map<std::string_view, std::string_view, IHash, IEqual> before;
  for (std::size_t i = 0; i + 1 < handedOver.size(); i += 2) before.emplace(handedOver[i], handedOver[i + 1]);
  for (std::size_t i = 0; i + 1 < result.size(); i += 2) {
    const std::string& name = result[i];
    const std::string& value = result[i + 1];
    const auto it = before.find(name);
    if (it == before.end() || it->second != value) command.SetResult(name, value);
  }
}

}  // namespace

void RunPluginCommand(ScriptRun& run, std::size_t index) {
  CommandContext command(run, index);
  const auto path = LocateLibrary(command);
  if (!path) {
    LogLine("      plug-in library not found for " + std::string(command.Name()));
    if (!run.Silent()) run.ShowMessage(kMissingPluginMessage, box::kOk | box::kIconWarning);
    return;
  }

  std::vector<std::string> handedOver;
  run.Store().Dump(handedOver);
  auto call = std::make_shared<PluginCall>(run.Host(), run.Store());
  call->libraryPath = *path;
  call->variables = ToCommaText(handedOver);
  call->arguments = command.Raw(1);
  call->window = run.Hooks().currentDialogWindow ? run.Hooks().currentDialogWindow() : 0;

  WaitResult wait;
  {
    TScriptThread thread(call);
    thread.Start();
    wait = thread.Wait(command);
  }

  if (wait.cancelled && command.HandleCancellation(kCancelContext)) return;

  // A call given up on still runs and writes its own results: only a finished one is read.
  std::vector<std::string> result;
  std::string failure;
  if (!wait.finished) {
    failure = "the plug-in reported nothing for a watchdog interval after the stop request and was left running";
  } else if (!call->succeeded) {
    failure = call->failure.empty() ? "the call failed" : call->failure;
  } else if (call->result.empty()) {
    if (command.AbortOnError()) throw ScriptError(run.Message(kMsgGeneralSetupFailure));
    return;
  } else if (auto items = TryParseCommaText(call->result); items && items->size() % 2 == 0) {
    result = std::move(*items);
  } else {
    failure = "the result is not a list of name, value pairs";
  }
  if (!failure.empty()) {
    // A failed call hands back the variables as they were.
    LogLine("      plug-in call failed: " + failure);
    return;
  }
  TakeBack(command, handedOver, result);
}

}  // namespace vantrel::script
