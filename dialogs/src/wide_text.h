#pragma once
// Wide strings of a form stream are UTF-16 and may hold lone surrogates. In memory they are kept as
// generalised UTF-8 (a lone surrogate is encoded like any other code point of its value), so that
// any payload converts back to the very same units.

#include <string>
#include <string_view>

namespace vantrel::dialogs::detail {

std::string Utf16ToWtf8(std::u16string_view units);
// Bytes that do not form a sequence become U+FFFD; valid input round-trips exactly.
std::u16string Wtf8ToUtf16(std::string_view text);
// Appends the generalised UTF-8 of one code point (at most 0x10FFFF).
void AppendWtf8(std::string& out, char32_t codePoint);

}  // namespace vantrel::dialogs::detail
