#pragma once
// The compilation pass: a static check of a compiled script before its first command runs. It
// verifies the block structure (conditionals, loops, wizard loops), the labels and, for a fixed set
// of commands, that every variable they write is named and every variable they read is known at
// that point. It stops at the first problem and never throws; a rejected script ends the process
// with exit code kCompileRejectedExitCode, without a message.
//
// The pass clears the store and declares variables in it for its own checks; the interpreter
// clears the store again afterwards.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/script/compiled_script.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script {

inline constexpr std::int64_t kCompileAccepted = -1;
// Result for opener/closer counts that do not match: there is no single command to blame.
inline constexpr std::int64_t kCompileCountMismatch = 2147483644;
inline constexpr int kCompileRejectedExitCode = 314;
inline constexpr std::string_view kCompileSuccessMessage = "Script compiled successfully";

// Per-command execution states of the change-recording commands.
inline constexpr std::string_view kExecutionSkip = "SKIP";
inline constexpr std::string_view kExecutionPending = "FALSE";
inline constexpr std::string_view kExecutionDone = "TRUE";

struct CompileResult {
  // kCompileAccepted, the 0-based index of the offending command, or kCompileCountMismatch.
  std::int64_t result = kCompileAccepted;
  std::string message{kCompileSuccessMessage};
  // Upper-cased names of all Label commands, disabled ones included.
  std::vector<std::string> labels;
  // One entry per command: kExecutionSkip, or kExecutionPending for a change-recording command.
  std::vector<std::string> executionStates;

  bool Accepted() const noexcept { return result == kCompileAccepted; }
};

CompileResult CompileScript(const CompiledScript& script, TVariableManager& store);

// The names the pass declares before checking (the predefined variables), each with the value it
// declares.
struct PredefinedDeclaration {
  std::string_view name;
  std::string_view value;
};
const std::vector<PredefinedDeclaration>& CompilePredefinedVariables();

}  // namespace vantrel::script
