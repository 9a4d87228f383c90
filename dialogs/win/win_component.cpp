/*
 * Wraps a dialog model component either as a real child window or as a windowless piece that its
 * parent paints. Bounds are stored in 96-DPI units and scaled by the recorded DPI whenever a
 * window is placed or a parent area is invalidated. When a window exists, reads of Enabled,
 * Visible, Caption/Text and the bounds come from the window; otherwise they come from the model.
 * Writes go through SetProperty to SetWindowProperty, which stores the value and then updates the
 * window or repaints the parent's area. Create or CreateChild records parent, DPI and dialog font,
 * and the window finds its component through a window property that CreateChild sets and the
 * destructor removes.
 */
#include "vantrel/dialogs/win/win_component.h"

#include <array>
#include <string>

#include "control_text.h"
#include "vantrel/dialogs/property_values.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {

namespace {

// The window property through which a control's window finds its component.
constexpr const char* kComponentProperty = "VantrelComponent";

// A stored value for any of these gives the component its own font in ApplyFont, and SetProperty
// accepts them even when the definition did not store them.
constexpr std::array<std::string_view, 5> kFontProperties{"Font.Name", "Font.Height", "Font.Size", "Font.Style",
                                                          prop::kFontCharset};

bool IsBoundsProperty(std::string_view name) {
  return script::IEquals(name, prop::kLeft) || script::IEquals(name, prop::kTop) ||
         script::IEquals(name, prop::kWidth) || script::IEquals(name, prop::kHeight);
}

// MulDiv rounds to nearest: 100 at 120 DPI gives 125.
int Scale(int value, int dpi) { return ::MulDiv(value, dpi, 96); }

bool IsColorProperty(std::string_view name) {
  return script::IEquals(name, prop::kColor) || script::IEquals(name, "Font.Color");
}

// A number is tried first, so "2" gives 2 before any name is compared; the 0..255 range is checked
// by the caller.
std::optional<int> CharsetFromText(std::string_view text) {
  if (const auto number = ParseInt32(text)) return *number;
  static constexpr std::array<std::pair<std::string_view, int>, 4> kNames{{{"ANSI_CHARSET", ANSI_CHARSET},
                                                                           {"DEFAULT_CHARSET", DEFAULT_CHARSET},
                                                                           {"SYMBOL_CHARSET", SYMBOL_CHARSET},
                                                                           {"OEM_CHARSET", OEM_CHARSET}}};
  for (const auto& [name, code] : kNames) {
    if (script::IEquals(name, text)) return code;
  }
  return std::nullopt;
}

std::string WindowText(HWND window) {
  const int length = ::GetWindowTextLengthA(window);
  // One extra byte for the terminating null that GetWindowTextA writes; the result is trimmed to
  // what was copied, or emptied on failure.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = ::GetWindowTextA(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

}  // namespace

WinComponent::WinComponent(const FormObject& object) : ModelComponent(object) {
  for (const auto& [name, text] :
       {std::pair{prop::kEnabled, "True"}, std::pair{prop::kVisible, "True"}, std::pair{prop::kLeft, "0"},
        std::pair{prop::kTop, "0"}, std::pair{prop::kWidth, "0"}, std::pair{prop::kHeight, "0"}}) {
    // Defaults are added only when missing, so values from the definition win, and the bounds
    // reads below can always find a stored value.
    if (Stored(name) == nullptr) DefineProperty(name, text);
  }
}

WinComponent::~WinComponent() {
  // The property is removed only while the window exists and still names this component; a
  // property naming another component is left in place.
  if (handle_ != nullptr && ::IsWindow(handle_) && ::GetPropA(handle_, kComponentProperty) == this) {
    ::RemovePropA(handle_, kComponentProperty);
  }
}

WinComponent* WinComponent::FromHandle(HWND window) noexcept {
  return window == nullptr ? nullptr : static_cast<WinComponent*>(::GetPropA(window, kComponentProperty));
}

void WinComponent::Create(const CreateContext& context) {
  CreateWindowless(context);
  ApplyFont();
}

void WinComponent::CreateWindowless(const CreateContext& context) {
  parent_ = context.parent;
  dpi_ = context.dpi;
  dialogFont_ = context.font;
}

RECT WinComponent::ScaledBounds(int dpi) const {
  const auto number = [&](std::string_view name) {
    const std::string* text = Stored(name);
    // Missing or unparsable values count as 0.
    return text == nullptr ? 0 : ParseInt32(*text).value_or(0);
  };
  const int left = number(prop::kLeft);
  const int top = number(prop::kTop);
  // Right and bottom are scaled from the summed edge rather than adding a scaled width, so edges
  // stay consistent: left 10, width 15 at 144 DPI gives left 15 and right Scale(25) = 38.
  return RECT{Scale(left, dpi), Scale(top, dpi), Scale(left + number(prop::kWidth), dpi),
              Scale(top + number(prop::kHeight), dpi)};
}

HWND WinComponent::CreateChild(const CreateContext& context, const char* windowClass, DWORD style, DWORD exStyle) {
  CreateWindowless(context);
  const RECT bounds = ScaledBounds(context.dpi);
  style |= WS_CHILD;
  // Visible and Enabled default to true when unset or unparsable.
  if (ParseBool(Property(prop::kVisible).value_or("True")).value_or(true)) style |= WS_VISIBLE;
  if (!ParseBool(Property(prop::kEnabled).value_or("True")).value_or(true)) style |= WS_DISABLED;
  std::string text;
  // Caption takes precedence over Text as the initial window text.
  if (const std::string* caption = Stored(prop::kCaption)) {
    text = *caption;
  } else if (const std::string* value = Stored(prop::kText)) {
    text = *value;
  }
  handle_ = ::CreateWindowExA(exStyle, windowClass, text.c_str(), style, bounds.left, bounds.top,
                              bounds.right - bounds.left, bounds.bottom - bounds.top, context.parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(context.id)), ::GetModuleHandleA(nullptr),
                              nullptr);
  // On failure handle_ stays null, so the component keeps answering from the model like a
  // windowless one.
  if (handle_ == nullptr) return nullptr;
  ::SetPropA(handle_, kComponentProperty, this);
  ApplyFont();
  return handle_;
}

HFONT WinComponent::Font() const noexcept { return ownFont_ ? static_cast<HFONT>(ownFont_.get()) : dialogFont_; }

void WinComponent::ApplyFont() {
  // ParentFont set to true suppresses any own font, even when font properties are stored.
  const bool parentFont = ParseBool(Property("ParentFont").value_or("False")).value_or(false);
  bool own = false;
  for (std::string_view name : kFontProperties) own = own || Stored(name) != nullptr;
  platform::UniqueGdiObject font;
  // The base LOGFONT is copied from the dialog font, so no own font can be built before a dialog
  // font is known.
  if (own && !parentFont && dialogFont_ != nullptr) {
    LOGFONTA base{};
    ::GetObjectA(dialogFont_, sizeof base, &base);
    LOGFONTA wanted = base;
    if (const std::string* height = Stored("Font.Height")) {
      // Font.Height is a 96-DPI pixel height and is only scaled; it wins over Font.Size.
      if (const auto value = ParseInt32(*height)) wanted.lfHeight = Scale(*value, dpi_);
    } else if (const std::string* size = Stored("Font.Size")) {
      // Points become a negative character height: 8 pt at 96 DPI gives -MulDiv(8, 96, 72) = -11.
      if (const auto value = ParseInt32(*size)) wanted.lfHeight = -::MulDiv(*value, dpi_, 72);
    }
    // The definition's old default face stands for the system's dialog face.
    if (const std::string* face = Stored("Font.Name");
        face != nullptr && !face->empty() && !script::IEquals(*face, "MS Sans Serif") && face->size() < LF_FACESIZE) {
      lstrcpynA(wanted.lfFaceName, face->c_str(), LF_FACESIZE);
    }
    if (const std::string* style = Stored(prop::kFontStyle)) {
      if (const auto styles = ParseFontStyles(*style)) {
        wanted.lfWeight = (*styles & kFontBold) != 0 ? FW_BOLD : FW_NORMAL;
        wanted.lfItalic = (*styles & kFontItalic) != 0;
        wanted.lfUnderline = (*styles & kFontUnderline) != 0;
        wanted.lfStrikeOut = (*styles & kFontStrikeOut) != 0;
      }
    }
    if (const std::string* charset = Stored(prop::kFontCharset)) {
      if (const auto code = CharsetFromText(*charset); code && *code >= 0 && *code <= 255) {
        wanted.lfCharSet = static_cast<BYTE>(*code);
      }
    }
    // A new font is created only if something differs from the dialog font; otherwise font stays
    // empty and the dialog font is used.
    if (wanted.lfHeight != base.lfHeight || wanted.lfWeight != base.lfWeight || wanted.lfItalic != base.lfItalic ||
        wanted.lfUnderline != base.lfUnderline || wanted.lfStrikeOut != base.lfStrikeOut ||
        wanted.lfCharSet != base.lfCharSet || lstrcmpiA(wanted.lfFaceName, base.lfFaceName) != 0) {
      font.reset(::CreateFontIndirectA(&wanted));
    }
  }
  // The window lets go of the old font before it is deleted.
  if (handle_ != nullptr) {
    ::SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font.get() : dialogFont_), TRUE);
  }
  // An empty font here drops any previous own font, which returns Font() to the dialog font.
  ownFont_ = std::move(font);
  // A windowless component has no window to repaint, so its area on the parent is invalidated.
  if (handle_ == nullptr) InvalidateOnParent();
}

void WinComponent::InvalidateOnParent() const {
  if (parent_ == nullptr) return;
  const RECT bounds = ScaledBounds(dpi_);
  ::InvalidateRect(parent_, &bounds, TRUE);
}

bool WinComponent::HitTest(POINT point) const {
  // Hidden or disabled components are never hit.
  if (!ParseBool(Property(prop::kVisible).value_or("True")).value_or(true)) return false;
  if (!ParseBool(Property(prop::kEnabled).value_or("True")).value_or(true)) return false;
  const RECT bounds = ScaledBounds(dpi_);
  return ::PtInRect(&bounds, point) != FALSE;
}

std::optional<std::string> WinComponent::Property(std::string_view name) const {
  if (handle_ == nullptr) return ModelComponent::Property(name);
  if (script::IEquals(name, prop::kEnabled)) return BoolText(::IsWindowEnabled(handle_) != FALSE);
  if (script::IEquals(name, prop::kVisible)) {
    return BoolText((::GetWindowLongPtrA(handle_, GWL_STYLE) & WS_VISIBLE) != 0);
  }
  // The window text is reported only for the one of Caption or Text that the definition stored.
  if ((script::IEquals(name, prop::kCaption) || script::IEquals(name, prop::kText)) && Stored(name) != nullptr) {
    return WindowText(handle_);
  }
  if (IsBoundsProperty(name)) {
    RECT rect{};
    ::GetWindowRect(handle_, &rect);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(handle_), reinterpret_cast<POINT*>(&rect), 2);
    const auto unscale = [&](LONG value) { return std::to_string(::MulDiv(value, 96, dpi_)); };
    if (script::IEquals(name, prop::kLeft)) return unscale(rect.left);
    if (script::IEquals(name, prop::kTop)) return unscale(rect.top);
    if (script::IEquals(name, prop::kWidth)) return unscale(rect.right - rect.left);
    return unscale(rect.bottom - rect.top);
  }
  return ModelComponent::Property(name);
}

bool WinComponent::SetProperty(std::string_view name, std::string_view text) {
  // Unstored properties may be set only when they are font or colour properties; anything else
  // returns false.
  if (Stored(name) == nullptr) {
    // Font details are properties of every control even when the definition kept the defaults.
    bool fontProperty = false;
    for (std::string_view known : kFontProperties) fontProperty = fontProperty || script::IEquals(known, name);
    // So are the colours, which the parent's colour stands for until one is given.
    if (!fontProperty && !IsColorProperty(name)) return false;
  }
  return SetWindowProperty(name, text);
}

bool WinComponent::SetWindowProperty(std::string_view name, std::string_view text) {
  if (script::IEquals(name, prop::kEnabled) || script::IEquals(name, prop::kVisible)) {
    const auto value = ParseBool(text);
    if (!value) return false;
    // The stored text is normalised through BoolText whatever spelling was parsed.
    DefineProperty(name, BoolText(*value));
    if (handle_ != nullptr) {
      if (script::IEquals(name, prop::kEnabled)) {
        ::EnableWindow(handle_, *value ? TRUE : FALSE);
      } else {
        ::ShowWindow(handle_, *value ? SW_SHOWNA : SW_HIDE);
      }
    } else {
      InvalidateOnParent();
    }
    return true;
  }
  if (IsBoundsProperty(name)) {
    const auto value = ParseInt32(text);
    if (!value) return false;
    // Current bounds are read through Property, so a live window's real position is the base; the
    // constructor's defaults keep the dereference valid.
    const auto current = [&](std::string_view bound) { return ParseInt32(*Property(bound)).value_or(0); };
    RECT bounds{current(prop::kLeft), current(prop::kTop), 0, 0};
    bounds.right = bounds.left + current(prop::kWidth);
    bounds.bottom = bounds.top + current(prop::kHeight);
    const LONG width = bounds.right - bounds.left;
    const LONG height = bounds.bottom - bounds.top;
    // Moving keeps the size: left 10 and width 50, then Left 30, gives left 30 and right 80.
    if (script::IEquals(name, prop::kLeft)) bounds = {*value, bounds.top, *value + width, bounds.bottom};
    if (script::IEquals(name, prop::kTop)) bounds = {bounds.left, *value, bounds.right, *value + height};
    if (script::IEquals(name, prop::kWidth)) bounds.right = bounds.left + *value;
    if (script::IEquals(name, prop::kHeight)) bounds.bottom = bounds.top + *value;
    MoveTo(bounds);
    return true;
  }
  if (script::IEquals(name, prop::kCaption) || script::IEquals(name, prop::kText)) {
    DefineProperty(name, text);
    if (handle_ != nullptr) {
      ::SetWindowTextA(handle_, std::string(text).c_str());
    } else {
      InvalidateOnParent();
    }
    return true;
  }
  if (IsColorProperty(name)) {
    if (!ColorFromText(text)) return false;
    DefineProperty(name, text);
    // An explicit Color ends inheritance, but only when ParentColor was already stored.
    if (script::IEquals(name, prop::kColor) && Stored("ParentColor") != nullptr) DefineProperty("ParentColor", "False");
    if (handle_ != nullptr) {
      // A container's children may be painted in its colour.
      ::RedrawWindow(handle_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
    } else {
      InvalidateOnParent();
    }
    return true;
  }
  for (std::string_view known : kFontProperties) {
    if (!script::IEquals(known, name)) continue;
    // Each font value is validated before it is stored, so ApplyFont only sees values that parse.
    if (script::IEquals(name, prop::kFontCharset) && !CharsetFromText(text)) return false;
    if (script::IEquals(name, prop::kFontStyle) && !ParseFontStyles(text)) return false;
    if ((script::IEquals(name, "Font.Height") || script::IEquals(name, "Font.Size")) && !ParseInt32(text)) {
      return false;
    }
    DefineProperty(name, text);
    ApplyFont();
    return true;
  }
  // Anything not handled here goes to the model unchanged.
  return ModelComponent::SetProperty(name, text);
}

void WinComponent::MoveTo(const RECT& bounds96) {
  // A windowless component invalidates its old area before storing and its new area after, so both
  // get repainted.
  if (handle_ == nullptr) InvalidateOnParent();
  DefineProperty(prop::kLeft, std::to_string(bounds96.left));
  DefineProperty(prop::kTop, std::to_string(bounds96.top));
  DefineProperty(prop::kWidth, std::to_string(bounds96.right - bounds96.left));
  DefineProperty(prop::kHeight, std::to_string(bounds96.bottom - bounds96.top));
  if (handle_ == nullptr) {
    InvalidateOnParent();
    return;
  }
  // The window is placed from the just-stored 96-DPI values, rescaled to the current DPI.
  const RECT scaled = ScaledBounds(dpi_);
  ::SetWindowPos(handle_, nullptr, scaled.left, scaled.top, scaled.right - scaled.left, scaled.bottom - scaled.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinComponent::FocusNextInTabOrder() {
  if (handle_ == nullptr || parent_ == nullptr) return;
  const auto tabOrder = [](const WinComponent& component) {
    // TabOrder is read from the model rather than the window-aware Property; a missing or bad
    // value is -1, which makes next 0 and stops the search.
    return ParseInt32(component.ModelComponent::Property(prop::kTabOrder).value_or("-1")).value_or(-1);
  };
  const int next = tabOrder(*this) + 1;
  if (next <= 0) return;
  // Only siblings with a component are compared; the first with the next tab order ends the
  // search, and focus moves only if it is enabled and visible.
  for (HWND sibling = ::GetWindow(parent_, GW_CHILD); sibling != nullptr; sibling = ::GetWindow(sibling, GW_HWNDNEXT)) {
    const WinComponent* component = FromHandle(sibling);
    if (component != nullptr && component != this && tabOrder(*component) == next) {
      if (::IsWindowEnabled(sibling) && ::IsWindowVisible(sibling)) ::SetFocus(sibling);
      return;
    }
  }
}

}  // namespace vantrel::dialogs::win
