#pragma once
// Loading Windows' own libraries without the DLL search order. A setup usually starts from a
// downloads folder anyone can write to; a library looked up by bare name could come from there.

#include <windows.h>

#include <string>

#include "vantrel/platform/unique_resource.h"

namespace vantrel::platform {

// Restricts the default DLL search of this process to the system folder (and drops the current
// folder from it), so later loads by bare name, including those Windows makes on our behalf, cannot
// pick up a planted file. Call first thing in the entry point. Answers false when the system lacks
// SetDefaultDllDirectories (Windows 7 without its loader update); the current folder is dropped
// even then.
[[nodiscard]] bool RestrictDllSearchToSystemFolder() noexcept;

// The system folder (GetSystemDirectoryA) with a trailing backslash.
std::string SystemFolder();

// Loads fileName (for example "comctl32.dll") from the system folder by its full path; its own
// dependencies are looked up there too. Invalid on failure, with GetLastError set.
[[nodiscard]] UniqueModule LoadSystemLibrary(const std::string& fileName) noexcept;

// Typed GetProcAddress; nullptr when the export is missing.
template <typename Function>
Function GetProc(HMODULE module, const char* name) noexcept {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace vantrel::platform
