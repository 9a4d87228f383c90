/*
 * Windows-side wrappers over the shared property value helpers: boolean text and colour parsing
 * pass straight through, and ColorRef turns a parsed colour into a COLORREF.
 */
#include "control_text.h"

#include "vantrel/dialogs/property_values.h"

namespace vantrel::dialogs::win {

std::string BoolText(bool value) { return std::string(dialogs::BoolText(value)); }

std::optional<std::uint32_t> ColorFromText(std::string_view text) { return ParseColor(text); }

COLORREF ColorRef(std::uint32_t color) {
  // clNone and clDefault paint as the button face, a system colour is looked up by its index, and
  // any other value keeps its low 24 bits.
  if (IsNoColor(color)) return ::GetSysColor(COLOR_BTNFACE);
  if (IsSystemColor(color)) return ::GetSysColor(SystemColorIndex(color));
  return static_cast<COLORREF>(color & 0xFFFFFFu);
}

bool IsNoColor(std::uint32_t color) { return color == kColorNone || color == kColorDefault; }

}  // namespace vantrel::dialogs::win
