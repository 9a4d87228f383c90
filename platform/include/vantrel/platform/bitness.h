#pragma once
// The one place that maps a script's bitness mode onto what Windows offers. Scripts choose "Win32"
// (the initial mode) or "x64" with "Set 64 Bit Mode"; every command that touches the registry, the
// system's own folders or the environment variables that name them asks here instead of testing
// the process or the mode itself.
//
// The engine ships as a 64-bit program, so there is no file-system redirection to switch off for
// "x64": it already sees the native folders and the 64-bit registry. A script in "Win32" mode must
// see what a 32-bit program would see: the 32-bit registry view and the 32-bit system and program
// files folders. A 32-bit build of the engine on 64-bit Windows is the reverse case: "x64" opens
// the 64-bit view and switches redirection off; "Win32" is its native view. On 32-bit Windows both
// modes see the one and only view.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::platform {

enum class Bitness { Win32, X64 };

// "Win32" (exact) is the 32-bit mode; any other text is the 64-bit mode.
Bitness ParseBitness(std::string_view mode) noexcept;

// True when the running Windows is 64-bit (whatever this process is).
bool IsWindows64Bit() noexcept;

// KEY_WOW64_32KEY, KEY_WOW64_64KEY or 0, to be or-ed into a registry access mask.
REGSAM RegistryView(Bitness bitness) noexcept;

// The system folder ("...\system32\" or the 32-bit "...\syswow64\") with a trailing backslash.
std::string SystemFolder(Bitness bitness);
// "Program Files" or "Program Files (x86)", and their "Common Files", with a trailing backslash.
std::string ProgramFilesFolder(Bitness bitness);
std::string CommonProgramFilesFolder(Bitness bitness);

// An environment variable as a program of another bitness sees it.
struct EnvironmentOverride {
  std::string name;
  std::optional<std::string> value;  // nullopt: that program has no such variable
};

// The variables that a program of the given bitness sees differently from this process, with the
// values it sees. On 64-bit Windows a 32-bit program finds "ProgramFiles" and "CommonProgramFiles"
// naming the (x86) folders, "PROCESSOR_ARCHITECTURE" = "x86" and "PROCESSOR_ARCHITEW6432" = the
// native architecture (scripts test it to detect 64-bit Windows); a 64-bit program finds the
// native folders and architecture and no "PROCESSOR_ARCHITEW6432". Empty where this process
// already sees what such a program sees, and on 32-bit Windows.
std::vector<EnvironmentOverride> BitnessEnvironment(Bitness bitness);

// The same rule for a process of the given kind whose own environment reads through lookup: the
// 32-bit engine's case cannot run where the tests run.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
std::vector<EnvironmentOverride> BitnessEnvironment(Bitness bitness, bool processIs64Bit, bool windowsIs64Bit,
                                                    const EnvironmentLookup& lookup);

// The override for name (names compare ignoring case, as the environment's do); nullptr when
// none applies.
const EnvironmentOverride* FindEnvironmentOverride(const std::vector<EnvironmentOverride>& overrides,
                                                   std::string_view name) noexcept;

// Environment block entries ("NAME=value", in the block's order) with the overrides applied: a
// value replaced under the block's own spelling of the name, a variable the block lacks inserted
// where the block's case-insensitive order puts it, an undefined one removed.
std::vector<std::string> ApplyEnvironmentOverrides(std::vector<std::string> entries,
                                                   const std::vector<EnvironmentOverride>& overrides);

// Switches the calling thread's file-system redirection off while the scope lives, where there is
// any to switch (a 32-bit process on 64-bit Windows in "x64" mode); otherwise does nothing.
class FileSystemRedirectionScope {
 public:
  explicit FileSystemRedirectionScope(Bitness bitness) noexcept;
  FileSystemRedirectionScope(const FileSystemRedirectionScope&) = delete;
  FileSystemRedirectionScope& operator=(const FileSystemRedirectionScope&) = delete;
  ~FileSystemRedirectionScope();
  bool Active() const noexcept { return active_; }

 private:
  void* oldValue_ = nullptr;
  bool active_ = false;
};

}  // namespace vantrel::platform
