#pragma once
// Dialog definitions in a project's payload. Authors write them in the readable text form that
// form designers save (object ... end); the builder compiles each text-form ".dfm" into the binary
// definition file the engine loads (resource header, then the form stream). A ".dfm" that is
// already binary is shipped as it is, and so is its ".dfm.oruf" rules file.

#include <string>
#include <string_view>

namespace vantrel::authoring {

inline constexpr std::string_view kDefinitionExtension = ".dfm";

enum class DefinitionSource {
  kBinary,  // starts with the resource header's 0xFF: shipped unchanged
  kText,    // starts (after blanks and a UTF-8 byte order mark) with object, inherited or inline
  kOther,   // neither: shipped unchanged, with a warning (the engine will refuse it)
};

DefinitionSource ClassifyDefinitionSource(std::string_view bytes) noexcept;

// The binary definition of a text-form source. The resource name in the header is the upper-cased
// file stem ("welcome.dfm" -> "WELCOME"). Faults throw SourceError naming shownPath and the line.
std::string CompileFormSource(std::string_view text, const std::string& fileName, const std::string& shownPath);

// The text form of a binary definition. Throws BuildError naming shownPath when it cannot be read.
std::string DefinitionText(std::string_view bytes, const std::string& shownPath);

}  // namespace vantrel::authoring
