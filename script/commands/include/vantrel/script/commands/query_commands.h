#pragma once
// The system query commands: "Read Registry", "Check Registry", "Get XML File Settings",
// "Evaluate XPath Query", "Get File Version", "Check File Version", "Check Disk Space",
// "Get OS or SP Level", "Get Folder Location", "Get System Settings".
//
// Queries never stop the script for what they do not find: missing keys, values, files and
// attributes give the empty text or a marker. Only a parameter that must be a number and is not
// one (registry root, result kind, folder or setting number, a version text) fails the command.

#include <memory>

#include "vantrel/script/command_context.h"
#include "vantrel/script/commands/query_system.h"

namespace vantrel::script {

// The handlers share system, which lives as long as the table.
void RegisterQueryCommands(CommandTable& table, std::shared_ptr<QuerySystem> system);

}  // namespace vantrel::script
