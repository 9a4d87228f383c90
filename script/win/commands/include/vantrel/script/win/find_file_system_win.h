#pragma once
// The file-search commands' seam on Windows: 8-bit find calls (the basic information level and
// large fetches where the system has them), full paths, attributes and removal.

#include <optional>
#include <string>
#include <string_view>

#include "vantrel/script/command_context.h"
#include "vantrel/script/commands/find_file_system.h"

namespace vantrel::script {

class WindowsFileSearchSystem final : public FileSearchSystem {
 public:
  void ListFolder(const std::string& folder, std::string_view mask, FolderVisitor& visitor) override;
  std::optional<std::string> FullPath(const std::string& path) override;
  bool MakeNormal(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  bool RemoveEmptyFolder(const std::string& path) override;
};

// RegisterFileSearchCommands with the Windows seam.
void RegisterWindowsFileSearchCommands(CommandTable& table);

}  // namespace vantrel::script
