#pragma once
// The file system of the component state-file commands on Windows.

#include "vantrel/msi/component_commands.h"

namespace vantrel::launcher {

msi::ComponentFiles WindowsComponentFiles();

}  // namespace vantrel::launcher
