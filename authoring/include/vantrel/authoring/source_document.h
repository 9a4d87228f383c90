#pragma once
// The setup script source: a line-based text the author writes and the printer produces.
//
//   # comment
//   title: Vantrel Demo                 single-line section: name, colon, value
//   build-constants:                    list section: one value line per item below it
//   | #SINGLEINSTANCE#
//   | TRUE
//   command: Set Variable               a command block: its lines follow until the next
//   | APPDIR                            command or section
//   | $PROGRAMFILES$\Vantrel Demo
//   command: Comment
//   disabled                            block fields: disabled, disable-flag:, id:,
//   | not run                           plugin-folder:, source:
//   command: Install Files
//   | ...
//   file: bin\*.dll -> bin             files of the project's data folder it installs:
//   folder: docs -> Documentation       "file:" a file or a wildcard, "folder:" a whole tree
//
// Section names are those of the compiled script's section table. Blank lines and comments may
// stand anywhere; leading blanks are ignored, so blocks may be indented. A value line is "|"
// followed by raw text, or a quoted value (value_text.h). Parsing checks only the syntax; the
// compiler (source_compiler.h) checks what the values mean.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::authoring {

struct SourceValue {
  std::string text;
  int line = 0;  // 0-based line of the source
};

struct SourceField {
  int line = 0;
  std::string value;               // single-line sections
  std::vector<SourceValue> items;  // list sections
};

// One line of a command's file list: "file: SOURCE [-> SUBFOLDER]" or "folder: SOURCE [-> SUBFOLDER]".
// The texts are as written, trimmed; the compiler checks and resolves them (data_files.h).
struct SourceFileRule {
  int line = 0;
  bool folder = false;
  std::string source;       // relative to the data folder
  std::string destination;  // relative to the command's target folder; empty for the folder itself
};

struct SourceCommand {
  int line = 0;  // 0-based line of "command:"
  std::string name;
  std::optional<SourceValue> id;
  std::optional<SourceValue> disableFlag;  // "disabled" is read as the flag "C"
  std::optional<SourceValue> pluginFolder;
  std::optional<SourceValue> source;  // explicit source map entry
  std::vector<SourceValue> parameters;
  std::vector<SourceFileRule> files;
};

struct SourceDocument {
  std::string fileName;                                 // as shown in messages and written into the source map
  std::array<std::optional<SourceField>, 27> sections;  // indexed like kSections
  std::vector<SourceCommand> commands;
};

// Throws SourceError at the first syntax fault.
SourceDocument ParseSource(std::string_view text, std::string fileName);

// Index into kSections of a section name (ASCII case-insensitive), or nullopt.
std::optional<std::size_t> SectionIndex(std::string_view name);

}  // namespace vantrel::authoring
