// libFuzzer target over the compiled script reader: the payload after setup.exe is input from
// whoever made (or damaged) the file. Checks beyond "no crash":
//   - a parameter lookup never returns a line that opens a record (another command's id);
//   - what the writer accepts reads back section for section, and writes back byte for byte;
//   - descrambling inverts scrambling.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

#include "vantrel/script/ascii.h"
#include "vantrel/script/compiled_script.h"

namespace {

using namespace vantrel::script;

void Require(bool condition) {
  if (!condition) std::abort();
}

bool SameSections(const CompiledScript& a, const CompiledScript& b) {
  for (const auto& section : kSections) {
    if (auto single = std::get_if<std::string CompiledScript::*>(&section.member)) {
      if (a.**single != b.**single) return false;
    } else if (auto list = std::get_if<Lines CompiledScript::*>(&section.member)) {
      if (a.**list != b.**list) return false;
    } else if (a.parameters.Lines() != b.parameters.Lines()) {
      return false;
    }
  }
  return true;
}

void CheckLookups(const CompiledScript& s) {
  std::unordered_set<std::string_view, IHash, IEqual> ids;
  for (const auto& id : s.commandIds) {
    if (!id.empty()) ids.insert(id);
  }
  auto check = [&](const std::string& value) { Require(value.empty() || !ids.contains(value)); };
  for (std::size_t i = 0; i < s.CommandCount() + 1; ++i) {
    for (std::size_t k = 0; k < 6; ++k) check(s.Parameter(i, k));
    (void)s.IsDisabled(i);
    (void)s.PluginFolder(i);
    (void)s.SourceMapEntry(i);
  }
  // Any line may be asked for as an identifier (a handler passes what the script names).
  const auto& lines = s.parameters.Lines();
  for (std::size_t i = 0; i < lines.size() && i < 64; ++i) {
    check(GetParameter({&s.parameters}, lines[i], 1));
    check(GetParameter({nullptr, &s.parameters}, AsciiToLower(lines[i]), 2));
  }
  (void)s.BuildKindValue();
  (void)s.FileNameCodePageValue();
  (void)s.NativeProgressTotalValue();
  (void)s.LanguageDialogEnabled();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view payload(reinterpret_cast<const char*>(data), size);
  const CompiledScript script = ReadCompiledScript(payload);
  CheckLookups(script);

  std::string written;
  try {
    written = WriteCompiledScript(script);
  } catch (const ScriptFormatError&) {
    written.clear();  // a value the format cannot hold (a CR inside a line): nothing to compare
  }
  if (!written.empty()) {
    const CompiledScript again = ReadCompiledScript(written);
    Require(SameSections(script, again));
    Require(WriteCompiledScript(again) == written);
  }

  for (const auto& key : script.mediaKeys) {
    const std::string plain = DescrambleMediaKey(key);
    Require(DescrambleMediaKey(ScrambleMediaKey(plain)) == plain);
  }
  (void)DescrambleMediaKey(payload.substr(0, 4096));
  return 0;
}
