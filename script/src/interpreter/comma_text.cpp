/*
 * Converts between a list of strings and one comma-separated line. Items holding blanks, control
 * characters, quotes or commas are quoted, with inner quotes doubled. ParseCommaText reads
 * leniently, while TryParseCommaText fails on an unclosed quote or on two items with no comma
 * between them.
 */
#include "vantrel/script/comma_text.h"

namespace vantrel::script {

namespace {

// Blanks and control characters: they separate items and force quoting.
constexpr bool IsSpace(char c) noexcept { return static_cast<unsigned char>(c) <= ' '; }

bool NeedsQuotes(std::string_view item) noexcept {
  for (char c : item) {
    if (IsSpace(c) || c == '"' || c == ',') return true;
  }
  return false;
}

void AppendQuoted(std::string& out, std::string_view item) {
  out += '"';
  for (char c : item) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Returns false at the first fault the strict reader rejects.
  bool Read(std::vector<std::string>& items, bool strict) {
    SkipSpace();
    while (pos_ < text_.size()) {
      const bool closed = text_[pos_] == '"' ? ReadQuoted(items.emplace_back()) : ReadPlain(items.emplace_back());
      if (strict && !closed) return false;
      SkipSpace();
      if (pos_ == text_.size()) break;
      if (text_[pos_] == ',') {
        ++pos_;
        if (pos_ == text_.size()) items.emplace_back();
        SkipSpace();
      } else if (strict) {
        return false;  // another item follows without a comma between
      }
    }
    return true;
  }

 private:
  void SkipSpace() noexcept {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }

  // A plain item stops at a blank or comma; a quote inside it is kept as text.
  bool ReadPlain(std::string& item) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsSpace(text_[pos_]) && text_[pos_] != ',') ++pos_;
    item.assign(text_.substr(start, pos_ - start));
    return true;
  }

  // False when the closing quote is missing (the item then runs to the end of the text).
  bool ReadQuoted(std::string& item) {
    ++pos_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c != '"') {
        item += c;
      } else if (pos_ < text_.size() && text_[pos_] == '"') {
        item += '"';
        ++pos_;
      } else {
        return true;
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string ToCommaText(const std::vector<std::string>& items) {
  // A lone empty item is written as "" because empty text reads back as no items; empty items
  // among others are written as nothing, as in ",x" for {"", "x"}.
  if (items.size() == 1 && items.front().empty()) return "\"\"";
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += ',';
    if (NeedsQuotes(items[i])) {
      // Example: {"a b", "c"} becomes "a b",c with only the first item quoted.
      AppendQuoted(out, items[i]);
    } else {
      out += items[i];
    }
  }
  return out;
}

std::vector<std::string> ParseCommaText(std::string_view text) {
  std::vector<std::string> items;
  Reader(text).Read(items, false);
  return items;
}

std::optional<std::vector<std::string>> TryParseCommaText(std::string_view text) {
  std::vector<std::string> items;
  if (!Reader(text).Read(items, true)) return std::nullopt;
  return items;
}

}  // namespace vantrel::script
