/*
 * Implements the RunHost through which the script engine reaches Windows: message pumping with an
 * optional filter, a wake event that ends a message wait early, message and folder dialogs, cached
 * date and time texts, registered user values, elevation and theme queries, file tests, and
 * loading plugin libraries by full path. ProcessMessages and HandleOneMessage both hand each
 * message to Dispatch, where filter_ can keep it. ShortDate and LongTime share RefreshClock, which
 * formats the texts again only when the second changes. Library wraps a loaded module and looks up
 * its exported entry point; Redirection holds a file system redirection scope while it lives.
 */
#include "vantrel/script/win/windows_run_host.h"

#include <shlobj.h>

#include "vantrel/platform/bitness.h"
#include "vantrel/platform/com_apartment.h"
#include "vantrel/platform/registry_value.h"
#include "vantrel/platform/system_library.h"
#include "vantrel/script/diagnostic_log.h"

namespace vantrel::script::win {

namespace {

// The entry point from RunTimeExecute is looked up on each call and stays usable only while this
// object holds the module.
class Library final : public PluginLibrary {
 public:
  explicit Library(platform::UniqueModule module) : module_(std::move(module)) {}
  VantrelRunTimeExecute RunTimeExecute() const noexcept override {
    return platform::GetProc<VantrelRunTimeExecute>(module_.get(), VANTREL_PLUGIN_EXPORT_NAME);
  }

 private:
  platform::UniqueModule module_;
};

class Redirection final : public RedirectionScope {
 public:
  // File system redirection stays suspended for as long as this object lives.
  Redirection() : scope_(platform::Bitness::X64) {}

 private:
  platform::FileSystemRedirectionScope scope_;
};

// The registered user fills defaults only: a value that cannot be read leaves them empty, with the
// reason in the log.
std::string RegisteredUser(platform::RegisteredUserField field) {
  // Any exception is logged and becomes an empty value.
  try {
    return platform::ReadRegisteredUser(field);
  } catch (const std::exception& error) {
    LogLine(std::string("      registered user: ") + error.what());
    return {};
  }
}

DWORD Attributes(const std::string& path) { return ::GetFileAttributesA(path.c_str()); }

}  // namespace

bool IsFullPath(std::string_view path) noexcept {
  // "C:\x" and "c:/x" count as full; "C:x" is relative to the drive's current folder and does not.
  const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  // "\\srv\x" counts; "\\\x" does not, and neither does a single leading backslash.
  const bool unc = path.size() >= 3 && path[0] == '\\' && path[1] == '\\' && path[2] != '\\';
  return drive || unc;
}

// Auto-reset and unsignalled. If creation fails, wake_ is empty: waits then watch messages only
// and WakeMainThread does nothing.
WindowsRunHost::WindowsRunHost() : wake_(::CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

WindowsRunHost::~WindowsRunHost() = default;

std::uint32_t WindowsRunHost::TickCount() const noexcept { return ::GetTickCount(); }

void WindowsRunHost::ProcessMessages() {
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) Dispatch(message);
}

void WindowsRunHost::HandleOneMessage(std::chrono::milliseconds maxWait) {
  MSG message;
  if (!::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    const HANDLE handles[] = {wake_.get()};
    // With no event, the empty handle is left out of the wait.
    const DWORD count = wake_ ? 1 : 0;
    const DWORD result = ::MsgWaitForMultipleObjectsEx(count, handles, static_cast<DWORD>(maxWait.count()), QS_ALLINPUT,
                                                       MWMO_INPUTAVAILABLE);
    // The wait returns WAIT_OBJECT_0 + count when input arrives (WAIT_OBJECT_0 + 1 with the
    // event), WAIT_OBJECT_0 for a wake and WAIT_TIMEOUT when maxWait runs out; only input goes on
    // to the peek, which can still find nothing.
    if (result != WAIT_OBJECT_0 + count || !::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return;
  }
  Dispatch(message);
}

void WindowsRunHost::Dispatch(MSG& message) {
  // A message the filter answers true for is neither translated nor dispatched.
  if (filter_ && filter_(message)) return;
  ::TranslateMessage(&message);
  ::DispatchMessageA(&message);
}

void WindowsRunHost::WakeMainThread() noexcept {
  if (wake_) ::SetEvent(wake_.get());
}

int WindowsRunHost::ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) {
  // No owner window; MB_SETFOREGROUND is added to every style.
  return ::MessageBoxA(nullptr, std::string(text).c_str(), std::string(caption).c_str(), style | MB_SETFOREGROUND);
}

std::optional<std::string> WindowsRunHost::BrowseForFolder(std::string_view prompt) {
  // The folder tree is a shell namespace view: it needs a single-threaded apartment on this thread.
  const platform::ComApartment apartment;
  const std::string title(prompt);
  BROWSEINFOA info{};
  char name[MAX_PATH] = {};
  info.pszDisplayName = name;
  info.lpszTitle = title.c_str();
  // Only file system folders can be chosen.
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  std::optional<std::string> chosen;
  // A cancelled dialog returns null and the result stays empty.
  if (PIDLIST_ABSOLUTE list = ::SHBrowseForFolderA(&info)) {
    char path[MAX_PATH] = {};
    if (::SHGetPathFromIDListA(list, path)) {
      chosen = path;
      while (!chosen->empty() && chosen->back() == '\\') chosen->pop_back();
    }
    ::CoTaskMemFree(list);
  }
  return chosen;
}

void WindowsRunHost::RefreshClock() {
  // The scripts ask before every command; reading the local time (time zone conversion) and
  // formatting it cost more than the command itself, and the texts change once a second. The
  // tick count is cheap and moves at least every few milliseconds.
  const DWORD tick = ::GetTickCount();
  // An empty date_ forces the first reading; within one tick the cached texts are returned without
  // reading the clock.
  if (!date_.empty() && tick == clockTick_) return;
  clockTick_ = tick;
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // The same second as the texts already made needs no new formatting.
  if (!date_.empty() && now.wSecond == shown_.wSecond && now.wMinute == shown_.wMinute && now.wHour == shown_.wHour &&
      now.wDay == shown_.wDay && now.wMonth == shown_.wMonth && now.wYear == shown_.wYear) {
    return;
  }
  shown_ = now;
  char buffer[128] = {};
  // A format that fails leaves that text empty.
  date_ = ::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, buffer, sizeof buffer) > 0 ? buffer : "";
  time_ = ::GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &now, nullptr, buffer, sizeof buffer) > 0 ? buffer : "";
}

std::string WindowsRunHost::ShortDate() {
  RefreshClock();
  return date_;
}

std::string WindowsRunHost::LongTime() {
  RefreshClock();
  return time_;
}

std::string WindowsRunHost::RegisteredOwner() { return RegisteredUser(platform::RegisteredUserField::kOwner); }

std::string WindowsRunHost::RegisteredOrganization() {
  return RegisteredUser(platform::RegisteredUserField::kOrganization);
}

bool WindowsRunHost::IsAdministrator() {
  HANDLE token = nullptr;
  // A token that cannot be opened counts as not elevated.
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  const platform::UniqueHandle owner(token);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  // TokenElevation reports true only for an elevated token, so a member of Administrators running
  // unelevated gets false.
  return ::GetTokenInformation(owner.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated != 0;
}

bool WindowsRunHost::GlassEnabled() {
  using IsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
  using IsThemeActive = BOOL(WINAPI*)();
  // Loaded at run time, so a system without dwmapi.dll goes straight to the theme check.
  const platform::UniqueModule dwm = platform::LoadSystemLibrary("dwmapi.dll");
  if (dwm) {
    if (const auto enabled = platform::GetProc<IsCompositionEnabled>(dwm.get(), "DwmIsCompositionEnabled")) {
      BOOL on = FALSE;
      if (SUCCEEDED(enabled(&on)) && on) return true;
    }
  }
  // Composition off on Vista or later: themed windows still count as glass.
  const platform::UniqueModule theme = platform::LoadSystemLibrary("uxtheme.dll");
  if (!theme) return false;
  const auto active = platform::GetProc<IsThemeActive>(theme.get(), "IsThemeActive");
  // A missing library or export counts as no glass.
  return active != nullptr && active() != FALSE;
}

bool WindowsRunHost::FileExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool WindowsRunHost::FolderExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool WindowsRunHost::CreateEmptyFile(const std::string& path) {
  // CREATE_ALWAYS empties an existing file; no sharing is allowed while the handle is open, and it
  // closes at the end of the scope.
  const platform::UniqueFile file(
      ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.valid();
}

bool WindowsRunHost::RemoveFile(const std::string& path) { return ::DeleteFileA(path.c_str()) != FALSE; }

bool WindowsRunHost::IsOnFixedDrive(const std::string& path) {
  // Only drive-letter paths are checked, so UNC paths give false; "C:\x" asks about "C:\".
  if (path.size() < 2 || path[1] != ':') return false;
  const std::string root = path.substr(0, 2) + "\\";
  return ::GetDriveTypeA(root.c_str()) == DRIVE_FIXED;
}

std::unique_ptr<PluginLibrary> WindowsRunHost::LoadPluginLibrary(const std::string& path) {
  // Only ever by full path: a bare name would go through the search order, and a setup usually
  // starts from a folder anyone can write to. The library's own dependencies are looked up beside
  // it first.
  if (!IsFullPath(path)) {
    ::SetLastError(ERROR_BAD_PATHNAME);
    return nullptr;
  }
  // On failure LoadLibraryExA leaves its own reason as the thread's last error, the same place the
  // full-path check above reports to.
  platform::UniqueModule module(::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!module) return nullptr;
  return std::make_unique<Library>(std::move(module));
}

std::unique_ptr<RedirectionScope> WindowsRunHost::SuspendFileSystemRedirection() {
  // The suspension ends when the caller destroys the returned object.
  return std::make_unique<Redirection>();
}

}  // namespace vantrel::script::win
