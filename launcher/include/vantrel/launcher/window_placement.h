#pragma once
// Where the splash and the initialisation window go on the screen. Pure arithmetic, so the rules
// can be checked without a display.

#include <optional>

namespace vantrel::launcher {

struct WindowSize {
  int width = 0;
  int height = 0;
};

struct WindowRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowRect&) const = default;
};

struct StartupWindowPlacement {
  std::optional<WindowRect> splash;  // only when there is a splash picture
  WindowRect initialisation;
};

// The splash is centred on the screen. The initialisation window sits below and to the right of its
// centre (left = splash left + splash width / 2 + 50, top = splash top + splash height + 25), pulled
// back to stay 45 pixels above the bottom and 25 pixels inside the right edge. Without a splash
// the initialisation window is centred.
StartupWindowPlacement PlaceStartupWindows(WindowSize screen, std::optional<WindowSize> splash,
                                           WindowSize initialisation);

}  // namespace vantrel::launcher
