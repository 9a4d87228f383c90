/*
 * Reads and writes the compiled script payload, a CR LF text whose sections appear in the fixed
 * order of kSections, and gives indexed and numeric access to its fields. Each table entry holds a
 * member pointer. A string field takes exactly one line. A Lines list runs up to a line holding
 * just "$". The parameter list reads like a list but turns dollar escapes back into "$". Reader
 * and writer walk the same table, so changing an entry changes the format on both sides.
 */
#include "vantrel/script/compiled_script.h"

#include <charconv>

namespace vantrel::script {

namespace {

using CS = CompiledScript;

// An index past the end gives an empty view instead of throwing.
std::string_view At(const Lines& lines, std::size_t i) noexcept {
  return i < lines.size() ? std::string_view(lines[i]) : std::string_view();
}

// One leading '+' is dropped; the rest must parse completely, so "", "+", "12x" and values beyond
// int64 give nullopt.
std::optional<std::int64_t> ParseDecimal(std::string_view text) noexcept {
  std::int64_t value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last || first == last) return std::nullopt;
  return value;
}

// Case is ignored, so "$dollar$" also counts as an escape.
bool IsDollarEscape(std::string_view line) noexcept {
  return IEquals(line, "$DOLLAR$") || IEquals(line, "$WILD_DOLLAR$");
}

// Splits the payload into lines: CR LF or a bare LF ends a line; a last line without a line end
// still counts.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // Returns false once the text is used up, so a final line break adds no empty line: "a\r\nb"
  // yields "a" and "b", and "a\n" yields only "a".
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    std::size_t next = end == std::string_view::npos ? text_.size() : end + 1;
    if (end == std::string_view::npos) end = text_.size();
    if (end > pos_ && text_[end - 1] == '\r') --end;
    line = text_.substr(pos_, end - pos_);
    pos_ = next;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The "$" terminator is consumed but not stored; if the payload ends first, the list just stops,
// without error.
void ReadList(LineReader& reader, Lines& out) {
  std::string_view line;
  while (reader.Next(line)) {
    if (line == "$") return;
    out.emplace_back(line);
  }
}

// A CR or LF would split the value into extra lines on reading and shift every later section.
void CheckLine(std::string_view line, const SectionInfo& section) {
  if (line.find_first_of("\r\n") != std::string_view::npos) {
    throw ScriptFormatError("section " + std::to_string(section.number) + " (" + std::string(section.name) +
                            "): a value holds a line break; write it as $NEWLINE$");
  }
}

}  // namespace

// Array order is the payload order; the numbers are used only in error messages.
const std::array<SectionInfo, 27> kSections = {{
    {1, "commands", &CS::commandNames},
    {2, "command-ids", &CS::commandIds},
    {3, "parameters", &CS::parameters},
    {4, "disable-flags", &CS::disableFlags},
    {5, "product-code", &CS::productCode},
    {6, "title", &CS::title},
    {7, "plugin-names", &CS::pluginNames},
    {8, "company", &CS::company},
    {9, "contact", &CS::contact},
    {10, "help-link", &CS::helpLink},
    {11, "update-info-url", &CS::updateInfoUrl},
    {12, "comments", &CS::comments},
    {13, "version", &CS::version},
    {14, "media-keys", &CS::mediaKeys},
    {15, "plugin-folders", &CS::pluginFolders},
    {16, "build-kind", &CS::buildKind},
    {17, "component-sizes", &CS::componentSizes},
    {18, "revision-code", &CS::revisionCode},
    {19, "media-placement", &CS::mediaPlacement},
    {20, "language-dialog", &CS::languageDialog},
    {21, "default-language", &CS::defaultLanguage},
    {22, "command-headers", &CS::commandHeaders},
    {23, "build-constants", &CS::buildConstants},
    {24, "file-name-code-page", &CS::fileNameCodePage},
    {25, "source-map", &CS::sourceMap},
    {26, "native-progress-total", &CS::nativeProgressTotal},
    {27, "native-file-table", &CS::nativeFileTable},
}};

std::string_view CompiledScript::CommandName(std::size_t i) const noexcept { return At(commandNames, i); }
std::string_view CompiledScript::CommandId(std::size_t i) const noexcept { return At(commandIds, i); }
std::string_view CompiledScript::DisableFlag(std::size_t i) const noexcept { return At(disableFlags, i); }
std::string_view CompiledScript::PluginFolder(std::size_t i) const noexcept { return At(pluginFolders, i); }
std::string_view CompiledScript::SourceMapEntry(std::size_t i) const noexcept { return At(sourceMap, i); }

// Looks the command up by its identifier from commandIds; an index past them returns a shared
// empty string.
const std::string& CompiledScript::Parameter(std::size_t i, std::size_t k) const {
  static const std::string kEmpty;
  if (i >= commandIds.size()) return kEmpty;
  return parameters.Get(commandIds[i], k);
}

std::optional<std::int64_t> CompiledScript::BuildKindValue() const noexcept { return ParseDecimal(buildKind); }
std::optional<std::int64_t> CompiledScript::FileNameCodePageValue() const noexcept {
  return ParseDecimal(fileNameCodePage);
}
std::optional<std::int64_t> CompiledScript::NativeProgressTotalValue() const noexcept {
  return ParseDecimal(nativeProgressTotal);
}

// If the payload ends early, later string fields keep their defaults and later lists stay empty.
CompiledScript ReadCompiledScript(std::string_view payload) {
  CompiledScript script;
  LineReader reader(payload);
  for (const SectionInfo& section : kSections) {
    if (auto line = std::get_if<std::string CS::*>(&section.member)) {
      std::string_view text;
      if (reader.Next(text)) script.**line = std::string(text);
    } else if (auto list = std::get_if<Lines CS::*>(&section.member)) {
      ReadList(reader, script.**list);
    } else {
      Lines params;
      ReadList(reader, params);
      for (auto& p : params) {
        // Undoes the writer's escape, since a literal "$" line would have ended the list.
        if (IsDollarEscape(p)) p = "$";
      }
      script.parameters = ParameterList(std::move(params));
    }
  }
  // Passes the identifiers read from the command-ids section to the parameter list once all
  // sections are read.
  script.parameters.SetRecordIdentifiers(script.commandIds);
  return script;
}

// Throws ScriptFormatError rather than write any value that would not read back the same.
std::string WriteCompiledScript(const CompiledScript& script) {
  std::string out;
  auto put = [&out](std::string_view line) {
    out.append(line);
    out.append("\r\n");
  };
  for (const SectionInfo& section : kSections) {
    if (auto line = std::get_if<std::string CS::*>(&section.member)) {
      CheckLine(script.**line, section);
      put(script.**line);
      continue;
    }
    const bool isParameters = std::holds_alternative<ParameterList CS::*>(section.member);
    const Lines& lines = isParameters ? (script.*std::get<ParameterList CS::*>(section.member)).Lines()
                                      : script.*std::get<Lines CS::*>(section.member);
    for (const auto& l : lines) {
      CheckLine(l, section);
      // A parameter "$" is written as "$DOLLAR$"; a parameter that already spells an escape, in
      // any case, would read back as "$", so it is refused.
      if (isParameters && l == "$") {
        put("$DOLLAR$");
      } else if (isParameters && IsDollarEscape(l)) {
        throw ScriptFormatError("parameters: the value \"" + l + "\" would read back as \"$\"");
      } else if (l == "$") {
        throw ScriptFormatError("section " + std::to_string(section.number) + " (" + std::string(section.name) +
                                "): a line holding just \"$\" would end the list");
      } else {
        put(l);
      }
    }
    put("$");
  }
  return out;
}

namespace {
int HexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Each byte is XORed with the low eight bits of its index, then read as hex pairs. Example: "A2"
// becomes 'A'^0 = 'A' and '2'^1 = '3', giving low nibble 0xA and high nibble 0x3, so byte 0x3A.
std::string DescrambleMediaKey(std::string_view scrambled) {
  std::string plain(scrambled);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    plain[i] = static_cast<char>(static_cast<unsigned char>(plain[i]) ^ static_cast<unsigned char>(i & 0xFF));
  }
  // Pairs of hex digits, low nibble first. A trailing odd digit or a non-hex pair is dropped.
  std::string key;
  key.reserve(plain.size() / 2);
  for (std::size_t i = 0; i + 1 < plain.size(); i += 2) {
    const int low = HexValue(plain[i]);
    const int high = HexValue(plain[i + 1]);
    if (low < 0 || high < 0) continue;
    key.push_back(static_cast<char>((high << 4) | low));
  }
  return key;
}

// Inverse of DescrambleMediaKey: byte 0x3A becomes "A3" (uppercase, low nibble first), and XOR
// with each index then gives "A2".
std::string ScrambleMediaKey(std::string_view key) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(key.size() * 2);
  for (char c : key) {
    const auto b = static_cast<unsigned char>(c);
    hex.push_back(kDigits[b & 0x0F]);
    hex.push_back(kDigits[b >> 4]);
  }
  for (std::size_t i = 0; i < hex.size(); ++i) {
    hex[i] = static_cast<char>(static_cast<unsigned char>(hex[i]) ^ static_cast<unsigned char>(i & 0xFF));
  }
  return hex;
}

}  // namespace vantrel::script
