#pragma once
// "Get System Settings": setting numbers 0 to 90 and what each answers. The answers are computed
// here from facts that the Windows layer reads from the machine (SystemFacts), so the thresholds,
// version tables and combinations are the same code on every host and are tested without Windows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vantrel/script/commands/query_file_version.h"
#include "vantrel/script/commands/query_os_version.h"

namespace vantrel::script {

inline constexpr int kLastSystemSetting = 90;

struct ScreenFacts {
  int width = 0;             // pixels
  int height = 0;
  int bitsPerPixel = 0;      // colour depth
  int dotsPerInch = -1;      // horizontal; -1 when it cannot be read
};

enum class ProcessorArchitecture { X86, Ia64, Amd64, Unknown };

// What the settings are computed from. Each member is asked only when a setting needs it.
class SystemFacts {
 public:
  virtual ~SystemFacts() = default;

  virtual bool IsAdministrator() = 0;
  virtual std::uint64_t TotalPhysicalMemory() = 0;  // bytes
  virtual ScreenFacts Screen() = 0;
  virtual OsVersion Version() = 0;
  // The user-interface language of the system (the translation of the version resource of the
  // system's "winver.exe") and that language's name; nullopt / empty when unknown.
  virtual std::optional<std::uint32_t> UiLanguage() = 0;
  virtual std::string LanguageName(std::uint32_t language) = 0;
  virtual std::string RegisteredOwner() = 0;
  virtual std::string RegisteredOrganization() = 0;
  // Version of the system's "shdocvw.dll"; nullopt when the file or its version is missing.
  virtual std::optional<FourPartVersion> ShellBrowserVersion() = 0;
  // Web server (major, minor); nullopt when its key is missing.
  virtual std::optional<VersionPair> WebServerVersion() = 0;
  // The web server's anonymous account for the host in IISHOST; empty when it cannot be read.
  virtual std::string WebServerAnonymousUser(std::string_view host) = 0;
  virtual std::string UserName() = 0;
  virtual std::string ComputerName() = 0;
  virtual std::string UserDomain() = 0;
  // "ADMIN", "POWER", "USER", "GUEST" or "ERROR".
  virtual std::string PrivilegeLevel() = 0;
  virtual bool IsWindows64Bit() = 0;
  virtual bool IsTabletPc() = 0;
  virtual bool IsMediaCenter() = 0;
  virtual bool UnderVmware() = 0;
  virtual bool UnderVirtualPc() = 0;
  // The "Version" text of the installed Internet Explorer; nullopt when missing.
  virtual std::optional<std::string> InternetExplorerVersion() = 0;
  // Mainboard manufacturer and product joined by a blank; empty when unknown.
  virtual std::string BaseBoard() = 0;
  virtual ProcessorArchitecture Architecture() = 0;
  virtual bool IsElevated() = 0;
};

// The text of setting number (TRUE/FALSE unless the setting gives a value); nullopt outside 0 to
// 90, where the command leaves its variable unchanged. webServerHost is the value of IISHOST.
std::optional<std::string> EvaluateSystemSetting(std::int64_t number, SystemFacts& facts,
                                                 std::string_view webServerHost);

}  // namespace vantrel::script
