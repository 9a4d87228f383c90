/*
 * Turns source text into a SourceDocument one line at a time. Run feeds each line to Line, which
 * skips blank and '#' lines, treats '|' and quoted lines as values, and otherwise splits "name:
 * rest" for Field. A context of top, list or command decides where a value goes: the open list
 * section's items or the latest command's parameters. Block fields, 'file', 'folder' and
 * 'disabled' attach to the latest command and are rejected outside one. Any error throws
 * SourceError at the current line.
 */
#include <algorithm>

#include "vantrel/authoring/source_document.h"
#include "vantrel/authoring/source_error.h"
#include "vantrel/authoring/value_text.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/compiled_script.h"

namespace vantrel::authoring {

namespace {

using script::AsciiToLower;
using script::IEquals;
using script::kSections;

// ASCII letters, digits and '-' only, so "Install Files: x" has no name head and fails as an
// unknown directive.
bool IsNameChar(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Keeps error messages short: text over 40 characters becomes its first 40 plus "...".
std::string Shown(std::string_view text) {
  constexpr std::size_t kMax = 40;
  if (text.size() <= kMax) return std::string(text);
  return std::string(text.substr(0, kMax)) + "...";
}

class Parser {
 public:
  // text_ is a view, so the caller's text must outlive Run.
  Parser(std::string_view text, std::string fileName) : text_(text) { doc_.fileName = std::move(fileName); }

  SourceDocument Run() {
    ForEachSourceLine(text_, [this](int line, std::string_view content) {
      // Kept as given for Fail and for each value's line; Fail adds one when reporting.
      line_ = line;
      Line(content);
    });
    return std::move(doc_);
  }

 private:
  enum class Context { kTop, kList, kCommand };

  [[noreturn]] void Fail(const std::string& message) const { throw SourceError(doc_.fileName, line_ + 1, message); }

  std::string Decode(std::string_view text, bool allowQuoted) const {
    auto decoded = DecodeValue(text, allowQuoted);
    if (auto* error = std::get_if<ValueSyntaxError>(&decoded)) Fail(error->message);
    return std::get<std::string>(std::move(decoded));
  }

  void Line(std::string_view raw) {
    const std::string_view t = TrimBlanks(raw);
    if (t.empty() || t.front() == '#') return;
    // A '|' value is decoded without quote handling, while a line opening with '"' is decoded as
    // one quoted value.
    if (t.front() == '|') return Value(Decode(t.substr(1), false));
    if (t.front() == '"') return Value(Decode(t, true));

    // Only the first colon splits, so the rest may hold further colons.
    const std::size_t colon = t.find(':');
    const std::string_view head = colon == std::string_view::npos ? t : t.substr(0, colon);
    const bool isName = !head.empty() && std::all_of(head.begin(), head.end(), IsNameChar);
    if (colon == std::string_view::npos || !isName) {
      if (IEquals(t, "disabled")) return Disabled();
      if (t == "$") {
        Fail("a line holding just \"$\" ends nothing here; write a lone dollar sign as the value line '| $'");
      }
      Fail("unknown directive '" + Shown(t) + "'");
    }
    // Lowercased, so section and field names match in any case.
    Field(AsciiToLower(head), t.substr(colon + 1));
  }

  void Value(std::string text) {
    SourceValue value{std::move(text), line_};
    switch (context_) {
      case Context::kList:
        doc_.sections[listSection_]->items.push_back(std::move(value));
        return;
      case Context::kCommand:
        doc_.commands.back().parameters.push_back(std::move(value));
        return;
      case Context::kTop:
        // Top context holds at the start and after any single-line section.
        Fail("a value line belongs below a list section or a command");
    }
  }

  void Disabled() {
    if (context_ != Context::kCommand) Fail("'disabled' belongs inside a command block");
    // Shares its slot with 'disable-flag:', so giving both fails as given twice.
    SetBlockField(doc_.commands.back().disableFlag, "disable flag", "C");
  }

  // "SOURCE -> SUBFOLDER": ">" cannot stand in a Windows file name, so the first "->" splits.
  void FileRule(bool folder, std::string_view text) {
    SourceFileRule rule;
    rule.line = line_;
    rule.folder = folder;
    // Without an arrow, the destination stays empty. For "a\b -> sub", the source is "a\b" and the
    // destination is "sub".
    const std::size_t arrow = text.find("->");
    rule.source = std::string(TrimBlanks(text.substr(0, arrow)));
    if (arrow != std::string_view::npos) rule.destination = std::string(TrimBlanks(text.substr(arrow + 2)));
    if (rule.source.empty()) Fail(std::string(folder ? "'folder:'" : "'file:'") + " needs a path in the data folder");
    doc_.commands.back().files.push_back(std::move(rule));
  }

  void SetBlockField(std::optional<SourceValue>& slot, const std::string& what, std::string value) {
    if (slot) {
      Fail("the " + what + " is given twice for this command (first at line " + std::to_string(slot->line + 1) + ")");
    }
    slot = SourceValue{std::move(value), line_};
  }

  void Field(const std::string& name, std::string_view rest) {
    // A new block may start anywhere, closing any open list or block, and later value lines go to
    // it.
    if (name == "command") {
      SourceCommand command;
      command.line = line_;
      command.name = Decode(rest, true);
      doc_.commands.push_back(std::move(command));
      context_ = Context::kCommand;
      return;
    }
    if (name == "file" || name == "folder") {
      if (context_ != Context::kCommand) Fail("'" + name + "' belongs inside a command block");
      return FileRule(name == "folder", Decode(rest, true));
    }
    struct BlockField {
      std::string_view name;
      std::optional<SourceValue> SourceCommand::*member;
      const char* what;
    };
    // Maps each block field name to its optional slot in SourceCommand and the wording used in the
    // "given twice" error.
    static constexpr BlockField kBlockFields[] = {
        {"id", &SourceCommand::id, "id"},
        {"disable-flag", &SourceCommand::disableFlag, "disable flag"},
        {"plugin-folder", &SourceCommand::pluginFolder, "plugin folder"},
        {"source", &SourceCommand::source, "source map entry"},
    };
    const auto field = std::find_if(std::begin(kBlockFields), std::end(kBlockFields),
                                    [&](const BlockField& f) { return f.name == name; });
    if (field != std::end(kBlockFields)) {
      if (context_ != Context::kCommand) Fail("'" + name + "' belongs inside a command block");
      SetBlockField(doc_.commands.back().*(field->member), field->what, Decode(rest, true));
      return;
    }

    const auto index = SectionIndex(name);
    if (!index) {
      Fail("unknown section '" + Shown(name) + "'");
    }
    auto& slot = doc_.sections[*index];
    // Each section may appear once; the error names the first occurrence 1-based.
    if (slot) {
      Fail("section '" + name + "' is given twice (first at line " + std::to_string(slot->line + 1) + ")");
    }
    slot = SourceField{};
    slot->line = line_;
    // List sections take no inline value; their lines follow as value lines.
    if (kSections[*index].IsList()) {
      if (!TrimBlanks(rest).empty()) {
        Fail("section '" + name + "' is a list: write its lines below it, each after '|'");
      }
      context_ = Context::kList;
      listSection_ = *index;
    } else {
      slot->value = Decode(rest, true);
      // A single-line section ends any open list or command, so a value line after it fails.
      context_ = Context::kTop;
    }
  }

  std::string_view text_;
  SourceDocument doc_;
  int line_ = 0;
  Context context_ = Context::kTop;
  std::size_t listSection_ = 0;
};

}  // namespace

// Linear, case-insensitive search that returns the first match.
std::optional<std::size_t> SectionIndex(std::string_view name) {
  for (std::size_t i = 0; i < kSections.size(); ++i) {
    if (IEquals(kSections[i].name, name)) return i;
  }
  return std::nullopt;
}

SourceDocument ParseSource(std::string_view text, std::string fileName) {
  return Parser(text, std::move(fileName)).Run();
}

}  // namespace vantrel::authoring
