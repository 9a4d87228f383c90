#pragma once
// Shared between the two halves of the text command family (not part of its interface).

#include <memory>
#include <string>

#include "vantrel/script/command_context.h"
#include "vantrel/script/commands/text_system.h"

namespace vantrel::script::text_commands {

// The value of the variable named by parameter k (expanded once more), backslashes collapsed; empty
// when the variable does not exist.
std::string PathCleanedValue(const CommandContext& context, std::size_t k);

void RegisterStringCommands(CommandTable& table, const std::shared_ptr<TextSystem>& system);
void RegisterFileCommands(CommandTable& table, const std::shared_ptr<TextSystem>& system);

}  // namespace vantrel::script::text_commands
