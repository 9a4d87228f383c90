#include "vantrel/platform/system_library.h"

namespace vantrel::platform {

bool RestrictDllSearchToSystemFolder() noexcept {
  // Removes the current folder from the search order on every version.
  ::SetDllDirectoryA("");
  // kernel32 is always mapped; taking it by handle loads nothing.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const auto setDefault =
      GetProc<SetDefaultDllDirectoriesFn>(::GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories");
  return setDefault != nullptr && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
}

std::string SystemFolder() {
  char buffer[MAX_PATH + 1] = {};
  const UINT length = ::GetSystemDirectoryA(buffer, MAX_PATH);
  std::string folder(buffer, length < MAX_PATH ? length : 0);
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

UniqueModule LoadSystemLibrary(const std::string& fileName) noexcept {
  try {
    const std::string path = SystemFolder() + fileName;
    UniqueModule module(::LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!module && ::GetLastError() == ERROR_INVALID_PARAMETER) {
      // Without the loader update the search flags are unknown; the full path still pins the file.
      module.reset(::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    }
    return module;
  } catch (...) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return UniqueModule();
  }
}

}  // namespace vantrel::platform
