/*
 * Turns a CompiledScript back into source text. PrintSource tries layouts from most to least
 * readable: command blocks with file lists and the total left to a rebuild, then blocks with file
 * lists and the total written out, then plain blocks. Each candidate is recompiled through
 * CompileSourceText and kept only if SameContent matches. If none reads back, PrintAsSections
 * lists every section as stored. ExtractFileBlocks and SplitRecords undo the layout the builder
 * makes, and DefaultOf drops values a rebuild would derive anyway.
 */
#include "vantrel/authoring/source_printer.h"

#include <optional>
#include <unordered_map>

#include "vantrel/authoring/source_compiler.h"
#include "vantrel/authoring/stable_id.h"
#include "vantrel/authoring/value_text.h"
#include "vantrel/script/ascii.h"

namespace vantrel::authoring {

namespace {

using script::CompiledScript;
using script::kSections;
using script::Lines;
using script::SectionInfo;

// Its trailing newline is cut where it is used, because Line adds one.
constexpr std::string_view kHeader = "# Setup script printed by vantrel-build --dump.\n";

class Writer {
 public:
  // An empty value prints just "name:", which is how a list section opens.
  void Field(std::string_view indent, std::string_view name, std::string_view value) {
    text_ += indent;
    text_ += name;
    text_ += ':';
    if (!value.empty()) {
      text_ += ' ';
      text_ += NeedsQuotes(value, true) ? QuoteValue(value) : std::string(value);
    }
    text_ += '\n';
  }
  // An empty value prints a bare "|", and a value needing quotes prints as a quoted line with no
  // '|'.
  void Value(std::string_view indent, std::string_view value) {
    text_ += indent;
    if (NeedsQuotes(value, false)) {
      text_ += QuoteValue(value);
    } else if (value.empty()) {
      text_ += '|';
    } else {
      text_ += "| ";
      text_ += value;
    }
    text_ += '\n';
  }
  void Line(std::string_view line) {
    text_ += line;
    text_ += '\n';
  }
  void Blank() {
    // Adds at most one blank line between items, and none at the very start.
    if (!text_.empty() && !text_.ends_with("\n\n")) text_ += '\n';
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// Callers pass only list sections; any list that is not a plain Lines member is read as the
// ParameterList.
const Lines& ListOf(const CompiledScript& s, const SectionInfo& section) {
  if (auto list = std::get_if<Lines CompiledScript::*>(&section.member)) return s.**list;
  return (s.*std::get<script::ParameterList CompiledScript::*>(section.member)).Lines();
}

// The value a rebuild gives a single-line section the source leaves out.
std::string DefaultOf(const CompiledScript& s, std::string_view name) {
  if (name == "product-code") return DeriveProductCode(s.title, s.company);
  if (name == "revision-code") return DeriveRevisionCode(s.productCode, s.version);
  if (name == "build-kind") return "0";
  // Every other section defaults to empty, so an empty value is never printed.
  return {};
}

// Splits the parameter section into per-command parameter lists the way the builder lays it out:
// each record opens at a line equal to a command id and runs to the next such line.
std::optional<std::vector<Lines>> SplitRecords(const CompiledScript& s) {
  // Case-insensitive, like the compiler's check, so a parameter line matching any id in any case
  // opens that command's record.
  std::unordered_map<std::string_view, std::size_t, script::IHash, script::IEqual> commandOf;
  for (std::size_t i = 0; i < s.commandIds.size(); ++i) commandOf.emplace(s.commandIds[i], i);
  std::vector<Lines> records(s.CommandCount());
  std::vector<bool> seen(s.CommandCount(), false);
  Lines* current = nullptr;
  for (const auto& line : s.parameters.Lines()) {
    if (auto it = commandOf.find(line); it != commandOf.end()) {
      // An id opening two records, or lines before the first id, cannot come from command blocks.
      // Commands without a record keep an empty list.
      if (seen[it->second]) return std::nullopt;
      seen[it->second] = true;
      current = &records[it->second];
    } else if (current == nullptr) {
      return std::nullopt;  // lines before the first record
    } else {
      current->push_back(line);
    }
  }
  return records;
}

// Openers give +1 and closers -1; Else and Else If keep the depth but print one level out.
int DepthChange(std::string_view name, bool& printOneLevelUp) {
  printOneLevelUp = false;
  if (name == "If" || name == "Wizard Loop" || name == "While" || name == "Repeat" || name == "For Each") return +1;
  if (name == "End" || name == "Wend" || name == "Until" || name == "Next") return -1;
  if (name == "Else" || name == "Else If") printOneLevelUp = true;
  return 0;
}

// The groups a rebuild makes from "Install Files" file lists: the builder appends them to the
// header and file tables in command order, so they are the tails of both tables.
struct FileBlocks {
  std::vector<std::vector<std::pair<std::string, std::string>>> files;  // per command: source, destination
  std::vector<bool> hasList;
  Lines headers;    // what is left of command-headers for the author to have written by hand
  Lines fileTable;  // what is left of native-file-table
};

constexpr std::string_view kNewHeader = "NEWHEADER";

bool IsDerivedHeader(const CompiledScript& s, std::size_t command, std::string_view header) {
  // A header moves to an alternative only when it meets a line already in a table; a few suffice.
  constexpr int kAttempts = 16;
  // Tries attempts 0 through 15.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (DeriveCommandHeader(s.commandIds[command], attempt) == header) return true;
  }
  return false;
}

// Accepts only plain decimals without leading zeros, up to nine digits so stoul cannot overflow.
// "07" is rejected, and "7" is accepted only below the command count.
std::optional<std::size_t> CommandIndex(const CompiledScript& s, std::string_view text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  if (text.size() > 1 && text.front() == '0') return std::nullopt;
  const std::size_t index = std::stoul(std::string(text));
  if (index >= s.CommandCount()) return std::nullopt;
  return index;
}

std::optional<FileBlocks> ExtractFileBlocks(const CompiledScript& s) {
  const Lines& headers = s.commandHeaders;
  const Lines& table = s.nativeFileTable;
  // Both tables must be whole pairs, and every command needs an id.
  if (headers.size() % 2 != 0 || table.size() % 2 != 0 || s.commandIds.size() != s.CommandCount()) {
    return std::nullopt;
  }
  FileBlocks blocks;
  blocks.files.resize(s.CommandCount());
  blocks.hasList.resize(s.CommandCount(), false);
  std::size_t headerEnd = headers.size();
  std::size_t tableEnd = table.size();
  std::optional<std::size_t> nextCommand;
  // Walks both tables from their ends. Each step takes the last header pair if it names an
  // 'Install Files' command below the one taken before, with a header derivable from its id, and
  // matches it to the group at the tail of the file table.
  while (headerEnd >= 2) {
    const auto command = CommandIndex(s, headers[headerEnd - 1]);
    const std::string& header = headers[headerEnd - 2];
    if (!command || (nextCommand && *command >= *nextCommand) || s.commandNames[*command] != "Install Files" ||
        !IsDerivedHeader(s, *command, header)) {
      break;
    }
    // The group: the last opening pair before tableEnd, which must be this header's.
    std::size_t open = tableEnd;
    while (open >= 2 && table[open - 1] != kNewHeader) open -= 2;
    if (open < 2 || table[open - 2] != header || open == tableEnd) break;  // no group, or one without files
    std::vector<std::pair<std::string, std::string>> files;
    for (std::size_t k = open; k < tableEnd; k += 2) files.emplace_back(table[k], table[k + 1]);
    blocks.files[*command] = std::move(files);
    blocks.hasList[*command] = true;
    // The next group must end just before this one's opening pair.
    tableEnd = open - 2;
    headerEnd -= 2;
    nextCommand = command;
  }
  // Nothing was extracted, so the caller skips both file-list layouts.
  if (headerEnd == headers.size()) return std::nullopt;
  blocks.headers.assign(headers.begin(), headers.begin() + static_cast<std::ptrdiff_t>(headerEnd));
  blocks.fileTable.assign(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(tableEnd));
  return blocks;
}

struct PrintChoice {
  const FileBlocks* blocks = nullptr;  // file lists to print; their groups are left out of the tables
  bool printTotal = true;              // false: a rebuild derives native-progress-total from the lists
};

// A single-line section is printed only when it differs from what a rebuild gives, so build-kind
// "0" is left out.
void PrintHeaderSections(const CompiledScript& s, const PrintChoice& choice, Writer& w) {
  for (const auto& section : kSections) {
    if (section.IsList()) continue;
    const std::string& value = s.*std::get<std::string CompiledScript::*>(section.member);
    // Section 26 is skipped when the rebuild is to derive it.
    if (!choice.printTotal && section.number == 26) continue;
    if (value != DefaultOf(s, section.name)) w.Field("", section.name, value);
  }
  for (std::size_t i = 0; i < kSections.size(); ++i) {
    const auto& section = kSections[i];
    // Per-command sections appear as command blocks instead.
    if (!section.IsList() || IsPerCommandSection(i)) continue;
    // With file lists, sections 22 and 27 print only what is left after the extracted groups.
    const Lines& items = !choice.blocks ? ListOf(s, section)
                         : section.number == 22 ? choice.blocks->headers
                         : section.number == 27 ? choice.blocks->fileTable
                                                : ListOf(s, section);
    if (items.empty()) continue;
    w.Blank();
    w.Field("", section.name, "");
    for (const auto& item : items) w.Value("", item);
  }
}

std::optional<std::string> PrintAsBlocks(const CompiledScript& s, const PrintChoice& choice) {
  const std::size_t n = s.CommandCount();
  // Every per-command list must hold one entry per command, or blocks cannot be formed.
  if (s.commandIds.size() != n || s.disableFlags.size() != n || s.pluginFolders.size() != n ||
      s.sourceMap.size() != n) {
    return std::nullopt;
  }
  const auto records = SplitRecords(s);
  if (!records) return std::nullopt;

  Writer w;
  w.Line(kHeader.substr(0, kHeader.size() - 1));
  PrintHeaderSections(s, choice, w);
  CommandIdDeriver deriver(s.productCode);
  int depth = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& name = s.commandNames[i];
    const Lines& parameters = (*records)[i];
    bool oneLevelUp = false;
    // A disabled command does not change the nesting.
    const int change = s.IsDisabled(i) ? 0 : DepthChange(name, oneLevelUp);
    // A closer lowers the depth before printing, clamped at 0. "If" prints at 0, its body at two
    // spaces, and "End" at 0 again; "Else" prints at depth - 1.
    if (change < 0) depth = std::max(0, depth + change);
    const std::string indent(2 * static_cast<std::size_t>(std::max(0, oneLevelUp ? depth - 1 : depth)), ' ');
    if (change > 0) ++depth;

    w.Blank();
    w.Field(indent, "command", name);
    // Next runs for every command in order, as in the compiler, and the id is printed only when
    // derivation would give another one.
    if (deriver.Next(name, parameters) != s.commandIds[i]) w.Field(indent, "id", s.commandIds[i]);
    if (s.disableFlags[i] == "C") {
      w.Line(indent + "disabled");
    } else if (!s.disableFlags[i].empty()) {
      w.Field(indent, "disable-flag", s.disableFlags[i]);
    }
    if (!s.pluginFolders[i].empty()) w.Field(indent, "plugin-folder", s.pluginFolders[i]);
    // Always printed, because the default entry depends on the file name and line, which differ on
    // a rebuild.
    w.Field(indent, "source", s.sourceMap[i]);
    for (const auto& p : parameters) w.Value(indent, p);
    if (choice.blocks && choice.blocks->hasList[i]) {
      for (const auto& [source, destination] : choice.blocks->files[i]) {
        // The arrow is omitted when the destination is empty.
        w.Field(indent, "file", destination.empty() ? source : source + " -> " + destination);
      }
    }
  }
  return w.Take();
}

// The fallback: every single-line section is written even when empty or default, and every list
// section in full.
std::string PrintAsSections(const CompiledScript& s) {
  Writer w;
  w.Line(kHeader.substr(0, kHeader.size() - 1));
  w.Line("# Its per-command sections do not line up as command blocks, so every section is listed.");
  for (const auto& section : kSections) {
    if (!section.IsList()) w.Field("", section.name, s.*std::get<std::string CompiledScript::*>(section.member));
  }
  for (const auto& section : kSections) {
    if (!section.IsList()) continue;
    w.Blank();
    w.Field("", section.name, "");
    for (const auto& item : ListOf(s, section)) w.Value("", item);
  }
  return w.Take();
}

// Any exception while rebuilding counts as a mismatch.
bool ReadsBackAs(const std::string& text, const CompiledScript& expected,
                 const std::optional<std::filesystem::path>& dataFolder) {
  try {
    return SameContent(CompileSourceText(text, "dump", dataFolder).script, expected);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// Single-line sections compare as strings, and lists compare line by line, including the parameter
// section.
bool SameContent(const CompiledScript& a, const CompiledScript& b) {
  for (const auto& section : kSections) {
    if (auto single = std::get_if<std::string CompiledScript::*>(&section.member)) {
      if (a.**single != b.**single) return false;
    } else if (ListOf(a, section) != ListOf(b, section)) {
      return false;
    }
  }
  return true;
}

std::string PrintSource(const CompiledScript& script, const std::optional<std::filesystem::path>& dataFolder) {
  // Most readable first: file lists with the total left to the rebuild (which needs the data
  // folder to size the files), file lists with the total written out, then the tables as lists.
  const auto fileBlocks = ExtractFileBlocks(script);
  std::vector<std::pair<PrintChoice, std::optional<std::filesystem::path>>> choices;
  if (fileBlocks) {
    // The left-out total is tried only with a data folder, since the compiler sums file sizes only
    // then.
    if (dataFolder) choices.push_back({PrintChoice{&*fileBlocks, false}, dataFolder});
    choices.push_back({PrintChoice{&*fileBlocks, true}, std::nullopt});
  }
  choices.push_back({PrintChoice{}, std::nullopt});
  for (const auto& [choice, data] : choices) {
    if (auto blocks = PrintAsBlocks(script, choice); blocks && ReadsBackAs(*blocks, script, data)) {
      return *std::move(blocks);
    }
  }
  // Reached only when no block layout reads back unchanged.
  return PrintAsSections(script);
}

}  // namespace vantrel::authoring
