#include "dialog_commands_internal.h"

namespace vantrel::dialogs::detail {

void RegisterTrayCommands(script::CommandTable&, const SharedServices&) {}

}  // namespace vantrel::dialogs::detail
