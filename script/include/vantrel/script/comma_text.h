#pragma once
// Comma text: the list encoding of value lists, variable dumps and the variables handed to
// plug-in libraries. Items are separated by ","; an item that contains a comma, a double quote, a
// blank or a control character is enclosed in double quotes, with every quote inside doubled. A
// list holding a single empty item is written as "" so that it differs from the empty list.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::script {

std::string ToCommaText(const std::vector<std::string>& items);

// The forgiving reader: never fails. Blanks and control characters around items are skipped, an
// unquoted item also ends at a blank or control character, an unterminated quote runs to the end
// of the text, and a comma at the very end adds an empty last item.
std::vector<std::string> ParseCommaText(std::string_view text);

// The strict reader, for text from outside the engine: nullopt for an unterminated quote or when
// anything but blanks and a comma follows an item (a closing quote, or the blank that ends an
// unquoted item). Otherwise the same items as ParseCommaText. Every text ToCommaText writes reads back to the same items.
std::optional<std::vector<std::string>> TryParseCommaText(std::string_view text);

}  // namespace vantrel::script
