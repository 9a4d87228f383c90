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

constexpr std::string_view kHeader = "# Setup script printed by vantrel-build --dump.\n";

class Writer {
 public:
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
    if (!text_.empty() && !text_.ends_with("\n\n")) text_ += '\n';
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

const Lines& ListOf(const CompiledScript& s, const SectionInfo& section) {
  if (auto list = std::get_if<Lines CompiledScript::*>(&section.member)) return s.**list;
  return (s.*std::get<script::ParameterList CompiledScript::*>(section.member)).Lines();
}

// The value a rebuild gives a single-line section the source leaves out.
std::string DefaultOf(const CompiledScript& s, std::string_view name) {
  if (name == "product-code") return DeriveProductCode(s.title, s.company);
  if (name == "revision-code") return DeriveRevisionCode(s.productCode, s.version);
  if (name == "build-kind") return "0";
  return {};
}

// Splits the parameter section into per-command parameter lists the way the builder lays it out:
// each record opens at a line equal to a command id and runs to the next such line.
std::optional<std::vector<Lines>> SplitRecords(const CompiledScript& s) {
  std::unordered_map<std::string_view, std::size_t, script::IHash, script::IEqual> commandOf;
  for (std::size_t i = 0; i < s.commandIds.size(); ++i) commandOf.emplace(s.commandIds[i], i);
  std::vector<Lines> records(s.CommandCount());
  std::vector<bool> seen(s.CommandCount(), false);
  Lines* current = nullptr;
  for (const auto& line : s.parameters.Lines()) {
    if (auto it = commandOf.find(line); it != commandOf.end()) {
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

int DepthChange(std::string_view name, bool& printOneLevelUp) {
  printOneLevelUp = false;
  if (name == "If" || name == "Wizard Loop" || name == "While" || name == "Repeat" || name == "For Each") return +1;
  if (name == "End" || name == "Wend" || name == "Until" || name == "Next") return -1;
  if (name == "Else" || name == "Else If") printOneLevelUp = true;
  return 0;
}

void PrintHeaderSections(const CompiledScript& s, Writer& w) {
  for (const auto& section : kSections) {
    if (section.IsList()) continue;
    const std::string& value = s.*std::get<std::string CompiledScript::*>(section.member);
    if (value != DefaultOf(s, section.name)) w.Field("", section.name, value);
  }
  for (std::size_t i = 0; i < kSections.size(); ++i) {
    const auto& section = kSections[i];
    if (!section.IsList() || IsPerCommandSection(i)) continue;
    const Lines& items = ListOf(s, section);
    if (items.empty()) continue;
    w.Blank();
    w.Field("", section.name, "");
    for (const auto& item : items) w.Value("", item);
  }
}

std::optional<std::string> PrintAsBlocks(const CompiledScript& s) {
  const std::size_t n = s.CommandCount();
  if (s.commandIds.size() != n || s.disableFlags.size() != n || s.pluginFolders.size() != n ||
      s.sourceMap.size() != n) {
    return std::nullopt;
  }
  const auto records = SplitRecords(s);
  if (!records) return std::nullopt;

  Writer w;
  w.Line(kHeader.substr(0, kHeader.size() - 1));
  PrintHeaderSections(s, w);
  CommandIdDeriver deriver(s.productCode);
  int depth = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& name = s.commandNames[i];
    const Lines& parameters = (*records)[i];
    bool oneLevelUp = false;
    const int change = s.IsDisabled(i) ? 0 : DepthChange(name, oneLevelUp);
    if (change < 0) depth = std::max(0, depth + change);
    const std::string indent(2 * static_cast<std::size_t>(std::max(0, oneLevelUp ? depth - 1 : depth)), ' ');
    if (change > 0) ++depth;

    w.Blank();
    w.Field(indent, "command", name);
    if (deriver.Next(name, parameters) != s.commandIds[i]) w.Field(indent, "id", s.commandIds[i]);
    if (s.disableFlags[i] == "C") {
      w.Line(indent + "disabled");
    } else if (!s.disableFlags[i].empty()) {
      w.Field(indent, "disable-flag", s.disableFlags[i]);
    }
    if (!s.pluginFolders[i].empty()) w.Field(indent, "plugin-folder", s.pluginFolders[i]);
    w.Field(indent, "source", s.sourceMap[i]);
    for (const auto& p : parameters) w.Value(indent, p);
  }
  return w.Take();
}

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

bool ReadsBackAs(const std::string& text, const CompiledScript& expected) {
  try {
    return SameContent(CompileSourceText(text, "dump").script, expected);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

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

std::string PrintSource(const CompiledScript& script) {
  if (auto blocks = PrintAsBlocks(script); blocks && ReadsBackAs(*blocks, script)) return *std::move(blocks);
  return PrintAsSections(script);
}

}  // namespace vantrel::authoring
