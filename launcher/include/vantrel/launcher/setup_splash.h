#pragma once
// The splash window (the setup's own "setup.bmp") and the initialisation window (logo, the
// "preparing" text and a progress bar over the dialogs being loaded) that the launcher shows
// while it unpacks the setup. Plain Win32 windows on the main thread; the launcher pumps their
// messages between its steps.

#include <windows.h>

#include <memory>
#include <string>

namespace vantrel::launcher {

// Window classes, so that tests and drivers can find the windows.
inline constexpr char kSplashWindowClass[] = "VantrelSetupSplash";
inline constexpr char kInitialisationWindowClass[] = "VantrelSetupInit";

struct SplashOptions {
  HINSTANCE instance = nullptr;       // registers the window classes
  HMODULE logoResourceModule = nullptr;  // holds the built-in logo; none: no built-in logo
  std::string splashBitmapPath;       // launcher folder + "setup.bmp"; missing: no splash
  std::string logoPath;               // support folder + "vantrel.png", written from the built-in logo
};

class SetupSplash {
 public:
  // Creates and shows the windows: the splash centred when its picture exists, the initialisation
  // window placed by PlaceStartupWindows. nullptr when no window can be created (no desktop); the
  // run then goes on without them.
  static std::unique_ptr<SetupSplash> Show(const SplashOptions& options);
  ~SetupSplash();
  SetupSplash(const SetupSplash&) = delete;
  SetupSplash& operator=(const SetupSplash&) = delete;

  // Owner of the launcher's message boxes.
  HWND InitialisationWindow() const noexcept;
  HWND SplashWindow() const noexcept;  // nullptr without a splash
  bool ShowsLogo() const noexcept;

  // Reads the logo again from the logo path (the payload archive may have replaced it).
  void ReloadLogo() noexcept;

  void SetProgress(int maximum, int position) noexcept;
  // Advances the progress bar by one and repaints both windows.
  void StepProgress() noexcept;

  // Hides and frees both windows.
  void Close() noexcept;

  struct State;  // the windows' shared state, reached from their window procedure

 private:
  explicit SetupSplash(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Handles every pending window message of this thread without waiting.
void PumpPendingMessages() noexcept;

}  // namespace vantrel::launcher
