// A library that announces being loaded: on attach it creates the file named by the environment
// variable VANTREL_PLANT_MARKER. Copied under a system library's name, it shows whether a
// program picked up a planted file instead of the real one.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    char marker[MAX_PATH] = {};
    if (::GetEnvironmentVariableA("VANTREL_PLANT_MARKER", marker, MAX_PATH) > 0) {
      HANDLE file = ::CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    }
  }
  return TRUE;
}

extern "C" __declspec(dllexport) int PlantedProbe() { return 42; }
