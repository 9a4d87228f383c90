// INI files of the Windows machine, through the profile API.
#include <vector>

#include "windows_machine_impl.h"

namespace vantrel::native::win {

namespace {

// The buffer a value is read into: a longer value is cut there.
constexpr DWORD kProfileBufferSize = 266240;
// Handed as the default: the profile API answers an absent key and an empty value alike ("")
// otherwise. No file value can hold the control characters.
constexpr char kAbsent[] = "\x01\x02vantrel-absent\x02\x01";

}  // namespace

std::optional<std::string> WindowsMachine::ReadIni(std::string_view file, std::string_view section,
                                                   std::string_view key) {
  std::vector<char> buffer(kProfileBufferSize);
  const DWORD length = ::GetPrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(), kAbsent,
                                                  buffer.data(), kProfileBufferSize, std::string(file).c_str());
  std::string value(buffer.data(), length);
  if (value == kAbsent) return std::nullopt;
  return value;
}

ErrorCode WindowsMachine::WriteIni(std::string_view file, std::string_view section, std::string_view key,
                                   const std::optional<std::string>& value) {
  const BOOL ok = ::WritePrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                                               value ? value->c_str() : nullptr, std::string(file).c_str());
  return ok ? kOk : LastErrorCode();
}

}  // namespace vantrel::native::win
