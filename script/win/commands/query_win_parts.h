#pragma once
// Shared between the files of the query commands' Windows seam (not part of its interface).

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vantrel/platform/bitness.h"
#include "vantrel/script/commands/query_system.h"

namespace vantrel::script::query_win {

// One value, read whole whatever its size, through the given view (KEY_WOW64_* or 0).
RegistryRead ReadRegistry(HKEY root, const std::string& key, const std::string& name, REGSAM view);
// A string or expandable string value of the native view, as stored; nullopt when missing or of
// another type.
std::optional<std::string> ReadMachineString(HKEY root, const std::string& key, const std::string& name);
// A 32-bit number value of the native view; nullopt when missing or of another type.
std::optional<std::uint32_t> ReadMachineDword(HKEY root, const std::string& key, const std::string& name);

// The fixed version of a file's version resource, and the language of its first translation
// entry; nullopt when the file or the resource is missing.
std::optional<FourPartVersion> ReadFileVersion(const std::string& path);
std::optional<std::uint32_t> ReadTranslationLanguage(const std::string& path);

std::unique_ptr<XmlDocument> LoadXmlDocument(const std::string& path);

// The mainboard's manufacturer and product joined by a blank, from the management
// instrumentation; empty when it cannot be read.
std::string QueryBaseBoard();
// The hypervisor's vendor signature ("VMwareVMware", "Microsoft Hv", ...); empty on bare metal or
// when the processor does not say.
std::string HypervisorVendor();
// The web server's anonymous account for host from its directory service; empty on failure.
std::string QueryWebServerAnonymousUser(const std::string& host);

std::unique_ptr<SystemFacts> MakeWindowsFacts(platform::Bitness bitness);

std::string FolderPathOf(const FolderLocation& folder, platform::Bitness bitness);

}  // namespace vantrel::script::query_win
