#pragma once
// Hints that tell Windows how to treat the launcher: on Windows 7 and later it is marked as a host
// application (so the taskbar does not pin the temporary setup as the product), on Vista the
// program compatibility assistant is told not to interfere. Failures are ignored.

#include <windows.h>

#include <string>

namespace vantrel::launcher {

void RegisterCompatibilityHints(const OSVERSIONINFOA& version, const std::string& exePath,
                                const std::string& exeFileName) noexcept;

}  // namespace vantrel::launcher
