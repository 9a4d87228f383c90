/*
 * Builds and owns the Windows side of the setup's dialogs: the dialog layer, a progress display,
 * the main window and the taskbar, wired together through callback fields of one environment and
 * several service structures. The constructor fills the environment, then creates the progress
 * display, then the main window. Only after that does it hand window handlers and a message filter
 * to the layer and host, because those callbacks dereference progress_ and mainWindow_. Services
 * and AddHooks give the script engine lambdas that capture this, so a RunDialogs must outlive
 * them; the destructor removes the host's message filter first.
 */
#include "vantrel/launcher/run_dialogs.h"

#include <windows.h>
#include <shlobj.h>

#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>

#include "vantrel/dialogs/win/owned_message_box.h"
#include "vantrel/dialogs/win/system_glass.h"
#include "vantrel/launcher/message_table.h"
#include "vantrel/platform/com_apartment.h"
#include "vantrel/platform/file_io.h"
#include "vantrel/platform/system_library.h"
#include "vantrel/script/window_title.h"

namespace vantrel::launcher {

namespace {

HWND WindowOf(dialogs::DialogForm& dialog) { return reinterpret_cast<HWND>(dialog.Form().NativeHandle()); }

std::string WithTrailingBackslash(std::string folder) {
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

// Asks for the free bytes available to the calling user, which can be less than the disk's total
// free space; nullopt when the path cannot be queried.
std::optional<std::int64_t> FreeBytesOf(const std::string& path) {
  ULARGE_INTEGER available{};
  if (!::GetDiskFreeSpaceExA(path.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return static_cast<std::int64_t>(available.QuadPart);
}

// The taskbar button shows paused while the user has a question to answer.
class TaskbarPaused {
 public:
  // Scoped state: the constructor turns the paused state on and the destructor turns it off, so
  // the button is restored when the question returns or throws.
  explicit TaskbarPaused(dialogs::ProgressDisplay& progress) : progress_(progress) {
    progress_.SetTaskbarAttention(true, false);
  }
  TaskbarPaused(const TaskbarPaused&) = delete;
  TaskbarPaused& operator=(const TaskbarPaused&) = delete;
  // An exception escaping a destructor during unwinding would call std::terminate, so anything
  // thrown here is swallowed.
  ~TaskbarPaused() {
    try {
      progress_.SetTaskbarAttention(false, false);
    } catch (...) {
      // The state shown on the taskbar button is not worth ending the run for.
    }
  }

 private:
  dialogs::ProgressDisplay& progress_;
};

// The cancel button's question, owned by the dialog so it stays in front of it; No is the default
// so that a stray Enter keeps the setup going.
bool ConfirmCancel(script::TVariableManager& store, dialogs::ProgressDisplay& progress, dialogs::DialogForm& dialog) {
  // The caption is built the same way as the script's window titles, from TITLE and ZEPHLOGO as
  // they read at the moment the button is pressed.
  const std::string caption = script::WindowTitle(store.Get("TITLE"), script::IsTrue(store.Get("ZEPHLOGO")));
  const std::string text = Message(kMsgConfirmCancel);
  // The paused state lasts exactly as long as the modal box and ends when the function returns.
  const TaskbarPaused paused(progress);
  return ::MessageBoxA(WindowOf(dialog), text.c_str(), caption.c_str(), MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) ==
         IDYES;
}

std::string BrowseForFolder(dialogs::ProgressDisplay& progress, dialogs::DialogForm& dialog) {
  const TaskbarPaused paused(progress);
  // The folder tree is a shell namespace view: it needs a single-threaded apartment on this thread.
  const platform::ComApartment apartment;
  // BIF_RETURNONLYFSDIRS keeps OK disabled on virtual folders without a file-system path. An empty
  // result still means the user cancelled or no path could be made.
  BROWSEINFOA info{};
  char name[MAX_PATH] = {};
  info.hwndOwner = WindowOf(dialog);
  info.pszDisplayName = name;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  std::string chosen;
  if (PIDLIST_ABSOLUTE list = ::SHBrowseForFolderA(&info)) {
    char path[MAX_PATH] = {};
    // The item list is freed whether or not a path came out of it, while the apartment declared
    // above is still open.
    if (::SHGetPathFromIDListA(list, path)) chosen = path;
    ::CoTaskMemFree(list);
  }
  return chosen;
}

// The libraries setup.exe delay-loads (launcher/CMakeLists.txt). Without them in the process the
// first call would look a library up by name, beside setup.exe first.
constexpr const char* kDelayLoadedLibraries[] = {"comctl32.dll", "msimg32.dll", "uxtheme.dll", "windowscodecs.dll"};

// Loads each library from the system folder and keeps the handles in the returned vector. If any
// one is missing, this throws and the RunDialogs constructor fails.
std::vector<platform::UniqueModule> LoadDelayLoadedLibraries() {
  std::vector<platform::UniqueModule> modules;
  for (const char* name : kDelayLoadedLibraries) {
    platform::UniqueModule module = platform::LoadSystemLibrary(name);
    if (!module) throw std::runtime_error(std::string("cannot load ") + name + " from the system folder");
    modules.push_back(std::move(module));
  }
  return modules;
}

// Windows 5.1 (XP) and later draw a marquee bar themselves. GetVersion answers at most 6.2 without
// a manifest naming later systems, which is enough to tell.
bool MarqueeStyleAvailable() {
  // GetVersion keeps the major version in the low byte of the low word and the minor version in
  // its high byte. For example, a low word of 0x0105 gives 5.1 and passes, while 0x0005 gives 5.0
  // and does not.
  const DWORD version = ::GetVersion();
  const unsigned major = LOBYTE(LOWORD(version));
  const unsigned minor = HIBYTE(LOWORD(version));
  return major > 5 || (major == 5 && minor >= 1);
}

}  // namespace

RunDialogs::RunDialogs(script::TVariableManager& store, script::win::WindowsRunHost& host,
                       const std::string& supportFolder, bool silent)
    : systemLibraries_(LoadDelayLoadedLibraries()),
      host_(host),
      layer_(dialogs::win::DialogLayer::Create(supportFolder)) {
  // The environment holds a pointer to store, so the variable manager must outlive this object.
  environment_.store = &store;
  environment_.templates = &templates_;
  // Normalised to end in a backslash so that file names can be appended directly.
  environment_.supportFolder = WithTrailingBackslash(supportFolder);
  environment_.silent = silent;
  environment_.directoryExists = [](const std::string& path) { return platform::DirectoryExists(path); };
  environment_.fileExists = [](const std::string& path) { return platform::FileExists(path); };
  environment_.readFile = platform::TryReadWholeFile;
  environment_.freeSpace = FreeBytesOf;
  environment_.message = [](std::size_t slot) { return Message(slot); };
  // These lambdas dereference progress_ only when called; progress_ is set further down, before
  // any dialog can run.
  environment_.confirmCancel = [this, &store](dialogs::DialogForm& dialog) {
    return ConfirmCancel(store, *progress_, dialog);
  };
  environment_.browseForFolder = [this](dialogs::DialogForm& dialog) { return BrowseForFolder(*progress_, dialog); };
  environment_.system = dialogs::win::ReadSystemGlassFacts();
  // Reads environment_.system at call time; it was filled on the line above.
  environment_.glassActive = [this](dialogs::DialogForm& dialog) {
    return dialogs::GlassActive(dialog, environment_.system);
  };

  dialogs::ProgressDisplayServices progress;
  progress.environment = &environment_;
  progress.taskbar = &taskbar_;
  // The progress display reaches back into the layer and the host only through these lambdas, each
  // capturing this.
  progress.currentDialog = [this] { return layer_->CurrentDialog(); };
  progress.taskbarWindow = [this] { return reinterpret_cast<std::intptr_t>(layer_->VisibleWindow()); };
  progress.handleOneMessage = [this] { host_.HandleOneMessage(std::chrono::milliseconds(0)); };
  progress.tickCount = [] { return static_cast<std::uint32_t>(::GetTickCount()); };
  // Without the Windows 7 taskbar interface the taskbar list object is absent.
  progress.taskbarSystem = taskbar_.Available();
  progress.marqueeStyle = MarqueeStyleAvailable();
  progress_ = std::make_unique<dialogs::ProgressDisplay>(std::move(progress));

  dialogs::win::MainWindowServices mainServices;
  mainServices.visibleWindow = [this] { return layer_->VisibleWindow(); };
  mainServices.taskbar = &taskbar_;
  mainServices.progress = progress_.get();
  // The main window receives a raw pointer to the progress display, so the display must outlive
  // the main window.
  mainWindow_ = dialogs::win::MainWindow::Create(std::move(mainServices));
  // The layer learns about the main window only once both exist; the destructor detaches it again
  // before freeing dialogs.
  layer_->SetMainWindow(mainWindow_.get());
  environment_.componentMenu = [this](dialogs::DialogForm&, dialogs::Component& tree) {
    return mainWindow_->ShowComponentMenu(tree, environment_.message);
  };

  dialogs::win::DialogLayer::WindowHandlers handlers;
  handlers.pollTimer = [this] { progress_->PollTick(); };
  handlers.taskbarAttention = [this](bool on) { progress_->SetTaskbarAttention(on, false); };
  layer_->SetWindowHandlers(std::move(handlers));
  // Each message the host dispatches goes through the layer's PreTranslate first. The filter
  // captures this, which is why the destructor clears it before anything else.
  host_.SetMessageFilter([this](MSG& message) { return layer_->PreTranslate(message); });
}

RunDialogs::~RunDialogs() {
  host_.SetMessageFilter(nullptr);
  if (!layer_) return;
  layer_->SetMainWindow(nullptr);
  layer_->FreeDialogs();
}

// Loads one definition keyed by its command index ahead of the run, so an unreadable file shows up
// at start-up. The error comes back as text rather than as an exception.
std::optional<std::string> RunDialogs::Preload(std::size_t commandIndex, const std::string& definitionPath) noexcept {
  try {
    (void)layer_->LoadDialog(std::to_string(commandIndex), definitionPath);
    return std::nullopt;
  } catch (const std::exception& error) {
    return std::string(error.what());
  } catch (...) {
    return std::string("the definition could not be read");
  }
}

dialogs::DialogServices RunDialogs::Services() {
  dialogs::DialogServices services;
  services.dialogs = [this]() -> dialogs::DialogUi* { return layer_.get(); };
  services.environment = [this] { return &environment_; };
  // The target folder the browse buttons build on is taken as the page is shown, which follows
  // binding at once.
  services.bind = [](dialogs::DialogForm& dialog, dialogs::DialogEnvironment& environment) {
    dialogs::BindDialog(dialog, environment);
    dialogs::RememberTargetFolder(dialog, environment);
  };
  services.unbind = dialogs::UnbindDialog;
  services.progress = [this] { return progress_.get(); };
  services.messageBox = dialogs::win::ShowOwnedMessageBox;
  services.mainWindow = [this]() -> dialogs::MainWindowUi* { return mainWindow_.get(); };
  return services;
}

void RunDialogs::AddHooks(script::RunHooks& hooks) {
  hooks.currentDialogWindow = [this] { return reinterpret_cast<std::intptr_t>(layer_->VisibleWindow()); };
  // Frees the loaded dialogs and clears templates_ together, so the two caches never disagree.
  hooks.freeDialogs = [this](script::ScriptRun&) {
    layer_->FreeDialogs();
    templates_.Clear();
  };
  hooks.refreshProgress = [this](script::ScriptRun&) { progress_->ScriptProgressChanged(); };
  // Each script command starts by telling the display whether a modeless page is showing at that
  // moment.
  hooks.beforeCommand = [this](script::ScriptRun&) { progress_->BeforeCommand(layer_->ModelessShowing()); };
  hooks.setTaskbarAttention = [this](bool on, bool error) { progress_->SetTaskbarAttention(on, error); };
  hooks.workerRunning = [this](script::ScriptRun&, bool running) { progress_->SetWorkerRunning(running); };
  hooks.hideTrayIcon = [this] { mainWindow_->HideTrayIcon(); };
}

void RunDialogs::UseTranslations(const TranslationLists& lists) {
  // Hands the three translation lists to the templates as one set.
  templates_.SetTranslations({lists.map, lists.keys, lists.texts}, true);
}

}  // namespace vantrel::launcher
