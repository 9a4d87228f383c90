#pragma once
// The text, path and text-file commands, and three system queries that share their seam:
// "Parse String", "Replace String", "Convert Case", "Convert Path", "Extract Path",
// "Get Temporary File", "Read from Text File", "Write to Text File", "Localization Variable",
// "Get INI File Settings", "Get Environment", "Does File/Folder Exist".
//
// The run keeps at most one text file open for "Read from Text File" (a run extension); it is
// closed when another file is read, when "Write to Text File" writes to it, when its end is read,
// and at the end of the run.

#include <memory>

#include "vantrel/script/command_context.h"
#include "vantrel/script/commands/text_system.h"

namespace vantrel::script {

// The handlers share system, which lives as long as the table.
void RegisterTextCommands(CommandTable& table, std::shared_ptr<TextSystem> system);

}  // namespace vantrel::script
