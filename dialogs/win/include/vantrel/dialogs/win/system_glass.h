#pragma once
// What this system can draw of glass and glows, for DialogEnvironment::system.

#include "vantrel/dialogs/binding.h"

namespace vantrel::dialogs::win {

// The Windows version (as the system reports it, not as a manifest shapes it), whether visual
// styles are active, whether desktop composition is on, and the screen's pixels per inch. A
// library that is missing counts as the feature being off.
SystemGlassFacts ReadSystemGlassFacts();

}  // namespace vantrel::dialogs::win
