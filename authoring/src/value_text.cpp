/*
 * Converts single-line values of the text sources to and from their written form. A value is
 * either raw, with its outer blanks and tabs trimmed, or double-quoted with backslash escapes.
 * NeedsQuotes and QuoteValue choose and write a form that DecodeValue reads back unchanged.
 * ForEachSourceLine splits a source into numbered lines for the parsers.
 */
#include "vantrel/authoring/value_text.h"

namespace vantrel::authoring {

namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }
bool IsControl(unsigned char c) noexcept { return c < 0x20 || c == 0x7F; }

int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts the escapes \\, \", \t and \xHH, and only blanks may follow the closing quote. For
// example, "a\x41" followed by a space decodes to "aA".
std::variant<std::string, ValueSyntaxError> DecodeQuoted(std::string_view text) {
  // text starts with the opening quote.
  std::string out;
  std::size_t i = 1;
  for (;;) {
    if (i >= text.size()) return ValueSyntaxError{"quoted value has no closing '\"'"};
    const char c = text[i];
    if (c == '"') break;
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return ValueSyntaxError{"quoted value has no closing '\"'"};
    const char e = text[i + 1];
    switch (e) {
      case '\\':
      case '"':
        out += e;
        i += 2;
        break;
      case 't':
        out += '\t';
        i += 2;
        break;
      case 'x': {
        // The index checks keep a value ending right after "\x" from reading past the text.
        const int high = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        const int low = i + 3 < text.size() ? HexDigit(text[i + 3]) : -1;
        if (high < 0 || low < 0) return ValueSyntaxError{"'\\x' needs two hex digits in a quoted value"};
        out += static_cast<char>(high << 4 | low);
        i += 4;
        break;
      }
      default:
        return ValueSyntaxError{std::string("unknown escape '\\") + e +
                                "' in a quoted value (use \\\\ for a backslash)"};
    }
  }
  if (!TrimBlanks(text.substr(i + 1)).empty()) {
    return ValueSyntaxError{"text after the closing '\"' of a quoted value"};
  }
  return out;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) noexcept {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Splits at LF and drops one CR before it, numbering lines from 0. "a\r\nb\n" gives (0, "a") and
// (1, "b"). A final newline adds no empty line, and empty text gives no calls.
void ForEachSourceLine(std::string_view text, const std::function<void(int number, std::string_view content)>& line) {
  std::size_t pos = 0;
  for (int number = 0; pos < text.size(); ++number) {
    std::size_t end = text.find('\n', pos);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view content = text.substr(pos, end - pos);
    if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
    line(number, content);
    pos = next;
  }
}

std::variant<std::string, ValueSyntaxError> DecodeValue(std::string_view text, bool allowQuoted) {
  const std::string_view trimmed = TrimBlanks(text);
  if (allowQuoted && !trimmed.empty() && trimmed.front() == '"') return DecodeQuoted(trimmed);
  return std::string(trimmed);
}

// Empty reads back as empty raw. Outer blanks would be trimmed, and a leading '"' in a field value
// would be taken as quoting. Control characters other than tab, line breaks among them, cannot
// stay raw.
bool NeedsQuotes(std::string_view value, bool isFieldValue) noexcept {
  if (value.empty()) return false;
  if (IsBlank(value.front()) || IsBlank(value.back())) return true;
  if (isFieldValue && value.front() == '"') return true;
  for (char c : value) {
    if (c != '\t' && IsControl(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

// Escapes backslash, quote, tab and other control characters, writing the control characters as
// upper-case \xHH. Bytes from 0x80 up are copied unchanged.
std::string QuoteValue(std::string_view value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (IsControl(b)) {
      out += "\\x";
      out += kDigits[b >> 4];
      out += kDigits[b & 0x0F];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace vantrel::authoring
