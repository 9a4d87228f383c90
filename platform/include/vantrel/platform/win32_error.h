#pragma once
// Win32 failures carried with context: the failing call and its real arguments once at the origin,
// one sentence per caller on the way up.

#include <windows.h>

#include <concepts>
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

// Throws Win32Error(context, GetLastError()).
[[noreturn]] void ThrowLastError(const std::string& context);

// Throws Win32Error(context, GetLastError()) when ok is FALSE. The last error means something only
// after a call that answers BOOL, so nothing else is taken: an LSTATUS or HRESULT (0 on success)
// would read as failure, and a bool has no last error behind it.
template <std::same_as<BOOL> T>
void ThrowIfFalse(T ok, const std::string& context) {
  if (!ok) ThrowLastError(context);
}
// Throws Win32Error(context, status) when status is not ERROR_SUCCESS (registry calls). An LSTATUS
// only: a BOOL here would turn success into failure.
template <std::same_as<LSTATUS> T>
void ThrowIfStatus(T status, const std::string& context) {
  if (status != ERROR_SUCCESS) throw Win32Error(context, static_cast<DWORD>(status));
}

}  // namespace vantrel::platform
