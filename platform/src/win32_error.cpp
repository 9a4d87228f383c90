/*
 * Builds Win32Error messages from the caller's context, the numeric error code and the system's
 * text for that code. Win32ErrorText also serves on its own for the trimmed system text.
 */
#include "vantrel/platform/win32_error.h"

#include "vantrel/platform/unique_resource.h"

namespace vantrel::platform {

std::string Win32ErrorText(DWORD code) {
  char* buffer = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  UniqueLocalMemory owner(buffer);
  // FormatMessageA allocates the buffer with LocalAlloc when it succeeds. When it fails, the
  // buffer stays null and length is 0, which gives empty text.
  std::string text(buffer != nullptr ? buffer : "", length);
  // System messages end in a period and a line break. These are trimmed so the text fits inside
  // the parentheses that Describe adds.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

namespace {
std::string Describe(const std::string& context, DWORD code) {
  // Context "cannot open a.txt" with code 5 gives "cannot open a.txt, error 5 (...)", with the
  // system text in the parentheses. When no text is found, the parentheses are left out.
  std::string message = context + ", error " + std::to_string(code);
  const std::string text = Win32ErrorText(code);
  if (!text.empty()) message += " (" + text + ")";
  return message;
}
}  // namespace

Win32Error::Win32Error(const std::string& context, DWORD code) : std::runtime_error(Describe(context, code)), code_(code) {}

void ThrowLastError(const std::string& context) { throw Win32Error(context, ::GetLastError()); }

}  // namespace vantrel::platform
