#pragma once
// The system query commands' seam on Windows: the registry through the view of the script's
// bitness mode, XML through the platform's own XML document object, version resources, volumes,
// shell folders and the machine facts of "Get System Settings".
//
// How the bitness mode maps (platform/bitness.h holds the rule):
//   registry values of Read/Check Registry   "Win32": 32-bit view; "x64": 64-bit view
//   system folder (folder 23, winver.exe,     "Win32": the 32-bit system folder (SysWOW64 on 64-bit
//     shdocvw.dll)                            Windows); "x64": System32
//   program files / common program files      "Win32": "Program Files (x86)" and its "Common Files";
//     (folder 20)                             "x64": "Program Files" and its "Common Files"
//   machine facts read from the registry      always the native view, whatever the mode: they
//     (owner, web server, browser, boot and   describe the machine, not a program's view of it
//     quick launch folders, web root)
// On 32-bit Windows both modes see the one view and folders there are.

#include <memory>
#include <optional>
#include <string>

#include "vantrel/script/command_context.h"
#include "vantrel/script/commands/query_system.h"

namespace vantrel::script {

class WindowsQuerySystem final : public QuerySystem {
 public:
  RegistryRead ReadRegistryValue(int root, const std::string& key, const std::string& name,
                                 std::string_view bitnessMode) override;
  bool FileExists(const std::string& path) override;
  std::unique_ptr<XmlDocument> LoadXml(const std::string& path) override;
  std::optional<FourPartVersion> FileVersion(const std::string& path) override;
  std::optional<DiskSpace> DiskSpaceOf(const std::string& path) override;
  std::unique_ptr<SystemFacts> Facts(std::string_view bitnessMode) override;
  std::string FolderPath(const FolderLocation& folder, std::string_view bitnessMode) override;
};

// RegisterQueryCommands with the Windows seam.
void RegisterWindowsQueryCommands(CommandTable& table);

}  // namespace vantrel::script
