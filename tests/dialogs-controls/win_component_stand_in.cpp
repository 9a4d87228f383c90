// The component base reduced to what the extended controls call, for as long as the real one is
// not in the tree.
#include "vantrel/dialogs/win/win_component.h"

#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {

// Records only the context's dpi, which HitTest uses to scale the bounds.
void WinComponent::Create(const CreateContext& context) { dpi_ = context.dpi; }

bool WinComponent::HitTest(POINT point) const {
  // PtInRect counts the left and top edges as inside but not the right and bottom ones.
  const RECT bounds = ScaledBounds(dpi_);
  return ::PtInRect(&bounds, point) != FALSE;
}

std::optional<std::string> WinComponent::Property(std::string_view name) const { return ModelComponent::Property(name); }

bool WinComponent::SetProperty(std::string_view name, std::string_view text) {
  // When the model holds no Visible value yet, it is first defined as "True" and then the base
  // setter applies the text.
  if (script::IEquals(name, prop::kVisible) && !Property(name)) DefineProperty(name, "True");
  return ModelComponent::SetProperty(name, text);
}

HWND WinComponent::CreateChild(const CreateContext& context, const char* windowClass, DWORD style, DWORD exStyle) {
  dpi_ = context.dpi;
  const RECT bounds = ScaledBounds(context.dpi);
  // Caption falls back to Text, then to an empty string.
  const std::string caption = Property(prop::kCaption).value_or(Property(prop::kText).value_or(""));
  // A missing Visible counts as shown, and so does any value except a case-insensitive "False".
  const bool visible = !script::IEquals(Property(prop::kVisible).value_or("True"), "False");
  HWND window = ::CreateWindowExA(exStyle, windowClass, caption.c_str(), style | WS_CHILD | (visible ? WS_VISIBLE : 0),
                                  bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                                  context.parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(context.id)),
                                  ::GetModuleHandleA(nullptr), nullptr);
  // The font is sent only when creation succeeded and the context has one; FALSE asks for no
  // immediate redraw.
  if (window != nullptr && context.font != nullptr) ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(context.font), FALSE);
  SetHandle(window);
  return window;
}

RECT WinComponent::ScaledBounds(int dpi) const {
  auto number = [&](std::string_view name) {
    const std::string text = Property(name).value_or("0");
    // Property values are in 96-dpi units, so Left 100 at 144 dpi gives 150; missing or
    // non-numeric text gives 0.
    return ::MulDiv(std::atoi(text.c_str()), dpi, 96);
  };
  const int left = number(prop::kLeft);
  const int top = number(prop::kTop);
  // Width and height are scaled on their own and added, so Width 75 at 144 dpi adds 113, since
  // MulDiv rounds 112.5.
  return RECT{left, top, left + number(prop::kWidth), top + number(prop::kHeight)};
}

}  // namespace vantrel::dialogs::win
