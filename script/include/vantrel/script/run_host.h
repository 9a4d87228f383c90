#pragma once
// The operating-system services a script run needs, behind one interface so that the interpreter
// and the command families stay portable. The Windows implementation lives in the script engine's
// Windows library (vantrel/script/win/windows_run_host.h); host tests use FakeRunHost
// (vantrel/script/testing/fake_run_host.h).
//
// Everything here is called on the main thread, except where a member says otherwise.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vantrel/script/plugin_abi.h"

namespace vantrel::script {

// Message box styles: the values of the Windows MB_ flags, so that the Windows host passes them
// through unchanged.
namespace box {
inline constexpr unsigned kOk = 0x0;
inline constexpr unsigned kOkCancel = 0x1;
inline constexpr unsigned kYesNo = 0x4;
inline constexpr unsigned kIconError = 0x10;
inline constexpr unsigned kIconQuestion = 0x20;
inline constexpr unsigned kIconWarning = 0x30;
inline constexpr unsigned kIconInformation = 0x40;
inline constexpr unsigned kDefaultButton2 = 0x100;
}  // namespace box
// Button results (IDOK and friends).
namespace button {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
}  // namespace button

// A loaded plug-in library; the destructor frees it. Used on the plug-in call's worker thread.
class PluginLibrary {
 public:
  virtual ~PluginLibrary() = default;
  // The "RunTimeExecute" export, or nullptr when the library lacks it.
  virtual VantrelRunTimeExecute RunTimeExecute() const noexcept = 0;
};

// Undoes a suspension of 64-bit file-system redirection when it ends.
class RedirectionScope {
 public:
  virtual ~RedirectionScope() = default;
};

class RunHost {
 public:
  virtual ~RunHost() = default;

  // Milliseconds since boot, wrapping at 32 bits (GetTickCount). Any thread.
  virtual std::uint32_t TickCount() const noexcept = 0;

  // Handles every pending window message of the main thread.
  virtual void ProcessMessages() = 0;
  // Handles one window message, sleeping until one arrives, WakeMainThread is called, or maxWait
  // has passed.
  virtual void HandleOneMessage(std::chrono::milliseconds maxWait) = 0;
  // Makes a sleeping HandleOneMessage return. Any thread.
  virtual void WakeMainThread() noexcept = 0;

  // An unowned message box (no owner window, shown on top); returns the button pressed.
  virtual int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) = 0;
  // Lets the user pick a folder; nullopt when cancelled. The result has no trailing backslash.
  virtual std::optional<std::string> BrowseForFolder(std::string_view prompt) = 0;

  // Now, in the system's short date format and long time format.
  virtual std::string ShortDate() = 0;
  virtual std::string LongTime() = 0;

  // Registered owner and organisation of the Windows installation; empty when unknown.
  virtual std::string RegisteredOwner() = 0;
  virtual std::string RegisteredOrganization() = 0;
  // Administrator rights (on Windows Vista and later: an elevated token).
  virtual bool IsAdministrator() = 0;
  // Desktop composition enabled, or disabled on Vista or later while visual themes are active.
  virtual bool GlassEnabled() = 0;

  // Files and folders, by 8-bit path. Failures answer false.
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool FolderExists(const std::string& path) = 0;
  [[nodiscard]] virtual bool CreateEmptyFile(const std::string& path) = 0;
  [[nodiscard]] virtual bool RemoveFile(const std::string& path) = 0;
  // True when the path's drive is a fixed disk (not removable media, network or optical).
  virtual bool IsOnFixedDrive(const std::string& path) = 0;

  // Loads a plug-in library by its full path (never through the search order); nullptr on
  // failure. Called on the plug-in worker thread.
  virtual std::unique_ptr<PluginLibrary> LoadPluginLibrary(const std::string& path) = 0;

  // Switches the 64-bit file-system redirection of the calling thread off until the scope ends.
  // Where there is none to switch (a 64-bit process, a 32-bit system) the scope does nothing.
  virtual std::unique_ptr<RedirectionScope> SuspendFileSystemRedirection() = 0;
};

}  // namespace vantrel::script
