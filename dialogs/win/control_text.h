#pragma once
// Property texts of the Windows controls: the forms a property inspector writes (True/False,
// decimal or $hex integers, colour identifiers) read into values and written back.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::dialogs::win {

std::optional<bool> BoolFromText(std::string_view text);
inline std::string BoolText(bool value) { return value ? "True" : "False"; }
std::optional<int> IntFromText(std::string_view text);
// A colour value as stored in definitions: a name ("clBtnFace"), decimal, or "$00BBGGRR".
// System colours keep their 0xFF0000nn form; ColorRef resolves them.
std::optional<std::int32_t> ColorFromText(std::string_view text);
COLORREF ColorRef(std::int32_t color);
// True for clNone / clDefault, which draw nothing of their own.
bool IsNoColor(std::int32_t color);

}  // namespace vantrel::dialogs::win
