#pragma once
// "Find All Files" and "Delete Files Recursive".
//
// "Find All Files" lists on its worker thread (TFindAllFilesThread) while the main thread waits;
// the user's cancel stops the search, and the list found so far is stored unless the cancellation
// ends the run (see CommandContext::HandleCancellation).
//
// "Delete Files Recursive" has no result variable. A path it refuses (find_delete.h) changes
// nothing; the refusal and its reason go to the diagnostic log.

#include <memory>

#include "vantrel/script/command_context.h"
#include "vantrel/script/commands/find_file_system.h"

namespace vantrel::script {

// The handlers share system, which lives as long as the table and beyond any search it started.
void RegisterFileSearchCommands(CommandTable& table, std::shared_ptr<FileSearchSystem> system);

}  // namespace vantrel::script
