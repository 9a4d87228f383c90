#pragma once
// Texts between the engine's 8-bit system code page and the UTF-16 that COM and a few Windows
// calls need.

#include <string>
#include <string_view>

namespace vantrel::platform {

std::wstring WideFromAnsi(std::string_view text);
// Characters the code page lacks become the system's default character.
std::string AnsiFromWide(std::wstring_view text);

}  // namespace vantrel::platform
