// setup.exe: the process entry. Everything it does is in the launcher library.

#include <windows.h>

#include "vantrel/launcher/interpreter_engine.h"
#include "vantrel/launcher/setup_init.h"
#include "vantrel/platform/system_library.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // First of all: a setup is usually started from a downloads folder that anyone can write to, so
  // no library may be looked up there from now on.
  (void)vantrel::platform::RestrictDllSearchToSystemFolder();

  auto engine = vantrel::launcher::MakeInterpreterEngine();
  const auto outcome = vantrel::launcher::RunLauncher(vantrel::launcher::CurrentProcessEnvironment(instance), *engine);
  if (outcome.terminateAtOnce) ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(outcome.exitCode));
  return outcome.exitCode;
}
