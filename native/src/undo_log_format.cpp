// The line format of the four undo log files: one field per line, CR LF, and the escape that keeps
// a line break inside a field from splitting a record (described in undo_log.h).

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

#include "vantrel/native/undo_log.h"
#include "vantrel/script/comma_text.h"

namespace vantrel::native {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

constexpr bool IsBreak(char c) noexcept { return c == '\r' || c == '\n'; }

bool HasBreak(std::string_view text) noexcept {
  return text.find_first_of(kLineEnd) != std::string_view::npos;
}

void AppendQuotedRun(std::string& out, std::string_view run) {
  out += '"';
  for (char c : run) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// One item holding line breaks: quoted runs with #13 and #10 between them.
void AppendEscapedItem(std::string& out, std::string_view item) {
  const std::size_t first = std::min(item.find_first_of(kLineEnd), item.size());
  AppendQuotedRun(out, item.substr(0, first));
  for (std::size_t pos = first; pos < item.size();) {
    if (IsBreak(item[pos])) {
      out += item[pos] == '\r' ? "#13" : "#10";
      ++pos;
    } else {
      const std::size_t end = std::min(item.find_first_of(kLineEnd, pos), item.size());
      AppendQuotedRun(out, item.substr(pos, end - pos));
      pos = end;
    }
  }
}

// The line of a list of items: the comma-text writer's text when no item holds a line break.
std::string EscapedCommaText(const std::vector<std::string>& items) {
  bool anyBreak = false;
  for (const auto& item : items) anyBreak = anyBreak || HasBreak(item);
  if (!anyBreak) return script::ToCommaText(items);
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += ',';
    if (HasBreak(items[i])) {
      AppendEscapedItem(out, items[i]);
    } else if (!items[i].empty()) {
      // As the comma-text writer writes it inside a list.
      out += script::ToCommaText({items[i]});
    }
  }
  return out;
}

// Reads the escaped form back into items; nullopt when the line is not in that grammar. The
// caller still checks that the writer makes the same line of the items.
std::optional<std::vector<std::string>> ReadEscapedItems(std::string_view line) {
  std::vector<std::string> items;
  std::size_t pos = 0;
  for (;;) {
    std::string& item = items.emplace_back();
    if (pos < line.size() && line[pos] == '"') {
      // A chain of quoted runs and codes.
      for (;;) {
        if (pos < line.size() && line[pos] == '"') {
          ++pos;
          for (;;) {
            if (pos == line.size()) return std::nullopt;
            const char c = line[pos++];
            if (c != '"') {
              item += c;
            } else if (pos < line.size() && line[pos] == '"') {
              item += '"';
              ++pos;
            } else {
              break;
            }
          }
        } else if (line.substr(pos, 3) == "#13") {
          item += '\r';
          pos += 3;
        } else if (line.substr(pos, 3) == "#10") {
          item += '\n';
          pos += 3;
        } else {
          break;
        }
      }
    } else {
      const std::size_t end = std::min(line.find_first_of(",\"", pos), line.size());
      item.assign(line.substr(pos, end - pos));
      pos = end;
    }
    if (pos == line.size()) return items;
    if (line[pos] != ',') return std::nullopt;
    ++pos;
  }
}

}  // namespace

std::string EncodeLogLine(std::string_view field) {
  if (!HasBreak(field) && DecodeLogLine(field) == field) return std::string(field);
  // Line breaks, or a text that would read as an escaped line: the writer's form of its items.
  // Comma text that the engine wrote parses back to exactly these items.
  std::vector<std::string> items;
  if (auto strict = script::TryParseCommaText(field); strict && script::ToCommaText(*strict) == field) {
    items = std::move(*strict);
  } else {
    items = script::ParseCommaText(field);
  }
  return EscapedCommaText(items);
}

std::string DecodeLogLine(std::string_view line) {
  // Every escaped line has a code; plain lines are taken as they are.
  if (line.find('#') == std::string_view::npos || line.find('"') == std::string_view::npos) {
    return std::string(line);
  }
  const auto items = ReadEscapedItems(line);
  if (!items || EscapedCommaText(*items) != line) return std::string(line);
  bool hasBreak = false;
  for (const auto& item : *items) hasBreak = hasBreak || HasBreak(item);
  if (!hasBreak) return std::string(line);
  return script::ToCommaText(*items);
}

std::string FormatLogLines(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) {
    out += EncodeLogLine(item);
    out += kLineEnd;
  }
  return out;
}

namespace {

// Whole lines of a log file's text and where each ends (after its CR LF).
struct RawLines {
  std::vector<std::string_view> lines;
  std::vector<std::uint64_t> ends;
};

RawLines SplitLines(std::string_view text) {
  RawLines raw;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(kLineEnd, start);
    if (end == std::string_view::npos) break;
    raw.lines.push_back(text.substr(start, end - start));
    raw.ends.push_back(end + kLineEnd.size());
    start = end + kLineEnd.size();
  }
  return raw;
}

}  // namespace

std::vector<std::string> ParseLogLines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view line : SplitLines(text).lines) lines.push_back(DecodeLogLine(line));
  return lines;
}

std::int32_t ParseUndoWeight(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int32_t value = 0;
  const char* const end = digits.data() + digits.size();
  const auto [ptr, error] = std::from_chars(digits.data(), end, value);
  // from_chars takes a minus sign itself, but not a second sign after '+'.
  const bool signAfterPlus = digits.size() != text.size() && !digits.empty() && digits.front() == '-';
  if (digits.empty() || error != std::errc() || ptr != end || signAfterPlus) {
    throw std::runtime_error("'" + std::string(text) + "' is not a valid integer value (undo log weight)");
  }
  return value;
}

UndoLogTexts ParseUndoLogTexts(const std::array<std::string_view, 4>& texts) {
  std::array<RawLines, 4> raw;
  std::size_t count = std::numeric_limits<std::size_t>::max();
  for (std::size_t f = 0; f < 4; ++f) {
    raw[f] = SplitLines(texts[f]);
    count = std::min(count, raw[f].lines.size());
  }
  UndoLogTexts result;
  result.records.resize(count);
  for (std::size_t f = 0; f < 4; ++f) {
    result.keptBytes[f] = count == 0 ? 0 : raw[f].ends[count - 1];
    if (result.keptBytes[f] != texts[f].size()) result.aligned = false;
  }
  for (std::size_t r = 0; r < count; ++r) {
    UndoRecord& record = result.records[r];
    record.operation = DecodeLogLine(raw[0].lines[r]);
    record.data = DecodeLogLine(raw[1].lines[r]);
    record.weight = DecodeLogLine(raw[2].lines[r]);
    record.bitness = DecodeLogLine(raw[3].lines[r]);
  }
  return result;
}

}  // namespace vantrel::native
