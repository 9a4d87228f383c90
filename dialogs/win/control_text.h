#pragma once
// Property texts of the Windows controls, read and written through the shared property values so
// that every control understands "True", "$00FF0000" or "clBtnFace" the same way.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::dialogs::win {

std::optional<bool> BoolFromText(std::string_view text);
std::string BoolText(bool value);
std::optional<int> IntFromText(std::string_view text);
// A colour as the property values encode it (system colours flagged); ColorRef resolves it.
std::optional<std::uint32_t> ColorFromText(std::string_view text);
COLORREF ColorRef(std::uint32_t color);
// True for clNone / clDefault, which draw nothing of their own.
bool IsNoColor(std::uint32_t color);

}  // namespace vantrel::dialogs::win
