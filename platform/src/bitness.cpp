#include "vantrel/platform/bitness.h"

#include <shlobj.h>

namespace vantrel::platform {

namespace {

constexpr bool kProcessIs64Bit = sizeof(void*) == 8;

bool IsWow64Process32() noexcept {
  if constexpr (kProcessIs64Bit) {
    return false;
  } else {
    BOOL wow64 = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
  }
}

std::string WithBackslash(std::string path) {
  if (!path.empty() && path.back() != '\\') path.push_back('\\');
  return path;
}

std::string ShellFolder(int csidl) {
  char buffer[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer))) return {};
  return WithBackslash(buffer);
}

// The 32-bit program files folders are named by the environment on every 64-bit Windows; the
// shell's CSIDL_PROGRAM_FILESX86 answers the same, but only from a 64-bit process.
std::string EnvironmentFolder(const char* name) {
  char buffer[MAX_PATH] = {};
  const DWORD n = ::GetEnvironmentVariableA(name, buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return WithBackslash(buffer);
}

}  // namespace

Bitness ParseBitness(std::string_view mode) noexcept { return mode == "Win32" ? Bitness::Win32 : Bitness::X64; }

bool IsWindows64Bit() noexcept { return kProcessIs64Bit || IsWow64Process32(); }

REGSAM RegistryView(Bitness bitness) noexcept {
  if (!IsWindows64Bit()) return 0;
  return bitness == Bitness::Win32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

std::string SystemFolder(Bitness bitness) {
  char buffer[MAX_PATH] = {};
  UINT n = 0;
  if (kProcessIs64Bit && bitness == Bitness::Win32) {
    n = ::GetSystemWow64DirectoryA(buffer, MAX_PATH);
  } else {
    // A 32-bit process asking for the 64-bit side gets "system32", which it reaches with
    // redirection switched off (FileSystemRedirectionScope).
    n = ::GetSystemDirectoryA(buffer, MAX_PATH);
  }
  if (n == 0 || n >= MAX_PATH) return {};
  return WithBackslash(buffer);
}

std::string ProgramFilesFolder(Bitness bitness) {
  if (IsWindows64Bit() && bitness == Bitness::Win32) return EnvironmentFolder("ProgramFiles(x86)");
  if (!kProcessIs64Bit && IsWindows64Bit()) return EnvironmentFolder("ProgramW6432");
  return ShellFolder(CSIDL_PROGRAM_FILES);
}

std::string CommonProgramFilesFolder(Bitness bitness) {
  if (IsWindows64Bit() && bitness == Bitness::Win32) return EnvironmentFolder("CommonProgramFiles(x86)");
  if (!kProcessIs64Bit && IsWindows64Bit()) return EnvironmentFolder("CommonProgramW6432");
  return ShellFolder(CSIDL_PROGRAM_FILES_COMMON);
}

FileSystemRedirectionScope::FileSystemRedirectionScope(Bitness bitness) noexcept {
  if (bitness == Bitness::X64 && IsWow64Process32()) {
    active_ = ::Wow64DisableWow64FsRedirection(&oldValue_) != FALSE;
  }
}

FileSystemRedirectionScope::~FileSystemRedirectionScope() {
  if (active_) ::Wow64RevertWow64FsRedirection(oldValue_);
}

}  // namespace vantrel::platform
