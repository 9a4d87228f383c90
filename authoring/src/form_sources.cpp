/*
 * Tells text dialog definitions from binary ones and converts between the two forms, so the
 * builder can compile text sources and the printer can show binary ones as text.
 */
#include "vantrel/authoring/form_sources.h"

#include <filesystem>
#include <span>

#include "vantrel/authoring/source_error.h"
#include "vantrel/dialogs/form_object.h"
#include "vantrel/script/ascii.h"

namespace vantrel::authoring {

namespace {

// Resource memory flags that resource compilers give raw data (movable, pure, discardable); the
// engine ignores them.
constexpr std::uint16_t kRawDataMemoryFlags = 0x1030;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view WithoutBom(std::string_view text) {
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  return text;
}

std::span<const std::uint8_t> AsBytes(std::string_view bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace

DefinitionSource ClassifyDefinitionSource(std::string_view bytes) noexcept {
  // A leading 0xFF byte marks a binary definition; this is checked before any byte-order mark is
  // stripped.
  if (!bytes.empty() && static_cast<unsigned char>(bytes.front()) == 0xFF) return DefinitionSource::kBinary;
  std::string_view text = WithoutBom(bytes);
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return DefinitionSource::kOther;
  text.remove_prefix(start);
  for (std::string_view keyword : {"object", "inherited", "inline"}) {
    // The keyword, matched without regard to case, must be followed by a blank. "OBJECT Form1:
    // TForm1" is text, while "objects" or a bare "object" is not.
    if (text.size() > keyword.size() && script::IStartsWith(text, keyword) &&
        std::string_view(" \t\r\n").find(text[keyword.size()]) != std::string_view::npos) {
      return DefinitionSource::kText;
    }
  }
  return DefinitionSource::kOther;
}

std::string CompileFormSource(std::string_view text, const std::string& fileName, const std::string& shownPath) {
  dialogs::Definition definition;
  // The resource name is the upper-cased file stem: "welcome.dfm" gives "WELCOME".
  definition.header.resourceName = script::AsciiToUpper(std::filesystem::path(fileName).stem().string());
  definition.header.memoryFlags = kRawDataMemoryFlags;
  try {
    definition.root = dialogs::ParseFormText(WithoutBom(text));
    const std::vector<std::uint8_t> bytes = dialogs::WriteDefinition(definition);
    return std::string(bytes.begin(), bytes.end());
  } catch (const dialogs::FormError& e) {
    // Parse and write faults become a SourceError on the shown path, with the fault's offset
    // passed as the line.
    throw SourceError(shownPath, static_cast<int>(e.Offset()), e.what());
  }
}

std::string DefinitionText(std::string_view bytes, const std::string& shownPath) {
  try {
    return dialogs::FormatFormText(dialogs::ReadDefinition(AsBytes(bytes)).root);
  } catch (const dialogs::FormError& e) {
    // Unlike compiling, a failed read is a build fault, reported with its byte offset.
    throw BuildError("definition '" + shownPath + "' cannot be read at byte " + std::to_string(e.Offset()) + ": " +
                     e.what());
  }
}

}  // namespace vantrel::authoring
