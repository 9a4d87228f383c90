#pragma once
// Win32 failures carried with context: the failing call and its real arguments once at the origin,
// one sentence per caller on the way up.

#include <windows.h>

#include <stdexcept>
#include <string>

namespace vantrel::platform {

// The system's text for an error code, without the trailing line break ("" when there is none).
std::string Win32ErrorText(DWORD code);

class Win32Error : public std::runtime_error {
 public:
  // what() = "<context>, error <code>" plus the system text when there is one.
  Win32Error(const std::string& context, DWORD code);
  DWORD code() const noexcept { return code_; }

 private:
  DWORD code_;
};

// Throws Win32Error(context, GetLastError()) when ok is FALSE. Takes a BOOL only: an LSTATUS or an
// HRESULT cannot be passed by mistake.
void ThrowIfFalse(BOOL ok, const std::string& context);
// Throws Win32Error(context, status) when status is not ERROR_SUCCESS (registry calls).
void ThrowIfStatus(LSTATUS status, const std::string& context);

}  // namespace vantrel::platform
