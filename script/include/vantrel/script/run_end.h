#pragma once
// How a script run ended, as the interpreter reports it and the launcher acts on it.

namespace vantrel::script {

// The platform's "user cancelled the installation" code, which a cancelled language selection ends
// the process with.
inline constexpr int kUserCancelledExitCode = 1602;

// How a run ended. It also tells the launcher how to end the process: unless said otherwise it
// finishes its sequence (setup-cache post-processing, clean-up) and ends with the exit code.
enum class RunEnd {
  kCompleted,          // the script ended, by running out of commands or by a command
  kRuntimeError,       // a command failed; the message was shown unless the run was silent
  kRejected,           // the compilation pass rejected the script: end the process at once with
                       // the exit code, nothing more
  kAnotherInstance,    // the single-instance guard found another run: finish the sequence, then end
                       // the process at once with exit code 0
  kLanguageCancelled,  // the user cancelled the language selection
  kMediaEjected,       // the installation medium disappeared: the setup cache is saved; free, delete
                       // the support folder and end the process at once with the exit code
};

// Whether the process ends at once (TerminateProcess) rather than by returning from its entry.
constexpr bool EndsProcessAtOnce(RunEnd end) noexcept {
  return end == RunEnd::kRejected || end == RunEnd::kAnotherInstance || end == RunEnd::kMediaEjected;
}

}  // namespace vantrel::script
