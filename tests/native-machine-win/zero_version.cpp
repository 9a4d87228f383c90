// Nothing but a version resource is wanted of this library; the loader needs an entry point.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
