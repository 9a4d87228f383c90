/*
 * Fills the variable store with the values a run starts from: the progress protocol's variables,
 * the pre-initialization trio and the long initialization table, which reads the host, the run
 * environment and the compiled script. Initialization writes go through Initialise with a context
 * naming the phase, while the progress variables use plain Set. Two path helpers split a path at
 * its last backslash, slash or colon and feed the SFXPATH, SFXFILE and GPOPATH values.
 */
#include "predefined_variables.h"

#include <cstdint>
#include <utility>

#include "vantrel/script/command_context.h"
#include "vantrel/script/progress_protocol.h"

namespace vantrel::script {

// The separator stays with the folder: C:\Setup\a.exe gives C:\Setup\, and C:a.exe gives C:; a
// path with no separator has no folder.
std::string_view FolderOf(std::string_view path) noexcept {
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
}

// Cuts at the same place as FolderOf: C:\Setup\a.exe gives a.exe, and a path without a separator
// is returned whole.
std::string_view FileNameOf(std::string_view path) noexcept {
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Both tick variables get the same value, so a watchdog comparing the last delegate tick with the
// last active tick starts with no report pending; the range starts as 0 to 100.
void SetProgressVariables(TVariableManager& store, std::uint32_t tick) {
  const std::string now = std::to_string(tick);
  store.Set(kThProgress, "0");
  store.Set(kThMax, "100");
  store.Set(kThMin, "0");
  store.Set(kThProgressText, "");
  store.Set(kThFinished, "FALSE");
  store.Set(kThCancelled, "FALSE");
  store.Set(kIsCancelled, "FALSE");
  store.Set(kLastDelegateTick, now);
  store.Set(kLastActiveTick, now);
}

void SetPreInitializationVariables(ScriptRun& run) {
  TVariableManager& store = run.Store();
  store.Initialise("TARGETDIR", "", kPreInitializationContext);
  store.Initialise("STARTMENU", run.Script().title, kPreInitializationContext);
  // ALLUSERS mirrors whether the host reports administrator rights, written through BoolText.
  store.Initialise("ALLUSERS", BoolText(run.Host().IsAdministrator()), kPreInitializationContext);
}

void SetInitializationVariables(ScriptRun& run) {
  TVariableManager& store = run.Store();
  RunHost& host = run.Host();
  const RunEnvironment& env = run.Environment();
  const CompiledScript& script = run.Script();
  const auto set = [&](std::string_view name, std::string_view value) {
    store.Initialise(name, value, kInitializationContext);
  };
  // These two may have been restored from the setup cache by the bootstrap.
  const auto setUnlessPresent = [&](std::string_view name, std::string_view value) {
    // Skips a name already in the store, so a value restored before this runs is not replaced by
    // the default.
    if (!store.Exists(name)) set(name, value);
  };

  // Empty when the wrapper or group policy path has no separator, which is also how an empty path
  // reads.
  const std::string sfxPath(FolderOf(env.wrapperPath));
  const std::string gpoPath(FolderOf(env.groupPolicyPath));
  // SETUPPATH names another variable rather than a folder: GPOPATH wins when non-empty, then
  // SFXPATH, else EXEDIR; e.g. a wrapper at D:\pkg\setup.exe with no policy path gives $SFXPATH$.
  std::string_view setupPath = "$EXEDIR$";
  if (!gpoPath.empty()) {
    setupPath = "$GPOPATH$";
  } else if (!sfxPath.empty()) {
    setupPath = "$SFXPATH$";
  }

  set("ZEPH_TIMEOUT", "10");
  set("ZEPH_COMPRESS_INSTALLER_CACHE", "TRUE");
  set("ZEPH_DISABLE_ROLLBACK", "FALSE");
  set("ZEPH_DISABLE_VISTA_RESTART_MANAGER", "FALSE");
  set("CHARSET_OVERRIDE", "");
  setUnlessPresent("NATIVE_ENGINE", "FALSE");
  set("NATIVE_LOGGING", "");
  set("NATIVE_ROLLBACK", "TRUE");
  set("NATIVE_ERROR", "PROMPT");
  set("NATIVE_OVERWRITE", "PROMPT");
  set("NATIVE_OVERWRITE_OLDER", "FALSE");
  set("NATIVE_PROGRESS", "0");
  set("DELAYUNTIL_APPLYCHANGES", "FALSE");
  set("IISHOST", "localhost");
  setUnlessPresent("OVERRIDECACHE", "");
  set("ZEPHLOGO", "");
  set("SELECTED", "0");
  set("WINDOWHANDLE", "0");
  set("EXEFILE", env.launcherFile);
  set("EXEDIR", env.launcherFolder);
  set("PROGRESSTEXT", "");
  set("PROGRESSMODE", "");
  set("CUSTOM_TASKBAR_PROGRESS_ENABLED", "FALSE");
  set("CUSTOM_TASKBAR_PROGRESS_PERCENT", "0");
  set("CUSTOM_TASKBAR_PROGRESS_MAX", "100");
  set("ABORT", "FALSE");
  set("PROGRESS", "0");
  set("LASTERROR", "");
  set("LICENSE", "FALSE");
  set("USERNAME", host.RegisteredOwner());
  set("USERCOMPANY", host.RegisteredOrganization());
  set("COPYWEBLOCK", "");
  set("REBOOTCOMPUTER", "FALSE");
  set("RUNAPP", "TRUE");
  set("WIZARD", "NEXT");
  set("VERSION", script.version);
  // The run's identity and data folder, unless the bootstrap published them already (an instance
  // file or the setup cache may name another product): the native engine's log base and file
  // sources are found through them.
  setUnlessPresent("PRODUCTCODE", run.Identity().productCode);
  setUnlessPresent("REVISIONCODE", run.Identity().revisionCode);
  setUnlessPresent("DATADIR", env.dataFolder);
  set("SILENT", BoolText(env.silent));
  set("LOGGED", env.logFile);
  set("CMDLINE", env.commandTail);
  set("REBOOTNOW", "OK");
  set("SFXPATH", sfxPath);
  set("SFXFILE", FileNameOf(env.wrapperPath));
  set("GPOPATH", gpoPath);
  set("SETUPPATH", setupPath);
  set("COMPLETE", "TRUE");
  set("NEWLINE", "\r\n");
  set("MINIMUM", "FALSE");
  set("PERSONALIZED", "FALSE");
  set("MODIFY", "TRUE");
  set("GLASS", BoolText(host.GlassEnabled()));
  set("REPAIR", "FALSE");
  set("REMOVE", "FALSE");
  set("ROOTDIR", env.launcherFolder);
  set("TITLE", script.title);
  set("COMPANY", script.company);
  set("ADVERTISE", "FALSE");
  set("DATE", host.ShortDate());
  set("TIME", host.LongTime());
  set("TEMPDIR", env.tempFolder);
  set("ABORTONERROR", "TRUE");
  set("ABORTEDONERROR", "FALSE");
  set("SAVEDATA", "FALSE");
  set("SUPPORTDIR", env.supportFolder);
  set("MSIFILE", env.msiFile);
}

}  // namespace vantrel::script
