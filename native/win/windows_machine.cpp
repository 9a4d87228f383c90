#include "vantrel/native/win/windows_machine.h"

#include "vantrel/platform/system_library.h"
#include "vantrel/platform/unique_resource.h"
#include "windows_machine_impl.h"

namespace vantrel::native::win {

namespace {

constexpr bool kProcessIs64Bit = sizeof(void*) == 8;

using RedirectionOff = BOOL(WINAPI*)(PVOID*);
using RedirectionRevert = BOOL(WINAPI*)(PVOID);

// The two redirection calls, or nullptr where there is no redirection to switch: in the 64-bit
// engine, on 32-bit Windows, and on systems too old to have the calls (bound at run time so that
// the program still starts there).
struct RedirectionCalls {
  RedirectionOff off = nullptr;
  RedirectionRevert revert = nullptr;
};

const RedirectionCalls& Redirection() noexcept {
  static const RedirectionCalls calls = [] {
    RedirectionCalls found;
    if constexpr (!kProcessIs64Bit) {
      if (!platform::IsWindows64Bit()) return found;
      HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
      if (kernel == nullptr) return found;
      found.off = platform::GetProc<RedirectionOff>(kernel, "Wow64DisableWow64FsRedirection");
      found.revert = platform::GetProc<RedirectionRevert>(kernel, "Wow64RevertWow64FsRedirection");
      if (found.off == nullptr || found.revert == nullptr) found = {};
    }
    return found;
  }();
  return calls;
}

}  // namespace

ErrorCode LastErrorCode() noexcept {
  const DWORD code = ::GetLastError();
  return code != 0 ? code : ERROR_GEN_FAILURE;
}

WindowsMachine::~WindowsMachine() { SwitchRedirection(false); }

void WindowsMachine::SetBitness(std::string_view mode) {
  bitness_ = platform::ParseBitness(mode);
  SwitchRedirection(bitness_ == platform::Bitness::X64);
}

void WindowsMachine::SwitchRedirection(bool off) noexcept {
  const RedirectionCalls& calls = Redirection();
  if (calls.off == nullptr) return;
  const DWORD thread = ::GetCurrentThreadId();
  if (off) {
    // Redirection belongs to a thread and the machine serves one thread at a time: the state kept
    // is that of the last thread that switched it off, and only that thread switches it back on.
    if (redirectionOff_ && redirectionThread_ == thread) return;
    void* old = nullptr;
    if (calls.off(&old)) {
      redirectionOff_ = true;
      redirectionOld_ = old;
      redirectionThread_ = thread;
    }
  } else if (redirectionOff_ && redirectionThread_ == thread) {
    calls.revert(redirectionOld_);
    redirectionOff_ = false;
  }
}

std::string WindowsMachine::ErrorText(ErrorCode code) const {
  char* buffer = nullptr;
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  platform::UniqueLocalMemory owner(buffer);
  std::string text(buffer != nullptr ? buffer : "", length);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::shared_ptr<Machine> MakeWindowsMachine() { return std::make_shared<WindowsMachine>(); }

}  // namespace vantrel::native::win
