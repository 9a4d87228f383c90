#include "vantrel/dialogs/dialog_text.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "vantrel/script/ascii.h"

namespace vantrel::dialogs {

namespace {

bool IsDelimiter(char c) { return c == '\\' || c == ':'; }

// The folder part of a path: the last backslash goes unless it belongs to a root ("C:\", "\\"),
// a drive ("C:") stays itself. Empty when the path has no folder part at all.
std::string FolderOf(std::string_view path) {
  const std::size_t last = path.find_last_of("\\:");
  if (last == std::string_view::npos) return {};
  std::size_t keep = last + 1;
  if (last > 0 && path[last] == '\\' && !IsDelimiter(path[last - 1])) keep = last;
  return std::string(path.substr(0, keep));
}

constexpr std::array<std::pair<std::string_view, int>, 19> kCharsets{{
    {"ANSI_CHARSET", 0},          {"DEFAULT_CHARSET", 1},      {"SYMBOL_CHARSET", 2},    {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128},    {"HANGEUL_CHARSET", 129},    {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},      {"TURKISH_CHARSET", 162}, {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},      {"ARABIC_CHARSET", 178},     {"BALTIC_CHARSET", 186},  {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},        {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
}};

}  // namespace

std::string CollapseBackslashes(std::string_view text) {
  std::string collapsed;
  collapsed.reserve(text.size() + 1);
  if (text.starts_with("\\\\")) collapsed += '\\';
  for (std::size_t i = 0; i < text.size(); ++i) {
    collapsed += text[i];
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') ++i;
  }
  return collapsed;
}

std::string NearestExistingFolder(std::string_view targetDir,
                                  const std::function<bool(const std::string&)>& directoryExists) {
  std::string path = CollapseBackslashes(targetDir);
  // Each step shortens the path or stops, so this bound is never reached; it only makes that obvious.
  for (std::size_t steps = 0; steps <= targetDir.size() + 2; ++steps) {
    // Nothing to start from is not the root of the current drive.
    if (path.empty() || directoryExists(path)) return path;
    std::string_view trimmed = path;
    if (trimmed.ends_with('\\')) trimmed.remove_suffix(1);
    std::string parent = FolderOf(trimmed);
    if (parent.empty()) return {};
    if (!parent.ends_with('\\')) parent += '\\';
    if (parent == path) return path;
    path = std::move(parent);
  }
  return path;
}

std::string FormatSize(std::int64_t bytes, std::string_view bytesUnit, std::string_view kbUnit,
                       std::string_view mbUnit) {
  // Unsigned magnitude: the most negative count has no positive counterpart.
  const bool negative = bytes < 0;
  std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
  std::string_view unit = bytesUnit;
  if (!negative && bytes >= 1073741824) {
    magnitude /= 1048576;
    unit = mbUnit;
  } else if (!negative && bytes >= 1048576) {
    magnitude /= 1024;
    unit = kbUnit;
  }
  const std::string digits = std::to_string(magnitude);
  std::string text = negative ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  text += ' ';
  text += unit;
  return text;
}

std::optional<int> CharsetOverrideCode(std::string_view value) {
  const std::string name = CollapseBackslashes(value);
  for (const auto& [charsetName, code] : kCharsets) {
    if (script::IEquals(charsetName, name)) return code;
  }
  return std::nullopt;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += "\r\n";
    joined += lines[i];
  }
  return joined;
}

}  // namespace vantrel::dialogs
