#include "control_text.h"

#include <array>
#include <charconv>
#include <utility>

#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {

namespace {

constexpr std::int32_t kSystemColor = static_cast<std::int32_t>(0xFF000000u);
constexpr std::int32_t kNone = 0x1FFFFFFF;
constexpr std::int32_t kDefault = 0x20000000;

constexpr std::array<std::pair<std::string_view, std::int32_t>, 48> kColorNames{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", kNone},
    {"clDefault", kDefault},
    {"clScrollBar", kSystemColor | COLOR_SCROLLBAR},
    {"clBackground", kSystemColor | COLOR_BACKGROUND},
    {"clActiveCaption", kSystemColor | COLOR_ACTIVECAPTION},
    {"clInactiveCaption", kSystemColor | COLOR_INACTIVECAPTION},
    {"clMenu", kSystemColor | COLOR_MENU},
    {"clWindow", kSystemColor | COLOR_WINDOW},
    {"clWindowFrame", kSystemColor | COLOR_WINDOWFRAME},
    {"clMenuText", kSystemColor | COLOR_MENUTEXT},
    {"clWindowText", kSystemColor | COLOR_WINDOWTEXT},
    {"clCaptionText", kSystemColor | COLOR_CAPTIONTEXT},
    {"clActiveBorder", kSystemColor | COLOR_ACTIVEBORDER},
    {"clInactiveBorder", kSystemColor | COLOR_INACTIVEBORDER},
    {"clAppWorkSpace", kSystemColor | COLOR_APPWORKSPACE},
    {"clHighlight", kSystemColor | COLOR_HIGHLIGHT},
    {"clHighlightText", kSystemColor | COLOR_HIGHLIGHTTEXT},
    {"clBtnFace", kSystemColor | COLOR_BTNFACE},
    {"clBtnShadow", kSystemColor | COLOR_BTNSHADOW},
    {"clGrayText", kSystemColor | COLOR_GRAYTEXT},
    {"clBtnText", kSystemColor | COLOR_BTNTEXT},
    {"clInactiveCaptionText", kSystemColor | COLOR_INACTIVECAPTIONTEXT},
    {"clBtnHighlight", kSystemColor | COLOR_BTNHIGHLIGHT},
    {"cl3DDkShadow", kSystemColor | COLOR_3DDKSHADOW},
    {"cl3DLight", kSystemColor | COLOR_3DLIGHT},
    {"clInfoText", kSystemColor | COLOR_INFOTEXT},
    {"clInfoBk", kSystemColor | COLOR_INFOBK},
    {"clHotLight", kSystemColor | COLOR_HOTLIGHT},
}};

}  // namespace

std::optional<bool> BoolFromText(std::string_view text) {
  if (script::IEquals(text, "True")) return true;
  if (script::IEquals(text, "False")) return false;
  return std::nullopt;
}

std::optional<int> IntFromText(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Hexadecimal texts cover the whole 32-bit pattern (colours such as $FF00000F).
  if (base == 16 ? value > 0xFFFFFFFFull : value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return std::nullopt;
  const auto bits = static_cast<std::int64_t>(value);
  return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(negative ? -bits : bits)));
}

std::optional<std::int32_t> ColorFromText(std::string_view text) {
  for (const auto& [name, value] : kColorNames) {
    if (script::IEquals(name, text)) return value;
  }
  if (const auto number = IntFromText(text)) return static_cast<std::int32_t>(*number);
  return std::nullopt;
}

COLORREF ColorRef(std::int32_t color) {
  if ((color & kSystemColor) == kSystemColor) return ::GetSysColor(color & 0xFF);
  if (IsNoColor(color)) return ::GetSysColor(COLOR_BTNFACE);
  return static_cast<COLORREF>(color) & 0xFFFFFF;
}

bool IsNoColor(std::int32_t color) { return color == kNone || color == kDefault; }

}  // namespace vantrel::dialogs::win
