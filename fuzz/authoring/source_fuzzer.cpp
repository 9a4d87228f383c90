// libFuzzer target over the setup builder's source format. Every input is used twice:
//   - as source text: it either fails with a SourceError or compiles to a script the writer
//     accepts, which prints to a source that compiles back to the same script;
//   - as a compiled payload: every script the writer accepts prints to a source that compiles back
//     to the same script (what vantrel-build --dump promises).
// Both scripts also go through the build-time script checks, which report only SourceError.
// Any other exception escapes and is reported as a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vantrel/authoring/script_check.h"
#include "vantrel/authoring/source_compiler.h"
#include "vantrel/authoring/source_printer.h"

namespace {

using namespace vantrel;

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckPrintsBack(const script::CompiledScript& s) {
  const std::string printed = authoring::PrintSource(s);
  const auto back = authoring::CompileSourceText(printed, "printed.vsc");
  Require(authoring::SameContent(back.script, s));
}

// Source map entries come from the input: any text must place a command or fall back.
void CheckScript(const script::CompiledScript& s) {
  (void)authoring::UnknownCommandWarnings(s, "dir/fuzz.vsc");
  try {
    authoring::CheckCompilationPass(s, "dir/fuzz.vsc");
  } catch (const authoring::SourceError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  try {
    const auto compiled = authoring::CompileSourceText(text, "fuzz.vsc");
    (void)script::WriteCompiledScript(compiled.script);  // must not throw: the compiler checked it
    CheckPrintsBack(compiled.script);
    CheckScript(compiled.script);
  } catch (const authoring::SourceError&) {
    // Rejected input; only its own compile may fail this way, not the printed source.
  }

  const script::CompiledScript payload = script::ReadCompiledScript(text);
  CheckScript(payload);
  bool writable = true;
  try {
    (void)script::WriteCompiledScript(payload);
  } catch (const script::ScriptFormatError&) {
    writable = false;
  }
  if (writable) CheckPrintsBack(payload);
  return 0;
}
