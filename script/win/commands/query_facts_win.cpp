// The machine facts behind "Get System Settings" and "Get OS or SP Level".

#include <windows.h>
#include <lmcons.h>

#include <optional>
#include <string>

#include "query_win_parts.h"
#include "vantrel/platform/ansi_text.h"
#include "vantrel/platform/registry_value.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/diagnostic_log.h"

namespace vantrel::script::query_win {

namespace {

// Read through the native registry view by ReadMachineDword, so the web server's version is the
// machine's whatever the script's bitness mode.
constexpr char kWebServerKey[] = "SOFTWARE\\Microsoft\\InetStp";
constexpr char kBrowserKey[] = "SOFTWARE\\Microsoft\\Internet Explorer";

// GetVersionEx answers with the version named in the program's manifest (at most 6.2 without one);
// RtlGetVersion gives the system's real version.
OsVersion ReadOsVersion() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof info;
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");  // always mapped; nothing is loaded
  const auto rtlGetVersion =
      ntdll == nullptr ? nullptr
                       : reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
  OsVersion os;
  // RtlGetVersion returns an NTSTATUS that is 0 on success; when the function is missing or fails,
  // only the platform is set to Other and every other field keeps its default.
  if (rtlGetVersion == nullptr || rtlGetVersion(&info) != 0) {
    os.platform = OsPlatform::Other;
    return os;
  }
  switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32_NT:
      os.platform = OsPlatform::WindowsNt;
      os.build = info.dwBuildNumber;
      break;
    case VER_PLATFORM_WIN32_WINDOWS:
      os.platform = OsPlatform::Windows9x;
      os.build = LOWORD(info.dwBuildNumber);  // the high word repeats the version there
      break;
    default:
      os.platform = OsPlatform::Other;
      break;
  }
  // Major, minor and service pack are taken from the answer for every platform, including the
  // Other case of the switch.
  os.major = info.dwMajorVersion;
  os.minor = info.dwMinorVersion;
  os.servicePackText = platform::AnsiFromWide(info.szCSDVersion);
  os.servicePackMajor = info.wServicePackMajor;
  // Only a workstation product counts; server and domain controller product types give false.
  os.workstation = info.wProductType == VER_NT_WORKSTATION;
  return os;
}

// Whether the calling thread's token counts as a member of a built-in group; nullopt when the
// system cannot tell.
std::optional<bool> InGroup(WELL_KNOWN_SID_TYPE group) {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof sid;
  // SECURITY_MAX_SID_SIZE fits any SID, so this fails only when the group cannot be built at all.
  if (!::CreateWellKnownSid(group, nullptr, sid, &size)) return std::nullopt;
  BOOL member = FALSE;
  // A null token makes CheckTokenMembership check the calling thread's impersonation token, or the
  // process token when the thread is not impersonating.
  if (!::CheckTokenMembership(nullptr, sid, &member)) return std::nullopt;
  return member != FALSE;
}

platform::UniqueHandle ProcessToken() {
  platform::UniqueHandle token;
  // The reset leaves the handle empty on failure, so callers can test `!token` instead of checking
  // the error.
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) token.reset();
  return token;
}

class WindowsSystemFacts final : public SystemFacts {
 public:
  explicit WindowsSystemFacts(platform::Bitness bitness) : bitness_(bitness) {}

  // A group check that cannot be made counts as not an administrator.
  bool IsAdministrator() override { return InGroup(WinBuiltinAdministratorsSid).value_or(false); }

  std::uint64_t TotalPhysicalMemory() override {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    // 0 stands for unknown when the memory query fails.
    return ::GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
  }

  ScreenFacts Screen() override {
    ScreenFacts screen;
    screen.width = ::GetSystemMetrics(SM_CXSCREEN);
    screen.height = ::GetSystemMetrics(SM_CYSCREEN);
    if (const platform::UniqueScreenDc dc(::GetDC(nullptr)); dc) {
      // Colour depth is bits per plane times planes, for example 32 × 1 = 32; without a screen DC,
      // depth and dots per inch keep ScreenFacts' defaults.
      screen.bitsPerPixel = ::GetDeviceCaps(dc.get(), BITSPIXEL) * ::GetDeviceCaps(dc.get(), PLANES);
      screen.dotsPerInch = ::GetDeviceCaps(dc.get(), LOGPIXELSX);
    }
    return screen;
  }

  OsVersion Version() override {
    // Read once per facts object and reused by later calls.
    if (!version_) version_ = ReadOsVersion();
    return *version_;
  }

  std::optional<std::uint32_t> UiLanguage() override {
    // The user interface language is taken from the first translation entry of winver.exe in the
    // system folder that the bitness mode selects.
    return ReadTranslationLanguage(platform::SystemFolder(bitness_) + "winver.exe");
  }

  std::string LanguageName(std::uint32_t language) override {
    char name[256] = {};
    const DWORD length = ::VerLanguageNameA(language, name, sizeof name);
    // When the returned length does not fit the buffer (for example 256 for a 256-byte buffer),
    // the name is given as empty instead of truncated.
    return std::string(name, length < sizeof name ? length : 0);
  }

  std::string RegisteredOwner() override { return RegisteredUser(platform::RegisteredUserField::kOwner); }
  std::string RegisteredOrganization() override { return RegisteredUser(platform::RegisteredUserField::kOrganization); }

  std::optional<FourPartVersion> ShellBrowserVersion() override {
    return ReadFileVersion(platform::SystemFolder(bitness_) + "shdocvw.dll");
  }

  std::optional<VersionPair> WebServerVersion() override {
    // With no MajorVersion there is no web server version; a missing MinorVersion counts as 0, so
    // major 10 alone gives {10, 0}.
    const auto major = ReadMachineDword(HKEY_LOCAL_MACHINE, kWebServerKey, "MajorVersion");
    if (!major) return std::nullopt;
    return VersionPair{*major, ReadMachineDword(HKEY_LOCAL_MACHINE, kWebServerKey, "MinorVersion").value_or(0)};
  }

  std::string WebServerAnonymousUser(std::string_view host) override {
    return QueryWebServerAnonymousUser(std::string(host));
  }

  std::string UserName() override {
    char name[UNLEN + 1] = {};
    DWORD size = sizeof name;
    // On success the buffer holds a terminated name, so the string is built up to the terminator;
    // on failure the name is empty.
    return ::GetUserNameA(name, &size) ? std::string(name) : std::string();
  }

  std::string ComputerName() override {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    // On success GetComputerNameA sets size to the name's length without the terminator.
    return ::GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
  }

  std::string UserDomain() override {
    const platform::UniqueHandle token = ProcessToken();
    if (!token) return {};
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    // A size of 0 means the size query failed outright.
    if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    char name[256] = {};
    char domain[256] = {};
    DWORD nameSize = sizeof name;
    DWORD domainSize = sizeof domain;
    SID_NAME_USE use{};
    // Names or domains longer than the 255-character buffers make the lookup fail, and the domain
    // is then returned as empty.
    if (!::LookupAccountSidA(nullptr, user->User.Sid, name, &nameSize, domain, &domainSize, &use)) return {};
    return domain;
  }

  std::string PrivilegeLevel() override {
    // Groups are checked from most to least privileged, so an administrator who is also in Users
    // reports ADMIN; a check that cannot be made stops the walk with "ERROR".
    const std::pair<WELL_KNOWN_SID_TYPE, const char*> levels[] = {{WinBuiltinAdministratorsSid, "ADMIN"},
                                                                  {WinBuiltinPowerUsersSid, "POWER"},
                                                                  {WinBuiltinUsersSid, "USER"},
                                                                  {WinBuiltinGuestsSid, "GUEST"}};
    for (const auto& [group, level] : levels) {
      const auto member = InGroup(group);
      if (!member) return "ERROR";
      if (*member) return level;
    }
    // A token that belongs to none of the four groups also reports "ERROR".
    return "ERROR";
  }

  // The question scripts ask is "is this 64-bit Windows?". A 32-bit engine learns that from WOW64;
  // this one is 64-bit itself and never runs under WOW64, so it answers the question directly.
  bool IsWindows64Bit() override { return platform::IsWindows64Bit(); }

  bool IsTabletPc() override { return ::GetSystemMetrics(SM_TABLETPC) != 0; }
  bool IsMediaCenter() override { return ::GetSystemMetrics(SM_MEDIACENTER) != 0; }

  // VMware announces itself through the processor's hypervisor signature and names itself as the
  // board maker when the signature is hidden.
  bool UnderVmware() override {
    // The hypervisor signature must match exactly; otherwise the board text is searched for
    // "vmware".
    return Hypervisor() == "VMwareVMware" || IFind(BaseBoard(), "vmware") != std::string::npos;
  }

  // Virtual PC presents a Microsoft "Virtual Machine" board but, unlike its Hyper-V successors,
  // no hypervisor signature.
  bool UnderVirtualPc() override {
    const std::string board = BaseBoard();
    // A "Microsoft Corporation Virtual Machine" board gives true with no hypervisor signature and
    // false when the signature is "Microsoft Hv".
    return IFind(board, "microsoft") != std::string::npos && IFind(board, "virtual machine") != std::string::npos &&
           Hypervisor() != "Microsoft Hv";
  }

  std::optional<std::string> InternetExplorerVersion() override {
    return ReadMachineString(HKEY_LOCAL_MACHINE, kBrowserKey, "Version");
  }

  std::string BaseBoard() override {
    // Cached because the management query behind it may wait up to its timeout, and both virtual
    // machine checks ask for the board.
    if (!baseBoard_) baseBoard_ = QueryBaseBoard();
    return *baseBoard_;
  }

  ProcessorArchitecture Architecture() override {
    SYSTEM_INFO info{};
    ::GetNativeSystemInfo(&info);
    switch (info.wProcessorArchitecture) {
      case PROCESSOR_ARCHITECTURE_INTEL:
        return ProcessorArchitecture::X86;
      case PROCESSOR_ARCHITECTURE_IA64:
        return ProcessorArchitecture::Ia64;
      case PROCESSOR_ARCHITECTURE_AMD64:
        return ProcessorArchitecture::Amd64;
      default:
        return ProcessorArchitecture::Unknown;
    }
  }

  bool IsElevated() override {
    const platform::UniqueHandle token = ProcessToken();
    if (!token) return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    // Only a token query that succeeds and reports elevation gives true; a failed query counts as
    // not elevated.
    return ::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
  }

 private:
  // A fact that cannot be read answers empty, like the others; the reason goes to the log.
  static std::string RegisteredUser(platform::RegisteredUserField field) {
    try {
      return platform::ReadRegisteredUser(field);
    } catch (const std::exception& error) {
      // The leading blanks indent the reason under the command's own log lines.
      LogLine(std::string("      registered user: ") + error.what());
      return {};
    }
  }

  const std::string& Hypervisor() {
    // The processor signature is read once per facts object; both virtual machine checks use it.
    if (!hypervisor_) hypervisor_ = HypervisorVendor();
    return *hypervisor_;
  }

  // Selects the system folder in which winver.exe and shdocvw.dll are looked up.
  platform::Bitness bitness_;
  // An empty optional in these caches means the fact has not been read yet, which is distinct from
  // a fact read as empty.
  std::optional<OsVersion> version_;
  std::optional<std::string> baseBoard_;
  std::optional<std::string> hypervisor_;
};

}  // namespace

// Each object starts with empty caches, so its facts are read at most once during that object's
// life.
std::unique_ptr<SystemFacts> MakeWindowsFacts(platform::Bitness bitness) {
  return std::make_unique<WindowsSystemFacts>(bitness);
}

}  // namespace vantrel::script::query_win
