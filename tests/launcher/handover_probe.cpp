// A setup.exe whose script engine writes down what the launcher handed over, for end-to-end tests
// until the interpreter takes its place. It writes <launcher folder>handover.txt at the call into
// the script engine:
//   support=<SUPPORTDIR>   msi=<MSIFILE>   msi-attributes=<hex, or none>   silent=<0|1>
//   tail=<CMDLINE>   override=<NAME>=<VALUE> (in order)   preload=<index> <path>
//   file=<support folder file at that moment, relative>
// The override PROBE_EXIT sets the script's exit code and PROBE_ENDING ("another-instance",
// "at-once") how the run ends.

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "vantrel/launcher/setup_init.h"
#include "vantrel/platform/system_library.h"

namespace {

using namespace vantrel::launcher;

class HandOverProbe final : public ScriptEngine {
 public:
  void InitialiseDialogs(const ScriptRunInputs&) noexcept override {}
  std::optional<std::string> PreloadDialog(const ScriptRunInputs&, std::size_t index,
                                           const std::string& path) noexcept override {
    preloads_ += "preload=" + std::to_string(index) + " " + path + "\n";
    return std::nullopt;
  }
  ScriptRunResult RunScript(const ScriptRunInputs& inputs) noexcept override {
    ScriptRunResult result;
    try {
      const vantrel::script::RunEnvironment& environment = inputs.environment;
      std::ofstream out(environment.launcherFolder + "handover.txt", std::ios::binary);
      out << "support=" << environment.supportFolder << "\n";
      out << "msi=" << environment.msiFile << "\n";
      const DWORD attributes = ::GetFileAttributesA(environment.msiFile.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        out << "msi-attributes=none\n";
      } else {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%lx", static_cast<unsigned long>(attributes));
        out << "msi-attributes=" << hex << "\n";
      }
      out << "silent=" << (environment.silent ? 1 : 0) << "\n";
      out << "tail=" << environment.commandTail << "\n";
      for (const auto& [name, value] : environment.overrides) {
        out << "override=" << name << "=" << value << "\n";
        if (name == "PROBE_EXIT") result.exitCode = std::atoi(value.c_str());
        if (name == "PROBE_ENDING") {
          if (value == "another-instance") result.end = vantrel::script::RunEnd::kAnotherInstance;
          if (value == "at-once") result.end = vantrel::script::RunEnd::kRejected;
        }
      }
      out << preloads_;
      namespace fs = std::filesystem;
      for (const auto& entry : fs::recursive_directory_iterator(environment.supportFolder)) {
        if (entry.is_regular_file()) out << "file=" << fs::relative(entry.path(), environment.supportFolder).string() << "\n";
      }
    } catch (...) {
    }
    return result;
  }
  void AfterScript(const ScriptRunInputs&, const ScriptRunResult&) noexcept override {}

 private:
  std::string preloads_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  (void)vantrel::platform::RestrictDllSearchToSystemFolder();
  HandOverProbe engine;
  const auto outcome = RunLauncher(CurrentProcessEnvironment(instance), engine);
  if (outcome.terminateAtOnce) ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(outcome.exitCode));
  return outcome.exitCode;
}
