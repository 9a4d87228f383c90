#pragma once
// Build-time checks of a compiled script, made on the script exactly as the engine will read it, so
// that the author hears of a fault before the setup reaches a user's machine:
//
//   - the compilation pass the engine runs before the first command: a script it rejects ends
//     every run at once with exit code 314 and no message;
//   - command names the engine does not know: a run passes over such commands without a word.
//     Commands named in the script's plug-in name list belong to plug-in libraries and are not
//     checked.
//
// Faults are placed through the script's source map ("file*line", line from 0), the same way the
// engine names the failing line at run time. An entry naming the source being built (by its file
// name, as the builder writes it) is shown with sourcePath, the source as the author gave it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/authoring/source_error.h"
#include "vantrel/script/compiled_script.h"

namespace vantrel::authoring {

// Where command index of the script comes from: its source map entry; the source itself without a
// line when the entry is missing or not of the form "file*line".
struct ScriptPlace {
  std::string file;
  int line = 0;  // from 1; 0 when unknown
};
ScriptPlace PlaceOfCommand(const script::CompiledScript& script, std::size_t index, const std::string& sourcePath);

// One warning per command whose name the engine does not know, in script order.
std::vector<SourceWarning> UnknownCommandWarnings(const script::CompiledScript& script, const std::string& sourcePath);

// Runs the engine's compilation pass; throws SourceError at the place of the command it rejects, or
// without a line for a mismatch of block counts (the message then names an unclosed block or a
// stray closer).
void CheckCompilationPass(const script::CompiledScript& script, const std::string& sourcePath);

}  // namespace vantrel::authoring
