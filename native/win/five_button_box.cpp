#include "vantrel/native/win/five_button_box.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <vector>

#include "vantrel/platform/unique_resource.h"

namespace vantrel::native::win {

namespace {

// Layout in dialog units, as the system's own message boxes space things.
constexpr int kMargin = 7;
constexpr int kGap = 4;
constexpr int kButtonHeight = 14;
constexpr int kButtonMinWidth = 50;
constexpr int kButtonPadding = 12;  // beside the label, both sides together
constexpr int kTextMaxWidth = 330;
constexpr int kIconTextGap = 10;

constexpr std::array<int, 5> kButtonIds = {kBoxYesId, kBoxNoId, kBoxCancelId, kBoxNoToAllId, kBoxYesToAllId};

struct BoxRequest {
  BoxKind kind;
  std::string text;
  std::string caption;
  const FiveButtonLabels* labels;
};

// Lone carriage returns break lines in the engine's texts; the static control wants CR LF.
std::string WithLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    result.push_back(text[i]);
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) result.push_back('\n');
  }
  return result;
}

// An in-memory dialog template: the dialog, then one item per control, each DWORD-aligned. Texts
// are set after creation with the 8-bit calls, so the template carries none.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, WORD items) {
    DLGTEMPLATE head{};
    head.style = style;
    head.cdit = items;
    Append(&head, sizeof head);
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the dialog class
    words_.push_back(0);  // no title
    words_.push_back(8);  // DS_SETFONT: point size, then the face
    for (const wchar_t* c = L"MS Shell Dlg"; *c != L'\0'; ++c) words_.push_back(static_cast<WORD>(*c));
    words_.push_back(0);
  }

  void AddItem(WORD id, WORD windowClass, DWORD style) {
    if (words_.size() % 2 != 0) words_.push_back(0);
    DLGITEMTEMPLATE item{};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.id = id;
    Append(&item, sizeof item);
    words_.push_back(0xFFFF);
    words_.push_back(windowClass);
    words_.push_back(0);  // no title
    words_.push_back(0);  // no creation data
  }

  const DLGTEMPLATE* Get() const noexcept { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Append(const void* data, std::size_t size) {
    const auto* w = static_cast<const WORD*>(data);
    words_.insert(words_.end(), w, w + size / sizeof(WORD));
  }
  std::vector<WORD> words_;
};

constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;

// The size the control's font gives text (measured on the screen, which the box is drawn on).
SIZE TextExtent(HWND control, const std::string& text, int maxWidth, UINT flags) {
  platform::UniqueScreenDc dc(::GetDC(nullptr));
  if (!dc) return SIZE{maxWidth, 0};
  HGDIOBJ old = ::SelectObject(dc.get(), reinterpret_cast<HGDIOBJ>(::SendMessageA(control, WM_GETFONT, 0, 0)));
  RECT r{0, 0, maxWidth, 0};
  ::DrawTextA(dc.get(), text.empty() ? " " : text.c_str(), -1, &r, flags | DT_CALCRECT);
  ::SelectObject(dc.get(), old);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

int DialogUnitsX(HWND box, int units) {
  RECT r{0, 0, units, 0};
  ::MapDialogRect(box, &r);
  return r.right;
}

int DialogUnitsY(HWND box, int units) {
  RECT r{0, 0, 0, units};
  ::MapDialogRect(box, &r);
  return r.bottom;
}

// Places the controls around the measured text and the labels, then centres the box over its
// owner (or the screen).
void Layout(HWND box, const BoxRequest& request) {
  const FiveButtonLabels& labels = *request.labels;
  ::SetWindowTextA(box, request.caption.c_str());
  const std::array<const std::string*, 5> texts = {&labels.yes, &labels.no, &labels.cancel, &labels.noToAll,
                                                   &labels.yesToAll};
  for (std::size_t i = 0; i < kButtonIds.size(); ++i) ::SetDlgItemTextA(box, kButtonIds[i], texts[i]->c_str());

  HWND iconControl = ::GetDlgItem(box, kBoxIconId);
  HICON icon = ::LoadIconA(nullptr, request.kind == BoxKind::kError ? IDI_ERROR : IDI_QUESTION);
  ::SendMessageA(iconControl, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  const int iconSize = ::GetSystemMetrics(SM_CXICON);

  HWND textControl = ::GetDlgItem(box, kBoxTextId);
  const std::string text = WithLineBreaks(request.text);
  ::SetWindowTextA(textControl, text.c_str());
  // Broken like an edit control breaks: a path longer than the line is cut into lines, rather than
  // widening the box past the screen.
  const SIZE textSize = TextExtent(textControl, text, DialogUnitsX(box, kTextMaxWidth),
                                   DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL);

  const int margin = DialogUnitsX(box, kMargin);
  const int marginY = DialogUnitsY(box, kMargin);
  const int gap = DialogUnitsX(box, kGap);
  const int buttonHeight = DialogUnitsY(box, kButtonHeight);
  int buttonWidth = DialogUnitsX(box, kButtonMinWidth);
  for (std::size_t i = 0; i < kButtonIds.size(); ++i) {
    const SIZE label = TextExtent(::GetDlgItem(box, kButtonIds[i]), *texts[i], 0x7FFF, DT_SINGLELINE);
    buttonWidth = std::max(buttonWidth, static_cast<int>(label.cx) + DialogUnitsX(box, kButtonPadding));
  }
  const int buttonsWidth = 5 * buttonWidth + 4 * gap;
  const int textLeft = margin + iconSize + DialogUnitsX(box, kIconTextGap);
  const int contentWidth = std::max(textLeft + static_cast<int>(textSize.cx) + margin, buttonsWidth + 2 * margin);
  const int contentTop = marginY;
  const int contentHeight = std::max(iconSize, static_cast<int>(textSize.cy));
  const int buttonTop = contentTop + contentHeight + DialogUnitsY(box, 2 * kMargin);
  const int clientHeight = buttonTop + buttonHeight + marginY;

  ::SetWindowPos(iconControl, nullptr, margin, contentTop, iconSize, iconSize, SWP_NOZORDER | SWP_NOACTIVATE);
  const int textTop = contentTop + (textSize.cy < iconSize ? (iconSize - textSize.cy) / 2 : 0);
  ::SetWindowPos(textControl, nullptr, textLeft, textTop, textSize.cx, textSize.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  int left = (contentWidth - buttonsWidth) / 2;
  for (int id : kButtonIds) {
    ::SetWindowPos(::GetDlgItem(box, id), nullptr, left, buttonTop, buttonWidth, buttonHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    left += buttonWidth + gap;
  }

  RECT frame{0, 0, contentWidth, clientHeight};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrA(box, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrA(box, GWL_EXSTYLE)));
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT area{};
  HWND owner = ::GetWindow(box, GW_OWNER);
  if (owner == nullptr || !::IsWindowVisible(owner) || ::IsIconic(owner) || !::GetWindowRect(owner, &area)) {
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  }
  RECT work{};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  int x = area.left + (area.right - area.left - width) / 2;
  int y = area.top + (area.bottom - area.top - height) / 2;
  x = std::max(static_cast<int>(work.left), std::min(x, static_cast<int>(work.right) - width));
  y = std::max(static_cast<int>(work.top), std::min(y, static_cast<int>(work.bottom) - height));
  ::SetWindowPos(box, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK BoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Nothing may leave a dialog procedure by exception: a box that cannot be laid out answers
      // Cancel.
      try {
        Layout(box, *reinterpret_cast<const BoxRequest*>(lParam));
      } catch (...) {
        ::EndDialog(box, kBoxCancelId);
        return TRUE;
      }
      ::SetFocus(::GetDlgItem(box, kBoxYesId));
      return FALSE;  // the focus is set
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (HIWORD(wParam) == BN_CLICKED && std::find(kButtonIds.begin(), kButtonIds.end(), id) != kButtonIds.end()) {
        ::EndDialog(box, id);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

BoxAnswer ShowFiveButtonBox(std::intptr_t owner, BoxKind kind, std::string_view text, std::string_view caption,
                            const FiveButtonLabels& labels) {
  DialogTemplate dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_SETFOREGROUND, 7);
  dialog.AddItem(kBoxIconId, kStaticClass, SS_ICON);
  dialog.AddItem(kBoxTextId, kStaticClass, SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL);
  bool first = true;
  for (int id : kButtonIds) {
    dialog.AddItem(static_cast<WORD>(id), kButtonClass,
                   WS_TABSTOP | (first ? BS_DEFPUSHBUTTON | WS_GROUP : BS_PUSHBUTTON));
    first = false;
  }
  const BoxRequest request{kind, std::string(text), std::string(caption), &labels};
  const INT_PTR answer =
      ::DialogBoxIndirectParamA(::GetModuleHandleA(nullptr), dialog.Get(), reinterpret_cast<HWND>(owner), BoxProcedure,
                                reinterpret_cast<LPARAM>(&request));
  switch (answer) {
    case kBoxYesId:
      return BoxAnswer::kYes;
    case kBoxNoId:
      return BoxAnswer::kNo;
    case kBoxNoToAllId:
      return BoxAnswer::kNoToAll;
    case kBoxYesToAllId:
      return BoxAnswer::kYesToAll;
    default:
      return BoxAnswer::kCancel;  // Cancel, closed, or the box could not be shown
  }
}

}  // namespace vantrel::native::win
