#pragma once
// The wizard dialogs of one run on Windows: the dialog layer with its windows, the template store,
// the environment binding works with (the variable store, the file system, the cancel question
// and the folder browser, each owned by the dialog that asks), the taskbar button and the progress
// display that the dialogs' poll timers and the workers' waits drive. Made when the launcher
// initialises the dialogs, before the definitions are preloaded; the interpreter frees the windows
// when the script ends.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vantrel/dialogs/binding.h"
#include "vantrel/dialogs/dialog_commands.h"
#include "vantrel/dialogs/progress_display.h"
#include "vantrel/dialogs/template_store.h"
#include "vantrel/dialogs/win/dialog_layer.h"
#include "vantrel/dialogs/win/main_window.h"
#include "vantrel/dialogs/win/taskbar_list.h"
#include "vantrel/launcher/translations.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/script/run_environment.h"
#include "vantrel/script/variable_manager.h"
#include "vantrel/script/win/windows_run_host.h"

namespace vantrel::launcher {

class RunDialogs {
 public:
  // Throws when the layer cannot start (no window class, no hidden main window). The host's waits
  // give the dialog on screen its keyboard navigation while this lives; the host must outlive it.
  RunDialogs(script::TVariableManager& store, script::win::WindowsRunHost& host, const std::string& supportFolder,
             bool silent);
  RunDialogs(const RunDialogs&) = delete;
  RunDialogs& operator=(const RunDialogs&) = delete;
  ~RunDialogs();

  // Loads the definition as the dialog of that command (named by its index in decimal); the
  // reason when the definition cannot be read, nullopt when loaded.
  std::optional<std::string> Preload(std::size_t commandIndex, const std::string& definitionPath) noexcept;

  // What the dialog commands reach the layer and the environment through. Valid while this lives.
  dialogs::DialogServices Services();
  // currentDialogWindow, freeDialogs and hideTrayIcon; the progress display's refreshProgress,
  // beforeCommand, setTaskbarAttention and workerRunning.
  void AddHooks(script::RunHooks& hooks);
  // A newly loaded language: the pages' texts come from its lists from the next binding on.
  void UseTranslations(const TranslationLists& lists);

 private:
  // The toolkit's calls into comctl32 and its kin are bound on first use by name (see
  // launcher/CMakeLists.txt): these are the copies from the system folder they find, held for as
  // long as any dialog lives.
  std::vector<platform::UniqueModule> systemLibraries_;
  script::win::WindowsRunHost& host_;
  std::unique_ptr<dialogs::win::DialogLayer> layer_;
  dialogs::TemplateStore templates_;
  dialogs::DialogEnvironment environment_;
  dialogs::win::TaskbarList taskbar_;
  std::unique_ptr<dialogs::ProgressDisplay> progress_;
  // Made after the layer, the taskbar and the progress display, which it uses; gone before them.
  std::unique_ptr<dialogs::win::MainWindow> mainWindow_;
};

}  // namespace vantrel::launcher
