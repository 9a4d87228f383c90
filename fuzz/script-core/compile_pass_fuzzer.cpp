// libFuzzer target over the compilation pass, fed with whatever ReadCompiledScript makes of the
// input. Checks beyond "no crash":
//   - an accepted script has the success message and one execution state per command, each
//     "SKIP" or "FALSE"; a rejected one names a command of the script or the count mismatch;
//   - the pass starts from a cleared store: a second run, with silent command-line overrides set,
//     gives the same result and message.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "vantrel/script/compile_pass.h"

namespace {

using namespace vantrel::script;
using fuzzing::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  const CompiledScript script =
      ReadCompiledScript(std::string_view(reinterpret_cast<const char*>(data), size));
  TVariableManager store;
  const CompileResult first = CompileScript(script, store);
  if (first.Accepted()) {
    Require(first.message == kCompileSuccessMessage);
    Require(first.executionStates.size() == script.CommandCount());
    for (const auto& state : first.executionStates) Require(state == kExecutionSkip || state == kExecutionPending);
  } else {
    Require(first.result == kCompileCountMismatch ||
            (first.result >= 0 && static_cast<std::size_t>(first.result) < script.CommandCount()));
    Require(!first.message.empty() && first.message != kCompileSuccessMessage);
  }

  store.Set("LEFTOVER", "1");
  store.SetOverrides({{"TARGETDIR", "C:\\x"}, {"I", "1"}, {"RESULT", ""}}, true);
  const CompileResult second = CompileScript(script, store);
  Require(second.result == first.result && second.message == first.message);
  Require(second.labels == first.labels);
  return 0;
}
