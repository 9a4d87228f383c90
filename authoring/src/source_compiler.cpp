/*
 * Compiles a parsed SourceDocument into a CompiledSource. Run copies each written section into the
 * script and fills in build-kind, product-code and revision-code when they are left out. It then
 * lays the command blocks out as parallel per-command lists plus one parameter section, checks
 * that ids cannot be confused, and appends header and file groups for 'Install Files' commands.
 * Every value passes Check so it cannot break the line-based compiled form. Errors throw
 * SourceError with a 1-based line, while doubtful GUIDs only add warnings; AddCommands needs the
 * product code from ApplyDefaults, and AddFileGroups needs the finished command ids.
 */
#include "vantrel/authoring/source_compiler.h"

#include <unordered_map>
#include <unordered_set>

#include "data_files.h"
#include "vantrel/authoring/stable_id.h"
#include "vantrel/script/ascii.h"

namespace vantrel::authoring {

namespace {

using script::CompiledScript;
using script::kSections;
using script::Lines;
using script::ParameterList;

// Matched case-insensitively; as the message in Check says, a parameter spelled either way would
// read back as "$".
bool IsDollarEscape(std::string_view text) {
  return script::IEquals(text, "$DOLLAR$") || script::IEquals(text, "$WILD_DOLLAR$");
}

enum class ValueKind { kSingleLine, kListLine, kParameter };

// Appended to a subject to form a warning, e.g. "product-code" + kNotAGuid.
constexpr std::string_view kNotAGuid = " is not a GUID in registry form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";

// Single use: Run moves out_ away, and doc_ and data_ are references, so the document and folder
// must outlive the Compiler.
class Compiler {
 public:
  Compiler(const SourceDocument& doc, const std::optional<std::filesystem::path>& dataFolder)
      : doc_(doc), data_(dataFolder) {}

  // The steps run in a fixed order: defaults need the copied title, company and version; commands
  // need the product code; the file groups need the command ids.
  CompiledSource Run() {
    CheckNoMixedForms();
    for (std::size_t i = 0; i < kSections.size(); ++i) {
      // Sections the source left out are skipped, so their members keep their default values.
      if (doc_.sections[i]) FillSection(i, *doc_.sections[i]);
    }
    ApplyDefaults();
    AddCommands();
    CheckIdentifiers();
    AddFileGroups();
    // Every rule of the writer is checked above with a line to show; this catches any left over.
    try {
      (void)script::WriteCompiledScript(out_.script);
    } catch (const script::ScriptFormatError& e) {
      throw SourceError(doc_.fileName, 0, e.what());
    }
    // Runs after AddCommands, so the identifiers include every command's final id.
    out_.script.parameters.SetRecordIdentifiers(out_.script.commandIds);
    return std::move(out_);
  }

 private:
  // Lines are kept 0-based internally and reported 1-based.
  [[noreturn]] void Fail(int line, const std::string& message) const {
    throw SourceError(doc_.fileName, line + 1, message);
  }
  void Warn(int line, std::string message) {
    out_.warnings.push_back(SourceWarning{doc_.fileName, line + 1, std::move(message)});
  }

  // Line breaks fail for every kind. A lone "$" fails only for list lines, and a dollar escape
  // fails only for parameters. For example, "$" passes as a single-line value or a parameter, but
  // not as a list line.
  void Check(std::string_view value, int line, ValueKind kind, std::string_view where) const {
    if (value.find_first_of("\r\n") != std::string_view::npos) {
      Fail(line, "a value holds a line break; write it as $NEWLINE$");
    }
    if (kind == ValueKind::kListLine && value == "$") {
      Fail(line, "a line holding just \"$\" would end the list " + std::string(where) +
                     " in the compiled script; only parameters can hold a lone \"$\"");
    }
    if (kind == ValueKind::kParameter && IsDollarEscape(value)) {
      Fail(line, "the parameter \"" + std::string(value) +
                     "\" would read back as \"$\"; write a lone \"$\" for a dollar sign");
    }
  }

  // Only matters when command blocks exist: AddCommands fills the per-command sections from them,
  // so writing one by hand as well is rejected at that section's line.
  void CheckNoMixedForms() const {
    if (doc_.commands.empty()) return;
    for (std::size_t i = 0; i < kSections.size(); ++i) {
      if (doc_.sections[i] && IsPerCommandSection(i)) {
        Fail(doc_.sections[i]->line,
             "section '" + std::string(kSections[i].name) + "' cannot be combined with command blocks, which make it");
      }
    }
  }

  // section.member holds a pointer to a single string, a list, or otherwise the ParameterList
  // member; the branches below follow that order.
  void FillSection(std::size_t index, const SourceField& field) {
    const auto& section = kSections[index];
    const std::string where = "'" + std::string(section.name) + "'";
    if (auto single = std::get_if<std::string CompiledScript::*>(&section.member)) {
      Check(field.value, field.line, ValueKind::kSingleLine, where);
      out_.script.**single = field.value;
    } else if (auto list = std::get_if<Lines CompiledScript::*>(&section.member)) {
      for (const auto& item : field.items) {
        Check(item.text, item.line, ValueKind::kListLine, where);
        (out_.script.**list).push_back(item.text);
      }
    } else {
      Lines lines;
      for (const auto& item : field.items) {
        Check(item.text, item.line, ValueKind::kParameter, where);
        lines.push_back(item.text);
      }
      out_.script.parameters = ParameterList(std::move(lines));
    }
  }

  // Returns null both for an unknown name and for a section the source did not write.
  const SourceField* Field(std::string_view name) const {
    const auto index = SectionIndex(name);
    return index && doc_.sections[*index] ? &*doc_.sections[*index] : nullptr;
  }

  // Presence is judged by whether the source wrote the section, not by its value, so a written
  // code is never replaced and at most draws a warning.
  void ApplyDefaults() {
    auto& s = out_.script;
    if (!Field("build-kind")) s.buildKind = "0";
    if (const auto* f = Field("product-code")) {
      if (!IsRegistryGuid(s.productCode)) Warn(f->line, "product-code" + std::string(kNotAGuid));
    } else {
      // Derived from title and company, so a rebuild with the same title and company gives the
      // same code.
      s.productCode = DeriveProductCode(s.title, s.company);
    }
    if (const auto* f = Field("revision-code")) {
      if (!IsRegistryGuid(s.revisionCode)) Warn(f->line, "revision-code" + std::string(kNotAGuid));
    } else {
      // Uses the product code settled just above, whether written or derived.
      s.revisionCode = DeriveRevisionCode(s.productCode, s.version);
    }
  }

  void AddCommands() {
    auto& s = out_.script;
    // Seeded with the final product code; Next is called for every command in order, even one
    // whose id is then overridden.
    CommandIdDeriver deriver(s.productCode);
    Lines parameterLines;
    for (const auto& c : doc_.commands) {
      if (c.name.empty()) Fail(c.line, "a command needs a name");
      Check(c.name, c.line, ValueKind::kListLine, "'commands'");
      std::vector<std::string> parameters;
      parameters.reserve(c.parameters.size());
      for (const auto& p : c.parameters) {
        Check(p.text, p.line, ValueKind::kParameter, "'parameters'");
        parameters.push_back(p.text);
      }
      std::string id = deriver.Next(c.name, parameters);
      if (c.id) {
        Check(c.id->text, c.id->line, ValueKind::kListLine, "'command-ids'");
        if (!IsRegistryGuid(c.id->text)) Warn(c.id->line, "the id" + std::string(kNotAGuid));
        id = c.id->text;
      }
      std::string flag;
      if (c.disableFlag) {
        Check(c.disableFlag->text, c.disableFlag->line, ValueKind::kListLine, "'disable-flags'");
        flag = c.disableFlag->text;
      }
      std::string folder;
      if (c.pluginFolder) {
        Check(c.pluginFolder->text, c.pluginFolder->line, ValueKind::kListLine, "'plugin-folders'");
        folder = c.pluginFolder->text;
      }
      // The default map entry uses the 0-based line: a command on the third line of "a.src" gives
      // "a.src*2".
      std::string source = doc_.fileName + "*" + std::to_string(c.line);
      if (c.source) {
        Check(c.source->text, c.source->line, ValueKind::kListLine, "'source-map'");
        source = c.source->text;
      } else {
        // Still checked, since the file name itself could hold a line break.
        Check(source, c.line, ValueKind::kListLine, "'source-map'");
      }
      // A command without parameters adds no record at all. For ids A and B with parameters {x}
      // and {}, the lines are "A", "x".
      if (!parameters.empty()) {
        parameterLines.push_back(id);
        parameterLines.insert(parameterLines.end(), parameters.begin(), parameters.end());
      }
      // The five lists grow together, one entry per command, with empty strings where a block gave
      // nothing.
      s.commandNames.push_back(c.name);
      s.commandIds.push_back(std::move(id));
      s.disableFlags.push_back(std::move(flag));
      s.pluginFolders.push_back(std::move(folder));
      s.sourceMap.push_back(std::move(source));
    }
    // Only with command blocks; otherwise the parameter section from FillSection stays.
    if (!doc_.commands.empty()) s.parameters = ParameterList(std::move(parameterLines));
  }

  // A parameter lookup finds a record by the first line equal to the id, in any case: two
  // commands sharing an id, or a parameter line spelled like an id, would misdirect it.
  void CheckIdentifiers() const {
    if (doc_.commands.empty()) return;
    const auto& ids = out_.script.commandIds;
    // Case-insensitive, so "{ab}" and "{AB}" collide. The keys view commandIds, which do not
    // change while the map lives.
    std::unordered_map<std::string_view, std::size_t, script::IHash, script::IEqual> owner;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const auto [it, fresh] = owner.emplace(ids[i], i);
      if (!fresh) {
        const auto& c = doc_.commands[i];
        Fail(c.id ? c.id->line : c.line, "command id " + ids[i] + " is already used by the command at line " +
                                             std::to_string(doc_.commands[it->second].line + 1));
      }
    }
    for (const auto& c : doc_.commands) {
      for (const auto& p : c.parameters) {
        // Each parameter is compared against every command's id, not only its own command's.
        if (auto it = owner.find(p.text); it != owner.end()) {
          Fail(p.line, "the parameter equals the id of the command at line " +
                           std::to_string(doc_.commands[it->second].line + 1) +
                           "; the setup would take it for the start of that command's parameters");
        }
      }
    }
  }

  // Groups of the file lists go after any the author wrote by hand, each under a header derived from
  // its command's id; the engine finds a command's header by its index and its group by the
  // header's first occurrence, so no header may equal a line already in either table.
  void AddFileGroups() {
    struct Group {
      std::size_t command;
      std::vector<detail::DataFile> files;
    };
    std::vector<Group> groups;
    for (std::size_t i = 0; i < doc_.commands.size(); ++i) {
      const auto& c = doc_.commands[i];
      if (c.files.empty()) continue;
      // Exact, case-sensitive match on the command name.
      if (c.name != kInstallFiles) {
        Fail(c.files.front().line, "a file list belongs to an 'Install Files' command; for '" + c.name +
                                       "' write command-headers and native-file-table by hand");
      }
      groups.push_back(Group{i, detail::ResolveFileRules(c.files, data_, doc_.fileName)});
    }
    if (groups.empty()) return;

    auto& s = out_.script;
    // Holds every line already in either table, compared case-insensitively, and then the new
    // sources, destinations and headers, so a derived header can clash with none of them.
    std::unordered_set<std::string, script::IHash, script::IEqual> taken(s.commandHeaders.begin(),
                                                                         s.commandHeaders.end());
    taken.insert(s.nativeFileTable.begin(), s.nativeFileTable.end());
    for (const auto& g : groups) {
      const std::string index = std::to_string(g.command);
      // commandHeaders is read as (header, index) pairs. With ["H", "3"], k = 1 compares "3" with
      // this command's index.
      for (std::size_t k = 1; k < s.commandHeaders.size(); k += 2) {
        if (s.commandHeaders[k] == index) {
          Fail(doc_.commands[g.command].line,
               "command-headers already gives this command (index " + index + ") the header " +
                   s.commandHeaders[k - 1] + "; leave out its file list or that entry");
        }
      }
      for (const auto& f : g.files) {
        Check(f.source, f.line, ValueKind::kListLine, "'native-file-table'");
        Check(f.destination, f.line, ValueKind::kListLine, "'native-file-table'");
        taken.insert(f.source);
        taken.insert(f.destination);
      }
    }
    // Summed over all groups but stored only when a data folder was given and the source did not
    // write native-progress-total.
    std::uint64_t total = 0;
    for (const auto& g : groups) {
      const auto& id = s.commandIds[g.command];
      std::string header = DeriveCommandHeader(id);
      // Tries the plain form first, then attempts 1, 2, … until a header is free.
      for (int attempt = 1; taken.contains(header); ++attempt) header = DeriveCommandHeader(id, attempt);
      // Recorded so a later group cannot derive the same header.
      taken.insert(header);
      s.commandHeaders.push_back(header);
      // The index is the command's position in doc_.commands, as a decimal.
      s.commandHeaders.push_back(std::to_string(g.command));
      s.nativeFileTable.push_back(header);
      // Each group opens with its header and the NEWHEADER marker, followed by source and
      // destination pairs.
      s.nativeFileTable.push_back(std::string(kNewHeader));
      // "C" is the flag the parser's 'disabled' line sets.
      const bool disabled = s.disableFlags[g.command] == "C";
      for (const auto& f : g.files) {
        s.nativeFileTable.push_back(f.source);
        s.nativeFileTable.push_back(f.destination);
        if (!disabled) total += f.size;
      }
    }
    // A disabled command copies nothing, so its bytes would keep the bar from reaching its end.
    if (data_ && !Field("native-progress-total")) s.nativeProgressTotal = std::to_string(total);
  }

  static constexpr std::string_view kInstallFiles = "Install Files";
  static constexpr std::string_view kNewHeader = "NEWHEADER";

  const SourceDocument& doc_;
  const std::optional<std::filesystem::path>& data_;
  CompiledSource out_;
};

}  // namespace

// Decided by the section's number, not its position; an index past the table is never per-command.
bool IsPerCommandSection(std::size_t index) noexcept {
  if (index >= kSections.size()) return false;
  switch (kSections[index].number) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 15:
    case 25:
      return true;
    default:
      return false;
  }
}

CompiledSource CompileSource(const SourceDocument& document, const std::optional<std::filesystem::path>& dataFolder) {
  return Compiler(document, dataFolder).Run();
}

CompiledSource CompileSourceText(std::string_view text, std::string fileName,
                                 const std::optional<std::filesystem::path>& dataFolder) {
  // Parse errors throw before any compiling starts.
  return CompileSource(ParseSource(text, std::move(fileName)), dataFolder);
}

}  // namespace vantrel::authoring
