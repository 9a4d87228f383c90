#pragma once
// What the native engine's commands use on Windows: the Windows machine under the run's journal,
// the five-button box, and the cache root.

#include <string_view>

#include "vantrel/native/native_commands.h"

namespace vantrel::launcher {

native::NativeServices WindowsNativeServices();

// Puts the machine back as it was before any earlier run of this product that was killed while it
// changed the machine (its journal is found from the product code alone). Runs before the script
// and its single-instance check; runs that are still alive are left alone. Never throws.
void RecoverInterruptedInstallations(std::string_view productCode);

}  // namespace vantrel::launcher
