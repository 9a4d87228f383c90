#pragma once
// How one value is spelled in the source. A raw value is the text itself with the blanks at both
// ends removed. A value that starts with a double quote is a quoted value: the text between the
// quotes with the escapes \\ \" \t and \xHH (any byte). Quoted values keep what raw text cannot:
// blanks at either end, control characters, a leading double quote.

#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace vantrel::authoring {

std::string_view TrimBlanks(std::string_view text) noexcept;

// Calls line(number, content) for every line of a source file in order, numbers from 0, with the
// line end (LF or CR LF) removed: the line reading that every source form shares.
void ForEachSourceLine(std::string_view text, const std::function<void(int number, std::string_view content)>& line);

struct ValueSyntaxError {
  std::string message;
};

// Reads the text that follows a field's colon or a value line's "|" marker (quoted=false), or a
// value line that starts with a double quote (the whole line, quoted=true). A field value is quoted
// when its trimmed text starts with a double quote.
std::variant<std::string, ValueSyntaxError> DecodeValue(std::string_view text, bool allowQuoted);

// The spelling the printer uses: raw when raw text reads back the same, quoted otherwise. A field
// value must also be quoted when it starts with a double quote; a "|" value line need not.
bool NeedsQuotes(std::string_view value, bool isFieldValue) noexcept;
std::string QuoteValue(std::string_view value);

}  // namespace vantrel::authoring
