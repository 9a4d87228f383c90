/*
 * Answers where 32-bit and 64-bit programs live and how they see the registry and environment,
 * from the bitness of this build and whether Windows itself is 64-bit. BitnessEnvironment lists
 * the variables to set or drop so a child of the other bitness sees its own values, and
 * ApplyEnvironmentOverrides merges that list into an environment block in the block's own name
 * order. FileSystemRedirectionScope switches off WOW64 file redirection for a 32-bit process that
 * works on the 64-bit side.
 */
#include "vantrel/platform/bitness.h"

#include <shlobj.h>

#include <algorithm>

namespace vantrel::platform {

namespace {

// Decided at compile time: an 8-byte pointer means a 64-bit build.
constexpr bool kProcessIs64Bit = sizeof(void*) == 8;

bool IsWow64Process32() noexcept {
  if constexpr (kProcessIs64Bit) {
    return false;
  } else {
    BOOL wow64 = FALSE;
    // A failing IsWow64Process counts as not running under WOW64.
    return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
  }
}

std::string WithBackslash(std::string path) {
  // An empty path stays empty, so the callers' "" for failure does not become "\".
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
  // A result of MAX_PATH or more is the size the value would need, so a value too long for the
  // buffer is treated as missing.
  if (n == 0 || n >= MAX_PATH) return {};
  return WithBackslash(buffer);
}

std::optional<std::string> ProcessVariable(const char* name) {
  // The first call answers the size including the terminator, the second the length without it:
  // "x86" gives size 4, then length 3, and the string is cut to 3.
  const DWORD size = ::GetEnvironmentVariableA(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::string value(size, '\0');
  const DWORD length = ::GetEnvironmentVariableA(name, value.data(), size);
  // A length that is not below size means the value grew between the two calls; that counts as
  // missing.
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  return value;
}

// Only ASCII letters are folded; bytes above 127 compare as they are.
char UpperAscii(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool NamesEqual(std::string_view a, std::string_view b) noexcept {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

// The order of the environment block: names compared upper-cased, byte by byte.
bool NameBefore(std::string_view a, std::string_view b) noexcept {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Comparing as unsigned char puts bytes above 127 after every ASCII byte instead of before.
    return static_cast<unsigned char>(UpperAscii(x)) < static_cast<unsigned char>(UpperAscii(y));
  });
}

// The name of a block entry. Entries such as "=C:=C:\dir" keep their leading "=" in the name.
std::string_view EntryName(std::string_view entry) noexcept { return entry.substr(0, entry.find('=', 1)); }

}  // namespace

// Any text other than exactly "Win32", empty included, means X64.
Bitness ParseBitness(std::string_view mode) noexcept { return mode == "Win32" ? Bitness::Win32 : Bitness::X64; }

bool IsWindows64Bit() noexcept { return kProcessIs64Bit || IsWow64Process32(); }

REGSAM RegistryView(Bitness bitness) noexcept {
  // On 32-bit Windows there is only one registry view, so no view flag is passed.
  if (!IsWindows64Bit()) return 0;
  return bitness == Bitness::Win32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

std::string SystemFolder(Bitness bitness) {
  char buffer[MAX_PATH] = {};
  UINT n = 0;
  // Only a 64-bit process has a separate WOW64 system folder to ask for.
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
  // The x86 folder is asked of the environment here, since a 32-bit process cannot get it from the
  // shell.
  if (IsWindows64Bit() && bitness == Bitness::Win32) return EnvironmentFolder("ProgramFiles(x86)");
  if (!kProcessIs64Bit && IsWindows64Bit()) return EnvironmentFolder("ProgramW6432");
  // Reached when the process has the asked bitness or Windows is 32-bit, so the shell's answer
  // fits.
  return ShellFolder(CSIDL_PROGRAM_FILES);
}

std::string CommonProgramFilesFolder(Bitness bitness) {
  if (IsWindows64Bit() && bitness == Bitness::Win32) return EnvironmentFolder("CommonProgramFiles(x86)");
  if (!kProcessIs64Bit && IsWindows64Bit()) return EnvironmentFolder("CommonProgramW6432");
  return ShellFolder(CSIDL_PROGRAM_FILES_COMMON);
}

std::vector<EnvironmentOverride> BitnessEnvironment(Bitness bitness, bool processIs64Bit, bool windowsIs64Bit,
                                                    const EnvironmentLookup& lookup) {
  std::vector<EnvironmentOverride> overrides;
  if (!windowsIs64Bit) return overrides;
  // An override is added only when its source variable exists.
  const auto take = [&](const char* name, const char* from) {
    if (auto value = lookup(from)) overrides.push_back({name, std::move(value)});
  };
  // Matching bitnesses fall through both branches and get an empty list.
  if (processIs64Bit && bitness == Bitness::Win32) {
    take("ProgramFiles", "ProgramFiles(x86)");
    take("CommonProgramFiles", "CommonProgramFiles(x86)");
    // The native architecture is what this 64-bit process finds under the name a 32-bit one
    // finds "x86" under.
    take("PROCESSOR_ARCHITEW6432", "PROCESSOR_ARCHITECTURE");
    overrides.push_back({"PROCESSOR_ARCHITECTURE", std::string("x86")});
  } else if (!processIs64Bit && bitness == Bitness::X64) {
    // Windows leaves a 32-bit process the native values under these names.
    take("ProgramFiles", "ProgramW6432");
    take("CommonProgramFiles", "CommonProgramW6432");
    take("PROCESSOR_ARCHITECTURE", "PROCESSOR_ARCHITEW6432");
    // An empty value asks ApplyEnvironmentOverrides to remove the variable.
    overrides.push_back({"PROCESSOR_ARCHITEW6432", std::nullopt});
  }
  return overrides;
}

std::vector<EnvironmentOverride> BitnessEnvironment(Bitness bitness) {
  return BitnessEnvironment(bitness, kProcessIs64Bit, IsWindows64Bit(), ProcessVariable);
}

const EnvironmentOverride* FindEnvironmentOverride(const std::vector<EnvironmentOverride>& overrides,
                                                   std::string_view name) noexcept {
  for (const EnvironmentOverride& o : overrides) {
    // Names match case-insensitively; the first matching override wins.
    if (NamesEqual(o.name, name)) return &o;
  }
  return nullptr;
}

std::vector<std::string> ApplyEnvironmentOverrides(std::vector<std::string> entries,
                                                   const std::vector<EnvironmentOverride>& overrides) {
  // Overrides apply in list order, each to the block as the earlier ones left it.
  for (const EnvironmentOverride& o : overrides) {
    // Only the first entry with that name is replaced or removed.
    const auto same = std::find_if(entries.begin(), entries.end(),
                                   [&](const std::string& entry) { return NamesEqual(EntryName(entry), o.name); });
    if (same != entries.end()) {
      if (o.value) {
        *same = std::string(EntryName(*same)) + "=" + *o.value;
      } else {
        entries.erase(same);
      }
    } else if (o.value) {
      // A new entry goes before the first named entry that sorts after it, skipping "="-led
      // entries; when none does it is appended.
      const auto after = std::find_if(entries.begin(), entries.end(), [&](const std::string& entry) {
        return !entry.empty() && entry.front() != '=' && NameBefore(o.name, EntryName(entry));
      });
      entries.insert(after, o.name + "=" + *o.value);
    }
  }
  return entries;
}

FileSystemRedirectionScope::FileSystemRedirectionScope(Bitness bitness) noexcept {
  if (bitness == Bitness::X64 && IsWow64Process32()) {
    // active_ is set only when disabling worked, so the destructor reverts only what this scope
    // changed.
    active_ = ::Wow64DisableWow64FsRedirection(&oldValue_) != FALSE;
  }
}

FileSystemRedirectionScope::~FileSystemRedirectionScope() {
  if (active_) ::Wow64RevertWow64FsRedirection(oldValue_);
}

}  // namespace vantrel::platform
