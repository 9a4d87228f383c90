#pragma once
// The compiled script: the line-oriented 8-bit text that travels appended to setup.exe, and its
// in-memory model. The file has no header, no lengths and no checksum: 27 sections in a fixed
// order, each a single line or a list of lines closed by a line holding just "$".
//
// Single-line sections are kept as their raw text so that a built setup can be printed back
// unchanged; the numeric ones have parsing accessors.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vantrel/script/parameter_list.h"

namespace vantrel::script {

using Lines = std::vector<std::string>;

struct CompiledScript {
  // Four parallel per-command lists: index i in each belongs to command i.
  Lines commandNames;    //  1
  Lines commandIds;      //  2  GUIDs in registry form, unique within the script
  ParameterList parameters;  // 3  records: identifier line, then that command's parameter lines
  Lines disableFlags;    //  4  "C" disables the command; anything else (normally empty) is active
  std::string productCode;   //  5
  std::string title;         //  6
  Lines pluginNames;         //  7  names of commands implemented by plug-in libraries
  std::string company;       //  8
  std::string contact;       //  9
  std::string helpLink;      // 10
  std::string updateInfoUrl; // 11
  std::string comments;      // 12
  std::string version;       // 13
  Lines mediaKeys;           // 14  pairs: media block name, scrambled key
  Lines pluginFolders;       // 15  per command: plug-in folder relative to the data folder, or empty
  std::string buildKind;     // 16  decimal; 0 for an ordinary build
  Lines componentSizes;      // 17  pairs: component name, size in bytes
  std::string revisionCode;  // 18
  Lines mediaPlacement;      // 19  triples: archive base name, path inside it, destination sub-folder
  std::string languageDialog;    // 20  "TRUE" shows the language selection at start
  std::string defaultLanguage;   // 21
  Lines commandHeaders;      // 22  pairs: eight hex digits, command index
  Lines buildConstants;      // 23  pairs: constant name, value
  std::string fileNameCodePage;  // 24
  Lines sourceMap;           // 25  per command: source path "*" 0-based line
  std::string nativeProgressTotal;  // 26
  Lines nativeFileTable;     // 27  pairs: (command header, "NEWHEADER") opens a group, file pairs follow

  std::size_t CommandCount() const noexcept { return commandNames.size(); }

  // Per-command accessors; an index past a (short) parallel list reads empty.
  std::string_view CommandName(std::size_t i) const noexcept;
  std::string_view CommandId(std::size_t i) const noexcept;
  std::string_view DisableFlag(std::size_t i) const noexcept;
  std::string_view PluginFolder(std::size_t i) const noexcept;
  std::string_view SourceMapEntry(std::size_t i) const noexcept;
  // Only an exact upper-case "C" disables a command.
  bool IsDisabled(std::size_t i) const noexcept { return DisableFlag(i) == "C"; }

  // Parameter k (from 1) of command i.
  const std::string& Parameter(std::size_t i, std::size_t k) const;

  bool LanguageDialogEnabled() const noexcept { return languageDialog == "TRUE"; }
  // Decimal parse of the numeric single-line sections; empty or malformed text gives nullopt.
  std::optional<std::int64_t> BuildKindValue() const noexcept;
  std::optional<std::int64_t> FileNameCodePageValue() const noexcept;
  std::optional<std::int64_t> NativeProgressTotalValue() const noexcept;
};

// The section table, in file order: one entry per section with its number, a stable name used by
// the setup builder's source format, and the member it fills.
struct SectionInfo {
  int number;
  std::string_view name;
  std::variant<std::string CompiledScript::*, Lines CompiledScript::*, ParameterList CompiledScript::*> member;
  bool IsList() const noexcept { return !std::holds_alternative<std::string CompiledScript::*>(member); }
};
extern const std::array<SectionInfo, 27> kSections;

// Reads a payload. There is no validation: a truncated payload leaves later sections empty, and a
// missing "$" shifts the sections after it. "$DOLLAR$" and "$WILD_DOLLAR$" lines of the parameter
// section (any case) read as "$". Bytes after section 27 are ignored.
CompiledScript ReadCompiledScript(std::string_view payload);

// Writes the payload text (CR LF line ends). Throws ScriptFormatError for a value that the format
// cannot hold: a line break inside any line, a list line other than a parameter that equals "$",
// or a parameter spelled like a dollar escape (it would read back as "$").
std::string WriteCompiledScript(const CompiledScript& script);

// Recovers a media key from the scrambled form stored in section 14, and the reverse.
std::string DescrambleMediaKey(std::string_view scrambled);
std::string ScrambleMediaKey(std::string_view key);

}  // namespace vantrel::script
