#pragma once
// The text commands' system seam on Windows: 8-bit (system code page) file, INI and environment
// calls. The environment is shown as a program of the script's bitness mode sees it
// (platform/bitness.h); the process's own is never changed.

#include <memory>

#include "vantrel/script/command_context.h"
#include "vantrel/script/commands/text_system.h"

namespace vantrel::script {

class WindowsTextSystem final : public TextSystem {
 public:
  std::string ToUpper(std::string_view text) override;
  std::string ToLower(std::string_view text) override;
  std::optional<std::string> ShortPathName(const std::string& path) override;
  std::optional<std::string> LongPathName(const std::string& path) override;
  std::optional<std::string> CreateTemporaryFile(const std::string& folder, std::string_view prefix) override;
  std::unique_ptr<TextFileSource> OpenTextFile(const std::string& path) override;
  std::optional<std::string> ReadWholeFile(const std::string& path) override;
  void AppendLine(const std::string& path, std::string_view line) override;
  void ReplaceFileContent(const std::string& path, std::string_view content) override;
  std::string ProfileString(const std::string& file, const std::string& section, const std::string& key) override;
  std::string EnvironmentValue(const std::string& name, std::string_view bitnessMode) override;
  std::vector<std::string> EnvironmentEntries(std::string_view bitnessMode) override;
  bool FileExists(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
};

// RegisterTextCommands with the Windows seam.
void RegisterWindowsTextCommands(CommandTable& table);

}  // namespace vantrel::script
