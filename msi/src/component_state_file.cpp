#include "vantrel/msi/component_state_file.h"

namespace vantrel::msi {

std::string ComposeStateFile(const ComponentList&, script::ScriptRun&, std::string_view) { return {}; }
std::string ComposeUpdatedStateFile(std::string_view, script::ScriptRun&) { return {}; }
std::string LoadStateFile(std::string_view, bool, ComponentList&, script::ScriptRun&) { return {}; }

}  // namespace vantrel::msi
