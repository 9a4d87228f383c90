/*
 * Connects the Windows query seam to the platform helpers and the query_win functions. Each
 * override forwards to one helper, and those whose answer depends on the script's bitness mode
 * first turn the mode text into a platform::Bitness with ParseBitness.
 * RegisterWindowsQueryCommands gives RegisterQueryCommands one shared WindowsQuerySystem.
 */
#include "vantrel/script/win/query_system_win.h"

#include <windows.h>

#include "query_win_parts.h"
#include "vantrel/platform/file_io.h"
#include "vantrel/script/commands/query_commands.h"

namespace vantrel::script {

bool WindowsQuerySystem::FileExists(const std::string& path) { return platform::FileExists(path); }

std::unique_ptr<XmlDocument> WindowsQuerySystem::LoadXml(const std::string& path) {
  return query_win::LoadXmlDocument(path);
}

std::optional<FourPartVersion> WindowsQuerySystem::FileVersion(const std::string& path) {
  return query_win::ReadFileVersion(path);
}

std::optional<DiskSpace> WindowsQuerySystem::DiskSpaceOf(const std::string& path) {
  ULARGE_INTEGER available{};
  ULARGE_INTEGER total{};
  // The free space counted is what the calling user may use, which quotas can make smaller than
  // the volume's free space; any failure gives nullopt.
  if (!::GetDiskFreeSpaceExA(path.c_str(), &available, &total, nullptr)) return std::nullopt;
  return DiskSpace{available.QuadPart, total.QuadPart};
}

std::unique_ptr<SystemFacts> WindowsQuerySystem::Facts(std::string_view bitnessMode) {
  // Each call builds a fresh facts object, so cached facts last only as long as the caller keeps
  // it.
  return query_win::MakeWindowsFacts(platform::ParseBitness(bitnessMode));
}

std::string WindowsQuerySystem::FolderPath(const FolderLocation& folder, std::string_view bitnessMode) {
  return query_win::FolderPathOf(folder, platform::ParseBitness(bitnessMode));
}

void RegisterWindowsQueryCommands(CommandTable& table) {
  // One seam object is shared by whatever RegisterQueryCommands keeps it for.
  RegisterQueryCommands(table, std::make_shared<WindowsQuerySystem>());
}

}  // namespace vantrel::script
