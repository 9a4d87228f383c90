/*
 * Gathers facts about the desktop that affect dialog drawing: whether Windows is version 6 or
 * later, whether visual themes and desktop composition are on, and the screen's vertical pixels
 * per inch. Optional system functions are resolved by name at run time. A failed lookup leaves its
 * fact false.
 */
#include "vantrel/dialogs/win/system_glass.h"

#include <windows.h>

#include "vantrel/platform/unique_resource.h"

namespace vantrel::dialogs::win {

namespace {

// Looked up at run time: the theme and composition libraries do not exist on every system the
// setup starts on.
template <typename Function>
Function LookUp(HMODULE module, const char* name) {
  // A module that failed to load yields a null function, which callers treat as not available.
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

DWORD MajorVersion() {
  struct VersionInfo {
    ULONG size;
    ULONG major;
    ULONG minor;
    ULONG build;
    ULONG platform;
    WCHAR servicePack[128];
  };
  using RtlGetVersionFunction = LONG(WINAPI*)(VersionInfo*);
  VersionInfo info{};
  // RtlGetVersion expects the size field to hold the structure's own size before the call.
  info.size = sizeof(info);
  if (auto rtlGetVersion = LookUp<RtlGetVersionFunction>(::GetModuleHandleA("ntdll.dll"), "RtlGetVersion")) {
    // Zero means success. Otherwise the fallback reads the major version from the low byte of the
    // low word of GetVersion's result.
    if (rtlGetVersion(&info) == 0) return info.major;
  }
  return LOBYTE(LOWORD(::GetVersion()));
}

}  // namespace

SystemGlassFacts ReadSystemGlassFacts() {
  SystemGlassFacts facts;
  facts.windows6OrLater = MajorVersion() >= 6;

  using IsThemeActiveFunction = BOOL(WINAPI*)();
  // The module is freed when its handle leaves scope at return, after the function taken from it
  // has already been called.
  const platform::UniqueModule uxtheme(::LoadLibraryA("uxtheme.dll"));
  const auto isThemeActive = LookUp<IsThemeActiveFunction>(uxtheme.get(), "IsThemeActive");
  facts.themesActive = isThemeActive != nullptr && isThemeActive() != FALSE;

  using CompositionFunction = HRESULT(WINAPI*)(BOOL*);
  const platform::UniqueModule dwmapi(::LoadLibraryA("dwmapi.dll"));
  const auto isCompositionEnabled = LookUp<CompositionFunction>(dwmapi.get(), "DwmIsCompositionEnabled");
  BOOL composition = FALSE;
  facts.compositionEnabled =
      isCompositionEnabled != nullptr && SUCCEEDED(isCompositionEnabled(&composition)) && composition != FALSE;

  // If the screen DC cannot be obtained, pixelsPerInch keeps its default.
  if (HDC screen = ::GetDC(nullptr)) {
    facts.pixelsPerInch = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
  }
  return facts;
}

}  // namespace vantrel::dialogs::win
