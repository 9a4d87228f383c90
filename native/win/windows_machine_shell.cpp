// Shell links and the environment broadcast of the Windows machine.
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include "vantrel/platform/ansi_text.h"
#include "vantrel/platform/com_apartment.h"
#include "vantrel/platform/com_ptr.h"
#include "windows_machine_impl.h"

namespace vantrel::native::win {

namespace {

using platform::ComPtr;

// How long each window may take over the setting change before the broadcast passes it by.
constexpr UINT kBroadcastTimeoutMs = 200;

ErrorCode FromHresult(HRESULT result) noexcept {
  if (HRESULT_FACILITY(result) == FACILITY_WIN32) return static_cast<ErrorCode>(HRESULT_CODE(result));
  return static_cast<ErrorCode>(result);
}

}  // namespace

ErrorCode WindowsMachine::CreateShortcut(const ShortcutSpec& shortcut) {
  // The calling thread may be the apply thread, which has no apartment of its own.
  platform::ComApartment apartment;
  if (!apartment.Usable()) return FromHresult(apartment.Result());
  ComPtr<IShellLinkA> link;
  HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.put_void());
  if (FAILED(result)) return FromHresult(result);
  // A target that does not exist yet is accepted (S_FALSE): files may be installed after the link.
  if (FAILED(result = link->SetPath(shortcut.target.c_str()))) return FromHresult(result);
  if (FAILED(result = link->SetArguments(shortcut.arguments.c_str()))) return FromHresult(result);
  if (FAILED(result = link->SetWorkingDirectory(shortcut.workingFolder.c_str()))) return FromHresult(result);
  if (FAILED(result = link->SetDescription(shortcut.description.c_str()))) return FromHresult(result);
  if (FAILED(result = link->SetShowCmd(shortcut.showCommand))) return FromHresult(result);
  if (!shortcut.iconFile.empty()) {
    if (FAILED(result = link->SetIconLocation(shortcut.iconFile.c_str(), shortcut.iconIndex))) {
      return FromHresult(result);
    }
  }
  ComPtr<IPersistFile> file = link.As<IPersistFile>(IID_IPersistFile);
  if (!file) return ERROR_NOT_SUPPORTED;
  const std::wstring path = platform::WideFromAnsi(shortcut.linkFile);
  result = file->Save(path.c_str(), TRUE);
  return SUCCEEDED(result) ? kOk : FromHresult(result);
}

void WindowsMachine::BroadcastEnvironmentChange() {
  // The text travels by pointer, so only a sending call can carry it to other processes (posting
  // calls refuse pointers below WM_USER). A hung window is skipped at once and a slow one after
  // the short time limit, so the broadcast never holds the apply thread for long. The UTF-16 call:
  // the system converts the text for 8-bit windows, while Wine's 8-bit broadcast hands the 8-bit
  // bytes on as UTF-16 and the windows receive garbage.
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG,
                        kBroadcastTimeoutMs, &ignored);
}

}  // namespace vantrel::native::win
