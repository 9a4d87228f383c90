#pragma once
// The component state file: the selection saved with an installation so that maintenance runs start
// from it. 8-bit text, one item per line (CR LF), "$" lines ending each of the six lists:
//   names $ states $ deleted $ hidden $ locked $ size table $
//   TARGETDIR, ALLUSERS, STARTMENU, the setup cache folder (short form; empty from "Save Feature
//   Selections"), then name/value pairs of the persisted variables (line breaks as "$NEWLINE$"),
//   then "ZEPH64WOW" + target platform, "OVERRIDECACHE" + value, "NATIVE_ENGINE" + value.

#include <string>
#include <string_view>

#include "vantrel/msi/component_list.h"

namespace vantrel::script {
class ScriptRun;
}

namespace vantrel::msi {

// The whole file from the run's components, variables and persisted names; cacheLine is part 10.
std::string ComposeStateFile(const ComponentList& components, script::ScriptRun& run, std::string_view cacheLine);

// The update form written at the end of a run that applied nothing: the old file's parts 1 to 10
// as they are, the persisted variables and the three closing pairs from the run's current values.
std::string ComposeUpdatedStateFile(std::string_view oldContents, script::ScriptRun& run);

// Reads a state file into the run. Without merge the lists are appended as they are (the caller
// prepared them) and part 10 is returned; with merge only the states of known names, and the
// deleted, hidden and locked lists, are taken. The variables are assigned with the context
// "LoadComponents" and the protection of command-line overrides. A file that ends early leaves
// the rest untouched; nothing in the text can make it throw.
std::string LoadStateFile(std::string_view contents, bool merge, ComponentList& components, script::ScriptRun& run);

}  // namespace vantrel::msi
