#include "vantrel/msi/component_commands.h"

#include "vantrel/msi/component_list.h"

namespace vantrel::msi {

void RegisterComponentCommands(script::CommandTable&, ComponentFiles) {}

void AddComponentHooks(script::RunHooks& hooks) {
  hooks.resetRunLists = [](script::ScriptRun& run) { ComponentsOf(run).Reset(run.Script().componentSizes); };
  hooks.definePredefinedComponent = [](script::ScriptRun& run) {
    ComponentsOf(run).Define(kPredefinedComponent, true, "");
  };
}

}  // namespace vantrel::msi
