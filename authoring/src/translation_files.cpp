// The engine's translation files from the languages of a project, and back.

#include <algorithm>
#include <set>

#include "vantrel/authoring/translation_sources.h"
#include "vantrel/launcher/translations.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/translatable_texts.h"

namespace vantrel::authoring {

namespace {

using Kind = TranslationEntry::Kind;
using script::AsciiToUpper;
using script::IEquals;

constexpr std::string_view kMapFile = "translations.Map";
constexpr std::string_view kOriginalFile = "translations.Original";
constexpr std::string_view kLanguageFilePrefix = "translations.";
constexpr std::string_view kMessageFilePrefix = "shared.translations.";
constexpr std::string_view kKeysExtension = ".mtx";

// Every row is a single line of a CRLF file, so any CR or LF in a text would shift every later
// row.
bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Compares the upper-cased texts first. A tie is broken by the raw bytes, so "DE" sorts before
// "de" and the order is total and repeatable.
bool LessIgnoringCase(std::string_view a, std::string_view b) {
  const std::string ua = AsciiToUpper(a), ub = AsciiToUpper(b);
  return ua != ub ? ua < ub : a < b;
}

// The text a control shows in its definition: its caption, else its text. Only a single-line
// string qualifies; the engine never compares dialog originals, so anything else is left empty.
std::string DefinitionText(const dialogs::FormObject& object) {
  // Caption takes precedence over Text. The first one holding a single-line text is used.
  for (const char* property : {"Caption", "Text"}) {
    const dialogs::FormProperty* found = object.Find(property);
    if (found != nullptr && found->value.IsText() && !HasLineBreak(found->value.text)) return found->value.text;
  }
  return {};
}

// Depth-first and case-insensitive; the object itself is not compared, and the first match in
// child order wins.
const dialogs::FormObject* FindControl(const dialogs::FormObject& object, std::string_view name) {
  for (const dialogs::FormObject& child : object.children) {
    if (IEquals(child.name, name)) return &child;
    if (const dialogs::FormObject* found = FindControl(child, name)) return found;
  }
  return nullptr;
}

// One line in each output file, at the same index in all of them. map is empty for command and
// variable rows, and DecomposeTranslations relies on that to tell dialog rows apart.
struct Row {
  std::string map;
  std::string key;  // the ".mtx" line
  std::string original;
  std::vector<std::string> texts;  // by language
  std::vector<int> lines;          // where each language gave its text (0-based; -1: not given)
};

// Sorts the languages, checks them, adds every entry into keyed row tables, and then lays the rows
// out as files. It keeps references to the script, the dialogs and the caller's LanguageSource
// objects, so these must stay unchanged while Run works.
class Composer {
 public:
  Composer(const std::vector<LanguageSource>& languages, const script::CompiledScript& script,
           const PayloadDialogs& dialogs)
      : script_(script), dialogs_(dialogs) {
    for (const LanguageSource& language : languages) languages_.push_back(&language);
    // Sorting by name makes the file contents independent of input order. It also puts names that
    // differ only in case next to each other, which the duplicate check in CheckLanguages needs.
    std::sort(languages_.begin(), languages_.end(), [](const LanguageSource* a, const LanguageSource* b) {
      return LessIgnoringCase(a->document.language, b->document.language);
    });
  }

  ComposedTranslations Run() {
    CheckLanguages();
    for (std::size_t l = 0; l < languages_.size(); ++l) {
      for (const TranslationEntry& entry : languages_[l]->document.entries) Add(l, languages_[l]->document, entry);
    }
    return Files();
  }

 private:
  // Entry lines are 0-based, so one is added; -1 becomes 0, which points at the file as a whole.
  [[noreturn]] static void Fail(const TranslationDocument& document, int line, const std::string& message) {
    throw SourceError(document.fileName, line + 1, message);
  }

  void CheckLanguages() {
    if (script_.title.empty()) {
      throw SourceError(std::string(kTranslationsFolder), 0,
                        "a setup with translations needs a 'title:': the engine finds its texts in title + \".mtx\"");
    }
    // These characters, or a trailing space or dot, cannot end up in the file name title + ".mtx".
    if (script_.title.find_first_of("<>:\"/\\|?*") != std::string::npos || script_.title.back() == ' ' ||
        script_.title.back() == '.') {
      throw SourceError(std::string(kTranslationsFolder), 0,
                        "the title '" + script_.title + "' cannot name the file title + \".mtx\" the engine reads");
    }
    for (std::size_t l = 0; l < languages_.size(); ++l) {
      const TranslationDocument& document = languages_[l]->document;
      const std::string& name = document.language;
      // A control character below 0x20 is rejected along with the characters a file name cannot
      // hold.
      if (name.empty() || name.find_first_of(".<>:\"/\\|?*") != std::string::npos ||
          std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        Fail(document, -1, "'" + name + "' cannot be a language name: the engine takes the text after the last '.'");
      }
      // These names would collide with kMapFile and kOriginalFile.
      if (IEquals(name, "Map") || IEquals(name, "Original")) {
        Fail(document, -1, "'" + name + "' cannot be a language name: translations." + name + " is another file");
      }
      // Comparing with the previous name alone is enough because the sort made case-insensitive
      // equals adjacent.
      if (l > 0 && IEquals(name, languages_[l - 1]->document.language)) {
        Fail(document, -1, "the language '" + name + "' is given twice (also as '" +
                               languages_[l - 1]->document.language + "')");
      }
    }
  }

  // Creates the row on first use. The resize keeps texts and lines sized to the language count,
  // and new slots get -1 as "not given".
  Row& RowAt(std::map<std::string, Row>& rows, const std::string& id) {
    Row& row = rows[id];
    row.texts.resize(languages_.size());
    row.lines.resize(languages_.size(), -1);
    return row;
  }

  // An empty translation is refused because an empty line in a language file means "untranslated":
  // DecomposeTranslations skips empty texts.
  void Put(Row& row, std::size_t language, const TranslationDocument& document, const TranslationEntry& entry,
           const std::string& what) {
    if (row.lines[language] >= 0) {
      Fail(document, entry.line, what + " is translated twice (first at line " + std::to_string(row.lines[language] + 1) +
                                     ")");
    }
    if (entry.text.empty()) {
      Fail(document, entry.line, "the translation of " + what + " is empty; leave the line out to keep the text as it is");
    }
    if (HasLineBreak(entry.text)) {
      Fail(document, entry.line, "a translation cannot hold a line break; write $NEWLINE$ where the text breaks");
    }
    row.texts[language] = entry.text;
    row.lines[language] = entry.line;
  }

  void Add(std::size_t language, const TranslationDocument& document, const TranslationEntry& entry) {
    switch (entry.kind) {
      case Kind::kDialog:
        return AddDialog(language, document, entry);
      case Kind::kCommand:
        return AddCommand(language, document, entry);
      case Kind::kVariable:
        return AddVariable(language, document, entry);
    }
  }

  // A control equal to the dialog key names the dialog's own caption, and its key line becomes the
  // dialog's file name. When the form was parsed into root, the original text comes from its
  // definition. A control the form lacks only warns, once per dialog and control.
  void AddDialog(std::size_t language, const TranslationDocument& document, const TranslationEntry& entry) {
    const auto dialog = dialogs_.find(AsciiToUpper(entry.key));
    if (dialog == dialogs_.end()) {
      Fail(document, entry.line, "the dialog '" + entry.key + "' is not in the payload (the key is the .dfm file's name)");
    }
    std::string control = entry.control;
    std::string original;
    const bool caption = IEquals(entry.control, entry.key);
    if (caption) control = dialog->second.fileName;
    if (const auto& root = dialog->second.root) {
      if (caption) {
        original = DefinitionText(*root);
      } else if (const dialogs::FormObject* found = FindControl(*root, entry.control)) {
        // Uses the form's own spelling of the control name instead of the translation's.
        control = found->name;
        original = DefinitionText(*found);
      } else if (warned_.insert(AsciiToUpper(entry.key + "." + entry.control)).second) {
        warnings_.push_back(SourceWarning{document.fileName, entry.line + 1,
                                          dialog->second.fileName + " has no control '" + entry.control +
                                              "'; its translation is never shown"});
      }
    }
    // The upper-cased key and control let case variants from different languages share one row.
    // The first entry to arrive fixes map, key and original.
    Row& row = RowAt(dialogRows_, AsciiToUpper(entry.key) + "\n" + AsciiToUpper(entry.control));
    if (row.key.empty()) {
      row.map = dialog->second.fileName;
      row.key = control;
      row.original = original;
    }
    Put(row, language, document, entry, "'" + entry.control + "' of " + entry.key);
  }

  // Finds the first command whose id matches case-insensitively. Localization Variable commands
  // are turned away in favour of the variable form, and a position the command does not translate
  // fails.
  void AddCommand(std::size_t language, const TranslationDocument& document, const TranslationEntry& entry) {
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < script_.CommandCount(); ++i) {
      if (IEquals(script_.CommandId(i), entry.key)) {
        index = i;
        break;
      }
    }
    if (!index) Fail(document, entry.line, "no command of the script has the id " + entry.key);
    const std::string_view name = script_.CommandName(*index);
    if (name == script::kLocalizationVariableCommand) {
      Fail(document, entry.line, "'Localization Variable' texts are found by their variable: write 'variable: " +
                                     script_.Parameter(*index, 1) + "'");
    }
    if (!script::TranslatableParameter(name, entry.position)) {
      Fail(document, entry.line, "'" + std::string(name) + "' (command " + entry.key + ") translates no text number " +
                                     std::to_string(entry.position));
    }
    std::vector<Row>& rows = commandRows_[*index];
    // Positions below the requested one become padding rows. For example, only text 3 given leaves
    // rows 1 and 2 with empty texts, written as untranslated lines.
    if (rows.size() < entry.position) rows.resize(entry.position);
    // Rows added by the resize have empty vectors, so every row is sized again here.
    for (Row& row : rows) {
      row.texts.resize(languages_.size());
      row.lines.resize(languages_.size(), -1);
    }
    // Positions are 1-based; the rows vector is 0-based.
    Put(rows[entry.position - 1], language, document, entry,
        "text " + std::to_string(entry.position) + " of command " + entry.key);
  }

  // Scans every Localization Variable command whose first parameter names this variable. The first
  // one supplies the original text and the key's spelling, and later ones with a different text
  // warn once per variable.
  void AddVariable(std::size_t language, const TranslationDocument& document, const TranslationEntry& entry) {
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < script_.CommandCount(); ++i) {
      if (script_.CommandName(i) != script::kLocalizationVariableCommand) continue;
      if (!IEquals(script_.Parameter(i, 1), entry.key)) continue;
      if (!first) {
        first = i;
      } else if (script_.Parameter(i, 2) != script_.Parameter(*first, 2) &&
                 warned_.insert("\n" + AsciiToUpper(entry.key)).second) {
        warnings_.push_back(SourceWarning{
            document.fileName, entry.line + 1,
            "the commands setting " + entry.key + " give it different texts; only the first one's is translated"});
      }
    }
    if (!first) Fail(document, entry.line, "no 'Localization Variable' command sets the variable " + entry.key);
    Row& row = RowAt(variableRows_, AsciiToUpper(entry.key));
    if (row.key.empty()) {
      const std::string& variable = script_.Parameter(*first, 1);
      // The key line wraps the variable name from the first command in the localization prefix and
      // suffix.
      row.key = std::string(script::kLocalizationKeyPrefix) + variable + std::string(script::kLocalizationKeySuffix);
      row.original = script_.Parameter(*first, 2);
    }
    Put(row, language, document, entry, "the variable " + entry.key);
  }

  // Row order is the same for all files. Dialog rows come first, by map and then key,
  // case-insensitively. Then come command rows, by command id and then position. Variable rows
  // come last, in the map's upper-cased name order.
  ComposedTranslations Files() {
    std::vector<const Row*> rows;
    for (auto& [id, row] : dialogRows_) rows.push_back(&row);
    // A stable sort keeps the map's upper-cased key order among rows that compare equal.
    std::stable_sort(rows.begin(), rows.end(), [](const Row* a, const Row* b) {
      if (!IEquals(a->map, b->map)) return LessIgnoringCase(a->map, b->map);
      return LessIgnoringCase(a->key, b->key);
    });
    std::vector<std::size_t> commands;
    for (auto& [index, positions] : commandRows_) commands.push_back(index);
    std::sort(commands.begin(), commands.end(), [&](std::size_t a, std::size_t b) {
      return LessIgnoringCase(script_.CommandId(a), script_.CommandId(b));
    });
    for (std::size_t index : commands) {
      std::vector<Row>& positions = commandRows_[index];
      for (std::size_t p = 0; p < positions.size(); ++p) {
        Row& row = positions[p];
        // key and original are set here, not in AddCommand, so padding rows get them too. original
        // stays empty when the position has no translatable parameter.
        row.key = std::string(script_.CommandId(index));
        if (const auto parameter = script::TranslatableParameter(script_.CommandName(index), p + 1)) {
          row.original = script_.Parameter(index, *parameter);
        }
        rows.push_back(&row);
      }
    }
    for (auto& [name, row] : variableRows_) rows.push_back(&row);

    // Every row line, including the last, ends in CRLF. With no rows the file is empty.
    const auto file = [&](auto lineOf) {
      std::string bytes;
      for (const Row* row : rows) bytes += lineOf(*row) + "\r\n";
      return bytes;
    };
    ComposedTranslations out;
    out.files.push_back({std::string(kMapFile), file([](const Row& r) { return r.map; })});
    out.files.push_back({std::string(kOriginalFile), file([](const Row& r) { return r.original; })});
    out.files.push_back({script_.title + std::string(kKeysExtension), file([](const Row& r) { return r.key; })});
    for (std::size_t l = 0; l < languages_.size(); ++l) {
      const std::string& language = languages_[l]->document.language;
      out.files.push_back({std::string(kLanguageFilePrefix) + language, file([&](const Row& r) { return r.texts[l]; })});
      if (languages_[l]->messageFile) {
        // The message file is copied byte for byte.
        out.files.push_back({std::string(kMessageFilePrefix) + language, *languages_[l]->messageFile});
      }
    }
    // Sorting by exact name makes the file order repeatable and matches the expected list
    // DecomposeTranslations compares against.
    std::sort(out.files.begin(), out.files.end(), [](const NamedFile& a, const NamedFile& b) { return a.name < b.name; });
    out.warnings = std::move(warnings_);
    return out;
  }

  const script::CompiledScript& script_;
  const PayloadDialogs& dialogs_;
  std::vector<const LanguageSource*> languages_;
  std::map<std::string, Row> dialogRows_;              // by upper-cased dialog key + "\n" + control
  std::map<std::size_t, std::vector<Row>> commandRows_;  // by command index: one row per position
  std::map<std::string, Row> variableRows_;            // by upper-cased variable name
  std::set<std::string> warned_;
  std::vector<SourceWarning> warnings_;
};

// Case-insensitive; the first match wins.
const NamedFile* FindFile(const std::vector<NamedFile>& files, std::string_view name) {
  const auto it = std::find_if(files.begin(), files.end(), [&](const NamedFile& f) { return IEquals(f.name, name); });
  return it == files.end() ? nullptr : &*it;
}

}  // namespace

// Check and lookup failures come out of Run as SourceError; warnings come back in the result.
ComposedTranslations ComposeTranslations(const std::vector<LanguageSource>& languages,
                                         const script::CompiledScript& script, const PayloadDialogs& dialogs) {
  return Composer(languages, script, dialogs).Run();
}

// Rebuilds language sources from the payload's files, and returns nullopt unless composing them
// again reproduces those files exactly. It needs the keys, map and original files. Every other
// file whose name starts with "translations." is a language. On success, names receives the sorted
// names of all files it took.
std::optional<std::vector<LanguageSource>> DecomposeTranslations(const std::vector<NamedFile>& payloadFiles,
                                                                 const script::CompiledScript& script,
                                                                 const PayloadDialogs& dialogs,
                                                                 std::vector<std::string>& names) {
  const NamedFile* keysFile = FindFile(payloadFiles, script.title + std::string(kKeysExtension));
  if (script.title.empty() || keysFile == nullptr) return std::nullopt;
  const NamedFile* mapFile = FindFile(payloadFiles, kMapFile);
  const NamedFile* originalFile = FindFile(payloadFiles, kOriginalFile);
  if (mapFile == nullptr || originalFile == nullptr) return std::nullopt;
  const std::vector<std::string> map = launcher::TranslationFileLines(mapFile->bytes);
  const std::vector<std::string> keys = launcher::TranslationFileLines(keysFile->bytes);

  std::vector<const NamedFile*> taken{mapFile, originalFile, keysFile};
  std::vector<LanguageSource> languages;
  for (const NamedFile& file : payloadFiles) {
    if (!script::IStartsWith(file.name, kLanguageFilePrefix) || &file == mapFile || &file == originalFile) continue;
    LanguageSource language;
    language.document.language = file.name.substr(kLanguageFilePrefix.size());
    language.document.fileName = language.document.language + std::string(kTranslationTextExtension);
    const std::vector<std::string> texts = launcher::TranslationFileLines(file.bytes);
    // All per-row files must have the same line count, because rows are matched by index.
    if (texts.size() != keys.size() || map.size() != keys.size()) return std::nullopt;
    std::size_t position = 0;
    for (std::size_t row = 0; row < keys.size(); ++row) {
      // A command's next position is a row with an empty map that repeats the previous row's key,
      // also with an empty map. For example, three rows "C1" give positions 1, 2 and 3.
      const bool continues = row > 0 && map[row].empty() && map[row - 1].empty() && keys[row] == keys[row - 1];
      position = continues ? position + 1 : 1;
      // position is counted before empty rows are skipped, so untranslated positions still advance
      // it.
      if (texts[row].empty()) continue;
      TranslationEntry entry;
      entry.text = texts[row];
      entry.key = keys[row];
      // A non-empty map marks a dialog row: the map line is the dialog's file name, and the key
      // line is the control.
      if (!map[row].empty()) {
        entry.kind = Kind::kDialog;
        entry.key = map[row];
        entry.control = keys[row];
      } else if (script::IStartsWith(keys[row], script::kLocalizationKeyPrefix) &&
                 keys[row].size() > script::kLocalizationKeyPrefix.size() + script::kLocalizationKeySuffix.size() &&
                 IEquals(std::string_view(keys[row]).substr(keys[row].size() - script::kLocalizationKeySuffix.size()),
                         script::kLocalizationKeySuffix)) {
        entry.kind = Kind::kVariable;
        entry.key = keys[row].substr(script::kLocalizationKeyPrefix.size(),
                                     keys[row].size() - script::kLocalizationKeyPrefix.size() -
                                         script::kLocalizationKeySuffix.size());
      } else {
        entry.kind = Kind::kCommand;
        entry.position = position;
      }
      language.document.entries.push_back(std::move(entry));
    }
    if (const NamedFile* messages = FindFile(payloadFiles, std::string(kMessageFilePrefix) + language.document.language)) {
      language.messageFile = messages->bytes;
      taken.push_back(messages);
    }
    taken.push_back(&file);
    languages.push_back(std::move(language));
  }

  std::vector<NamedFile> expected;
  for (const NamedFile* file : taken) expected.push_back(*file);
  std::sort(expected.begin(), expected.end(), [](const NamedFile& a, const NamedFile& b) { return a.name < b.name; });
  // Every message file must belong to a language, and the whole set must come back byte for byte.
  for (const NamedFile& file : payloadFiles) {
    if (script::IStartsWith(file.name, kMessageFilePrefix) &&
        std::find(taken.begin(), taken.end(), &file) == taken.end()) {
      return std::nullopt;
    }
  }
  // A BuildError from printing, or a SourceError from parsing or composing, means the files cannot
  // be rebuilt.
  try {
    // What the printed form reads back as must compose to the same files, not just the entries.
    for (LanguageSource& language : languages) {
      language.document = ParseTranslationSource(PrintTranslationSource(language.document),
                                                 language.document.language, language.document.fileName);
    }
    if (ComposeTranslations(languages, script, dialogs).files != expected) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // names is filled only on success.
  names.clear();
  for (const NamedFile& file : expected) names.push_back(file.name);
  return languages;
}

}  // namespace vantrel::authoring
