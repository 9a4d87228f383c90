#pragma once
// Property texts of the Windows controls, read and written through the shared property values so
// that every control understands "True", "$00FF0000" or "clBtnFace" the same way.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vantrel/dialogs/property_values.h"

namespace vantrel::dialogs::win {

// "True" / "False" as an owned text (a property read returns one).
std::string BoolText(bool value);
// A colour as the property values encode it (system colours flagged); ColorRef resolves it.
std::optional<std::uint32_t> ColorFromText(std::string_view text);
COLORREF ColorRef(std::uint32_t color);
// True for clNone / clDefault, which draw nothing of their own.
bool IsNoColor(std::uint32_t color);

}  // namespace vantrel::dialogs::win
