// setup.exe for the start-up benchmark: the launcher sequence with a script engine that returns at
// once and appends to <launcher folder>time-to-engine.txt the seconds from process creation to the
// call into the engine (support folder made, script read, payload unpacked, dialogs counted).
// With /trace=<file> every line of the launcher's log goes to that file with the seconds since
// process creation in front, which shows where the time goes.

#include <windows.h>

#include <cstdio>
#include <memory>

#include <string>

#include "vantrel/launcher/setup_init.h"
#include "vantrel/platform/system_library.h"
#include "vantrel/script/diagnostic_log.h"

namespace {

using namespace vantrel::launcher;

double SecondsSinceProcessCreation() {
  FILETIME created{}, exited{}, kernel{}, user{}, now{};
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  ::GetSystemTimeAsFileTime(&now);
  auto ticks = [](const FILETIME& t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return static_cast<double>(ticks(now) - ticks(created)) / 1e7;
}

class TimingEngine final : public ScriptEngine {
 public:
  void InitialiseDialogs(const ScriptRunInputs&) noexcept override {}
  std::optional<std::string> PreloadDialog(const ScriptRunInputs&, std::size_t, const std::string&) noexcept override {
    return std::nullopt;
  }
  ScriptRunResult RunScript(const ScriptRunInputs& inputs) noexcept override {
    const double seconds = SecondsSinceProcessCreation();
    if (FILE* out = std::fopen((inputs.environment.launcherFolder + "time-to-engine.txt").c_str(), "a")) {
      std::fprintf(out, "%.4f\n", seconds);
      std::fclose(out);
    }
    return {};
  }
  void AfterScript(const ScriptRunInputs&, const ScriptRunResult&) noexcept override {}
};

class TimedTrace final : public vantrel::script::LogSink {
 public:
  explicit TimedTrace(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}
  ~TimedTrace() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  void WriteLine(std::string_view line) noexcept override {
    if (file_ != nullptr) std::fprintf(file_, "%8.4f %.*s\n", SecondsSinceProcessCreation(), int(line.size()), line.data());
  }

 private:
  FILE* file_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  (void)vantrel::platform::RestrictDllSearchToSystemFolder();
  TimingEngine engine;
  const LauncherEnvironment environment = CurrentProcessEnvironment(instance);
  std::unique_ptr<TimedTrace> trace;
  const std::size_t at = environment.rawCommandLine.find("/trace=");
  if (at != std::string::npos) {
    trace = std::make_unique<TimedTrace>(environment.rawCommandLine.substr(at + 7));
    vantrel::script::SetDiagnosticLog(trace.get());
  }
  return RunLauncher(environment, engine).exitCode;
}
