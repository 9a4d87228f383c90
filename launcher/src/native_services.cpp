#include "vantrel/launcher/native_services.h"

#include <memory>
#include <string>

#include "vantrel/native/journal.h"
#include "vantrel/native/win/five_button_box.h"
#include "vantrel/native/win/windows_machine.h"
#include "vantrel/script/diagnostic_log.h"
#include "vantrel/script/variable_manager.h"

// Last: the A/W macros of <windows.h> (CopyFile, DeleteFile, ...) would rename the Machine members
// of the headers above.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

namespace vantrel::launcher {

namespace {

// A special folder with a trailing backslash; empty when the system has none.
std::string SpecialFolder(int csidl) {
  char path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  std::string folder = path;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

// OVERRIDECACHE, else the common application data folder for a per-machine installation and the
// local one for a per-user installation. The registered cache of an installed product comes with
// the setup cache.
std::string CacheRoot(script::ScriptRun& run) {
  const std::string override = run.Store().Get("OVERRIDECACHE");
  if (!override.empty()) return override;
  const bool perMachine = script::IsTrue(run.Store().Get("ALLUSERS"));
  std::string root = SpecialFolder(perMachine ? CSIDL_COMMON_APPDATA : CSIDL_LOCAL_APPDATA);
  if (root.empty()) root = SpecialFolder(CSIDL_APPDATA);
  return root;
}

}  // namespace

native::NativeServices WindowsNativeServices() {
  native::NativeServices services;
  services.makeMachine = [] { return native::win::MakeWindowsMachine(); };
  services.makeJournal = [](std::shared_ptr<native::Machine> machine, script::ScriptRun& run) {
    const std::string commonAppData = SpecialFolder(CSIDL_COMMON_APPDATA);
    if (commonAppData.empty()) return native::JournaledMachine{std::move(machine), nullptr};
    auto journaled =
        native::MakeRunJournal(machine, native::JournalFolderFor(native::ProductCode(run), commonAppData));
    return native::JournaledMachine{journaled, journaled};
  };
  services.showBox = [](std::intptr_t owner, native::BoxKind kind, std::string_view text, std::string_view caption) {
    return native::win::ShowFiveButtonBox(owner, kind, text, caption);
  };
  services.cacheRoot = CacheRoot;
  return services;
}

void RecoverInterruptedInstallations(std::string_view productCode) {
  try {
    const std::string commonAppData = SpecialFolder(CSIDL_COMMON_APPDATA);
    if (productCode.empty() || commonAppData.empty()) return;
    const std::shared_ptr<native::Machine> machine = native::win::MakeWindowsMachine();
    const std::string folder = native::JournalFolderFor(productCode, commonAppData);
    if (!machine->GetFileInfo(folder)) return;
    script::LogLine("    <RECOVERY " + folder + ">");
    const native::RecoveryReport report = native::RecoverInterruptedRuns(
        *machine, folder, [](std::string_view line) { script::LogLine("      " + std::string(line)); });
    script::LogLine("      runs restored: " + std::to_string(report.runsRolledBack) +
                    ", commits finished: " + std::to_string(report.runsCommitted) +
                    ", live runs left alone: " + std::to_string(report.liveRunsSkipped) +
                    ", steps restored: " + std::to_string(report.stepsRestored) +
                    ", steps failed: " + std::to_string(report.stepsFailed));
    script::LogLine("    </RECOVERY>");
  } catch (const std::exception& error) {
    // The journal stays where it is; the next start tries again.
    script::LogLine(std::string("    recovery failed: ") + error.what());
  }
}

}  // namespace vantrel::launcher
