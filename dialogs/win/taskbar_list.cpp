/*
 * Wraps the shell's taskbar list object to show progress, an overlay icon and one thumbnail button
 * on a window's taskbar entry. The constructor creates the object only when the COM apartment
 * member is usable and HrInit succeeds. Otherwise list_ stays empty, and each setter then does
 * nothing and AddThumbnailButton returns false. Windows arrive as integers and are cast back to
 * handles, with 0 ignored.
 */
#include "vantrel/dialogs/win/taskbar_list.h"

#include <algorithm>
#include <string>

namespace vantrel::dialogs::win {

namespace {

HWND WindowOf(std::intptr_t window) { return reinterpret_cast<HWND>(window); }

// Shared icons (LR_SHARED) belong to the system: nobody destroys them.
HICON SetupIcon() {
  // Icon resource 1 of the running executable at small-icon size; the stock application icon
  // serves when the executable has none.
  HICON icon =
      static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1), IMAGE_ICON,
                                      ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  return icon != nullptr ? icon : ::LoadIconA(nullptr, IDI_APPLICATION);
}

std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  // A failed conversion returns 0, and std::max keeps that from becoming a bad size, which gives
  // an empty string.
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  if (length > 0) ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  return wide;
}

}  // namespace

TaskbarList::TaskbarList() : icon_(SetupIcon()) {
  if (!apartment_.Usable()) return;
  platform::ComPtr<ITaskbarList3> list;
  if (FAILED(
          ::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, list.put_void())) ||
      !list || FAILED(list->HrInit())) {
    return;
  }
  // Stored only after HrInit succeeds, so a non-empty list_ is always initialized.
  list_ = std::move(list);
}

TaskbarList::~TaskbarList() = default;

void TaskbarList::SetState(std::intptr_t window, TaskbarState state) {
  // The state is cast straight to TBPFLAG, so TaskbarState's values are passed on as taskbar flags
  // unchanged.
  if (list_ && window != 0) (void)list_->SetProgressState(WindowOf(window), static_cast<TBPFLAG>(state));
}

void TaskbarList::SetValue(std::intptr_t window, std::uint64_t completed, std::uint64_t total) {
  if (list_ && window != 0) (void)list_->SetProgressValue(WindowOf(window), completed, total);
}

void TaskbarList::SetOverlay(std::intptr_t window, bool on, std::string_view description) {
  if (!list_ || window == 0) return;
  const std::wstring text = Wide(description);
  (void)list_->SetOverlayIcon(WindowOf(window), on ? icon_ : nullptr, on ? text.c_str() : nullptr);
}

bool TaskbarList::AddThumbnailButton(std::intptr_t window, std::string_view tooltip) {
  if (!list_ || window == 0) return false;
  THUMBBUTTON button{};
  button.dwMask = static_cast<THUMBBUTTONMASK>(THB_ICON | THB_TOOLTIP | THB_FLAGS);
  button.iId = kThumbnailButtonId;
  button.hIcon = icon_;
  button.dwFlags = THBF_ENABLED;
  const std::wstring tip = Wide(tooltip);
  // Leaves the last element of the zero-initialized szTip untouched as the terminator, so a longer
  // tooltip keeps only its first size - 1 characters.
  const std::size_t length = std::min(tip.size(), std::size(button.szTip) - 1);
  std::copy_n(tip.begin(), length, button.szTip);
  return SUCCEEDED(list_->ThumbBarAddButtons(WindowOf(window), 1, &button));
}

}  // namespace vantrel::dialogs::win
