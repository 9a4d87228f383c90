// Value conventions shared by every command: references, the truth test, line breaks and build
// constants.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/script/ascii.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script {

namespace {

constexpr std::string_view kNewlineMarker = "$NEWLINE$";

// Build constants that refer to each other would otherwise alternate, or grow, for ever. Real
// constants are a word or a path; these limits are far above them.
constexpr int kMaxConstantRounds = 32;
constexpr std::size_t kMaxConstantExpandedBytes = std::size_t{1} << 20;

// Replaces every case-insensitive occurrence of pattern, left to right, without rescanning the
// replacement. Nullopt when the result would grow past limit.
std::optional<std::string> IReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement,
                                       std::size_t limit = std::string::npos) {
  std::string out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = IFind(text, pattern, from);
    if (at == std::string_view::npos) break;
    if (out.size() + (at - from) + replacement.size() > limit) return std::nullopt;
    out.append(text.substr(from, at - from));
    out.append(replacement);
    from = at + pattern.size();
  }
  if (from == 0) return std::string(text);
  if (out.size() + (text.size() - from) > limit) return std::nullopt;
  out.append(text.substr(from));
  return out;
}

}  // namespace

std::string_view ReferenceName(std::string_view text) noexcept {
  if (text.size() < 2 || text.front() != '$') return {};
  const std::size_t closing = text.find('$', 1);
  if (closing != text.size() - 1) return {};
  return text.substr(1, text.size() - 2);
}

std::string_view VariableName(std::string_view text) noexcept {
  const std::string_view name = ReferenceName(text);
  return name.empty() ? text : name;
}

bool IsReferenceTo(std::string_view text, std::string_view name) noexcept {
  return text.size() == name.size() + 2 && text.front() == '$' && text.back() == '$' &&
         IEquals(text.substr(1, name.size()), name);
}

bool IsTrue(std::string_view value) noexcept { return IEquals(value, "TRUE") || value == "-1"; }

std::string_view BoolText(bool value) noexcept { return value ? "TRUE" : "FALSE"; }

std::string NewlineToText(std::string_view text) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("\r\n", from)) != std::string_view::npos; from = at + 2) {
    out.append(text.substr(from, at - from));
    out.append(kNewlineMarker);
  }
  out.append(text.substr(from));
  return out;
}

std::string TextToNewline(std::string_view text) { return *IReplaceAll(text, kNewlineMarker, "\r\n"); }

std::string ExpandBuildConstants(std::string_view text, const std::vector<std::string>& nameValuePairs) {
  std::string current(text);
  for (int round = 0; round < kMaxConstantRounds; ++round) {
    if (current.find('#') == std::string::npos) break;
    std::string next = current;
    for (std::size_t i = 0; i + 1 < nameValuePairs.size(); i += 2) {
      if (next.find('#') == std::string::npos) break;
      const std::string pattern = "#" + nameValuePairs[i] + "#";
      auto replaced = IReplaceAll(next, pattern, nameValuePairs[i + 1], kMaxConstantExpandedBytes);
      if (!replaced) return current;
      next = std::move(*replaced);
    }
    if (next == current) break;
    current = std::move(next);
  }
  return current;
}

}  // namespace vantrel::script
