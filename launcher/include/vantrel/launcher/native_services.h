#pragma once
// What the native engine's commands use on Windows: the Windows machine under the run's journal,
// the five-button box, and the cache root.

#include "vantrel/native/native_commands.h"

namespace vantrel::launcher {

native::NativeServices WindowsNativeServices();

}  // namespace vantrel::launcher
