/*
 * Positions the startup windows. Without a splash, the initialisation window is centred; with a
 * splash, the splash is centred and the initialisation window goes right of the splash's centre
 * and below it, pulled back to stay inside the screen.
 */
#include "vantrel/launcher/window_placement.h"

#include <algorithm>

namespace vantrel::launcher {

namespace {
WindowRect Centred(WindowSize screen, WindowSize window) {
  return {(screen.width - window.width) / 2, (screen.height - window.height) / 2, window.width, window.height};
}
}  // namespace

StartupWindowPlacement PlaceStartupWindows(WindowSize screen, std::optional<WindowSize> splash,
                                           WindowSize initialisation) {
  StartupWindowPlacement placement;
  if (!splash) {
    placement.initialisation = Centred(screen, initialisation);
    return placement;
  }
  const WindowRect s = Centred(screen, *splash);
  placement.splash = s;
  WindowRect& w = placement.initialisation;
  w.width = initialisation.width;
  w.height = initialisation.height;
  // Example: on a screen 1000 wide, a splash 400 wide has left 300, which gives 550; a window 500
  // wide is capped at 1000-500-25 = 475.
  w.left = std::min(s.left + s.width / 2 + 50, screen.width - w.width - 25);
  w.top = std::min(s.top + s.height + 25, screen.height - w.height - 45);
  return placement;
}

}  // namespace vantrel::launcher
