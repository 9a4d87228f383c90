/*
 * Runs the launcher from start to finish. It works out the paths, opens the log, creates a support
 * folder, shows the startup windows, reads the compiled script appended to the executable,
 * extracts the payload archive into the support folder and preloads every enabled dialog page. It
 * then hands the script to the engine. Each step writes an open and a close tag to the diagnostic
 * log. A failing step returns through StopEarly, leaving its close tag unwritten and the reason
 * indented below its open tag. After the run, the script is freed and the support folder deleted;
 * the way the run ended decides the exit code.
 */
#include "vantrel/launcher/setup_init.h"

#include <memory>
#include <optional>
#include <string_view>

#include "vantrel/launcher/appended_data.h"
#include "vantrel/launcher/command_line.h"
#include "vantrel/launcher/compatibility_hints.h"
#include "vantrel/launcher/language.h"
#include "vantrel/launcher/launcher_paths.h"
#include "vantrel/launcher/log_file.h"
#include "vantrel/launcher/message_table.h"
#include "vantrel/launcher/payload_archive.h"
#include "vantrel/launcher/setup_splash.h"
#include "vantrel/launcher/support_folder.h"
#include "vantrel/platform/file_io.h"
#include "vantrel/platform/folder_tree.h"
#include "vantrel/platform/private_folder.h"
#include "vantrel/script/diagnostic_log.h"

namespace vantrel::launcher {

namespace {

using script::LogLine;

// The launcher's lines of the diagnostic log, in the order they are written.
constexpr std::string_view kLogRun = "<Vantrel>";
constexpr std::string_view kLogSupportDir = "    <SupportDir>";
constexpr std::string_view kLogSupportDirEnd = "    </SupportDir>";
constexpr std::string_view kLogSetupSplash = "  <SetupSplash>";
constexpr std::string_view kLogStubSize = "    <StubSize>";
constexpr std::string_view kLogStubSizeEnd = "    </StubSize>";
constexpr std::string_view kLogStubData = "    <StubData>";
constexpr std::string_view kLogStubDataEnd = "    </StubData>";
constexpr std::string_view kLogGlobalLists = "    <GlobalLists>";
constexpr std::string_view kLogGlobalListsEnd = "    </GlobalLists>";
constexpr std::string_view kLogExtractArchive = "    <ExtractArchive>";
constexpr std::string_view kLogExtractArchiveEnd = "    </ExtractArchive>";
constexpr std::string_view kLogResourcePath = "    <ResourcePath>";
constexpr std::string_view kLogResourcePathEnd = "    </ResourcePath>";
constexpr std::string_view kLogDialogs = "    <Dialogs>";
constexpr std::string_view kLogDialogsEnd = "    </Dialogs>";
constexpr std::string_view kLogSetupSplashEnd = "  </SetupSplash>";
constexpr std::string_view kLogRunScript = "  <RunScript>";
constexpr std::string_view kLogRunScriptEnd = "  </RunScript>";
constexpr std::string_view kLogFree = "  <Free>";
constexpr std::string_view kLogFreeEnd = "  </Free>";
constexpr std::string_view kLogCachedSupportDir = "  <CachedSupportDir>";
constexpr std::string_view kLogCachedSupportDirEnd = "  </CachedSupportDir>";
constexpr std::string_view kLogMediaEjected = "  <RemovableMediaPrematureEject>";
constexpr std::string_view kLogMediaEjectedEnd = "  </RemovableMediaPrematureEject>";
constexpr std::string_view kLogRunEnd = "</Vantrel>";
// An early stop's reason, one level inside the open tag of its step.
constexpr std::string_view kLogReasonIndent = "      ";
constexpr std::string_view kWhatSupportFolder = "support folder";
constexpr std::string_view kWhatScriptPayload = "script payload";
constexpr std::string_view kWhatPayloadArchive = "payload archive";
constexpr std::string_view kWhatDialogDefinition = "dialog definition";

// Not a message-table text: a stub without a script is a build mistake, not a user's problem.
constexpr char kNoPayloadText[] = "For internal use only";
constexpr char kDisplayDialogCommand[] = "Display Dialog";

// GetTempPathA returns the length without the null, or the size it needs when the buffer is too
// small. A result above MAX_PATH means the path did not fit, so an empty string is returned, just
// as on failure.
std::string SystemTempFolder() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathA(MAX_PATH, buffer);
  return length > 0 && length <= MAX_PATH ? std::string(buffer, length) : std::string();
}

// GetModuleFileNameA returns the buffer size when it truncates, so the buffer doubles (260, 520,
// 1040, ...) until the length comes back smaller. A failure returns 0 and yields an empty path.
std::string ModulePath(HMODULE module) {
  std::string path(MAX_PATH, '\0');
  while (true) {
    const DWORD length = ::GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The launcher's early stops: why, in the log under the open tag of the step that stopped (the tag
// alone says only where); a message box in an interactive run (standard caption, error icon, owned
// by the initialisation window when there is one); then the exit code.
LauncherOutcome StopEarly(int exitCode, const std::string& text, std::string_view what, std::string_view reason,
                          const CommandLine& commandLine, HWND owner) {
  // For example, "      support folder: the system names no temporary folder".
  LogLine(std::string(kLogReasonIndent) + std::string(what) + ": " + std::string(reason));
  if (!commandLine.silent) {
    const std::string caption = Message(kMsgWizardCaption);
    ::MessageBoxA(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
  }
  return {exitCode, false};
}

// Copies launcher folder + base name + extension into the support folder when it exists; the copy
// replaces whatever is there and ends up with normal attributes. Failures are not the run's concern.
void CopyPackageFile(const LauncherPaths& paths, const std::string& supportFolder, const char* extension) {
  const std::string source = paths.launcherFolder + paths.baseName + extension;
  if (!platform::FileExists(source)) return;
  const std::string target = supportFolder + paths.baseName + extension;
  ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (::CopyFileA(source.c_str(), target.c_str(), FALSE)) ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

LauncherEnvironment CurrentProcessEnvironment(HINSTANCE instance) {
  LauncherEnvironment environment;
  environment.exePath = ModulePath(nullptr);
  environment.rawCommandLine = ::GetCommandLineA();
  environment.instance = instance;
  environment.logoResourceModule = instance;
  return environment;
}

LauncherOutcome RunLauncher(const LauncherEnvironment& environment, ScriptEngine& engine) {
  // The version is read once, only for the compatibility hints registered below.
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  ::GetVersionExA(&version);

  // A temp folder given in the environment takes precedence over the system's.
  const LauncherPaths paths = ComputeLauncherPaths(
      environment.exePath, environment.tempFolder.empty() ? SystemTempFolder() : environment.tempFolder);
  RegisterCompatibilityHints(version, paths.exePath, paths.exeFileName);
  try {
    if (!paths.tempFolder.empty()) platform::CreateFolderTree(paths.tempFolder);
  } catch (const std::exception&) {
    // Creating the support folder inside it fails next, and says so.
  }
  // Loaded before anything that can show or log a Message text, StopEarly included.
  LoadAppendedMessageTable(paths.ArchiveLibrary(), paths.tempFolder);

  const CommandLine commandLine = ParseCommandLine(environment.rawCommandLine);
  DiagnosticLog log;
  // Switched before the first LogLine, so the whole run goes to the file named on the command
  // line.
  if (!commandLine.logFile.empty()) log.SwitchTo(commandLine.logFile);

  LogLine(kLogRun);
  LogLine(kLogSupportDir);
  std::string supportFolder;
  try {
    // A missing temp folder leads to the same early stop as a failed folder creation.
    if (paths.tempFolder.empty()) throw std::runtime_error("the system names no temporary folder");
    supportFolder = CreateSupportFolder(paths.tempFolder, platform::IsProcessElevated());
  } catch (const std::exception& error) {
    // Without a folder to unpack into, the setup resources cannot be unpacked.
    return StopEarly(kExitArchiveFailure, Message(kMsgSetupResourceDecompressionFailure), kWhatSupportFolder,
                     error.what(), commandLine, nullptr);
  }
  LogLine(kLogSupportDirEnd);

  LogLine(kLogSetupSplash);
  std::unique_ptr<SetupSplash> windows;
  if (commandLine.ShowsStartupWindows()) {
    windows = SetupSplash::Show({environment.instance, environment.logoResourceModule, paths.SplashBitmap(),
                                 supportFolder + "vantrel.png"});
  }
  // Every later early stop owns its message box by this window; it is null when no startup windows
  // are shown.
  const HWND owner = windows ? windows->InitialisationWindow() : nullptr;

  LogLine(kLogStubSize);
  std::optional<AppendedData> payloadPlace;
  try {
    // Three outcomes all stop with kExitNoPayload: an exception, no result (the image end was not
    // found), and a result with nothing appended.
    payloadPlace = LocateAppendedData(paths.exePath);
  } catch (const std::exception& error) {
    return StopEarly(kExitNoPayload, kNoPayloadText, kWhatScriptPayload, error.what(), commandLine, owner);
  }
  if (!payloadPlace) {
    return StopEarly(kExitNoPayload, kNoPayloadText, kWhatScriptPayload,
                     "cannot find the end of the executable image in " + paths.exePath, commandLine, owner);
  }
  if (!payloadPlace->Present()) {
    return StopEarly(kExitNoPayload, kNoPayloadText, kWhatScriptPayload,
                     "nothing follows the executable image in " + paths.exePath, commandLine, owner);
  }
  LogLine(kLogStubSizeEnd);
  LogLine(kLogStubData);
  std::string payload;
  try {
    payload = ReadAppendedData(paths.exePath, *payloadPlace);
  } catch (const std::exception& error) {
    return StopEarly(kExitNoPayload, kNoPayloadText, kWhatScriptPayload, error.what(), commandLine, owner);
  }
  try {
    // The payload goes through a file named oru.tmp in the temp folder, and the returned string
    // replaces it.
    payload = platform::StageThroughFile(paths.tempFolder + "oru.tmp", payload);
  } catch (const std::exception& error) {
    // The temporary folder cannot take the script (full disk, a locked file).
    return StopEarly(kExitArchiveFailure, Message(kMsgSetupResourceDecompressionFailure), kWhatScriptPayload,
                     error.what(), commandLine, owner);
  }
  LogLine(kLogStubDataEnd);

  LogLine(kLogGlobalLists);
  auto script = std::make_unique<script::CompiledScript>(script::ReadCompiledScript(payload));
  // Only the compiled form is used from here on, so the raw payload's memory is released.
  payload = std::string();
  LogLine(kLogGlobalListsEnd);

  LogLine(kLogExtractArchive);
  // A missing archive gets its own exit code and message, apart from one that exists but fails to
  // extract.
  if (!platform::FileExists(paths.PayloadArchive())) {
    return StopEarly(kExitArchiveMissing, Message(kMsgSetupResourceNotFound), kWhatPayloadArchive,
                     paths.PayloadArchive() + " does not exist", commandLine, owner);
  }
  if (const ArchiveExtraction extraction = ExtractPayloadArchive(paths.PayloadArchive(), supportFolder);
      !extraction.ok) {
    return StopEarly(kExitArchiveFailure, Message(kMsgSetupResourceDecompressionFailure), kWhatPayloadArchive,
                     "cannot extract " + paths.PayloadArchive() + " into " + supportFolder + ": " +
                         ArchiveErrorText(extraction.errorCode) + ", archive error " +
                         std::to_string(extraction.errorCode),
                     commandLine, owner);
  }
  LogLine(kLogExtractArchiveEnd);
  // Extraction may have replaced vantrel.png in the support folder, which is the logo path, so the
  // logo is reread, but only if one is already shown.
  if (windows && windows->ShowsLogo()) windows->ReloadLogo();

  LogLine(kLogResourcePath);
  // For example, launcher folder + "setup" + ".msi" is copied into the support folder when it
  // exists.
  CopyPackageFile(paths, supportFolder, ".msi");
  CopyPackageFile(paths, supportFolder, ".msp");
  LogLine(kLogResourcePathEnd);

  ScriptRunInputs inputs;
  inputs.script = script.get();
  inputs.environment = MakeRunEnvironment(paths, supportFolder, commandLine);
  inputs.switchLog = [&log](std::string_view file) { log.SwitchTo(file); };

  LogLine(kLogDialogs);
  // One test both counts and preloads, so the bar's maximum equals the number of StepProgress
  // calls. With three enabled dialogs, the bar starts at 1 of 3.
  auto isDialog = [&](std::size_t i) {
    return script->CommandName(i) == kDisplayDialogCommand && !script->IsDisabled(i);
  };
  int dialogCount = 0;
  for (std::size_t i = 0; i < script->CommandCount(); ++i) dialogCount += isDialog(i) ? 1 : 0;
  if (windows) windows->SetProgress(dialogCount, 1);
  // The engine's dialogs must be initialised before any page is preloaded.
  engine.InitialiseDialogs(inputs);
  for (std::size_t i = 0; i < script->CommandCount(); ++i) {
    if (!isDialog(i)) continue;
    // Parameter 1 names the definition: for example, "Welcome" becomes support folder +
    // "Welcome.dfm".
    const std::string definition = supportFolder + script->Parameter(i, 1) + ".dfm";
    if (const std::optional<std::string> failure = engine.PreloadDialog(inputs, i, definition)) {
      // A definition the engine cannot read is a damaged payload: no page of it could be shown.
      return StopEarly(kExitArchiveFailure, Message(kMsgSetupResourceDecompressionFailure), kWhatDialogDefinition,
                       definition + ": " + *failure, commandLine, owner);
    }
    if (windows) windows->StepProgress();
  }
  LogLine(kLogDialogsEnd);
  // The startup windows are closed before the script runs, so its own pages take over the screen.
  if (windows) {
    windows->Close();
    windows.reset();
  }

  LogLine(kLogSetupSplashEnd);
  LogLine(kLogRunScript);
  const ScriptRunResult result = engine.RunScript(inputs);
  // A rejected run returns at once with its exit code and the ends-at-once flag set. It skips
  // AfterScript, the freeing, the support folder's deletion and the remaining log tags.
  if (result.end == script::RunEnd::kRejected) return {result.exitCode, true};
  // AfterScript is skipped when the removable media was ejected during the run.
  if (result.end != script::RunEnd::kMediaEjected) engine.AfterScript(inputs, result);
  LogLine(kLogRunScriptEnd);

  LogLine(kLogFree);
  // Cleared before the script is destroyed, so inputs never points at a freed script.
  inputs.script = nullptr;
  script.reset();
  LogLine(kLogFreeEnd);

  LogLine(kLogCachedSupportDir);
  // Deleted only if the folder still exists.
  if (platform::DirectoryExists(supportFolder)) DeleteSupportFolder(supportFolder);
  LogLine(kLogCachedSupportDirEnd);
  if (result.end == script::RunEnd::kMediaEjected) {
    LogLine(kLogMediaEjected);
    LogLine(kLogMediaEjectedEnd);
  }
  LogLine(kLogRunEnd);

  // A run that ended because another instance is running exits with 0; the second field comes from
  // the run's end.
  return {result.end == script::RunEnd::kAnotherInstance ? 0 : result.exitCode, script::EndsProcessAtOnce(result.end)};
}

}  // namespace vantrel::launcher
