#pragma once
// A project's translations: the folder translations/ holds, per language, <Language>.txt (the
// language's texts in the form below) and optionally <Language>.loc (the engine message table in
// that language, shipped as "shared.translations.<Language>"). Same lexical rules as the script
// source: comments, blank lines, "|" value lines, quoted values.
//
//   dialog: welcome.dfm                 the dialog's file name (the dialog key)
//   | welcome.dfm = Bienvenue           the dialog's caption: keyed by the dialog key itself
//   | Next = &Suivant >                 a control: its name, then its text
//   command: {5C2D9A4E-...}             a command's id
//   | 1 = Bonjour                       the command's translatable text number 1
//   variable: GREETING                  the text "Localization Variable" gives the variable
//   | Bonjour
//
// The builder turns these into the engine's line-parallel translation files ("translations.Map",
// title + ".mtx", "translations.Original", "translations.<Language>" for every language), and
// --dump turns those files back into this form.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/authoring/source_error.h"
#include "vantrel/dialogs/form_object.h"
#include "vantrel/script/compiled_script.h"

namespace vantrel::authoring {

inline constexpr std::string_view kTranslationsFolder = "translations";
inline constexpr std::string_view kTranslationTextExtension = ".txt";
inline constexpr std::string_view kTranslationMessagesExtension = ".loc";

struct TranslationEntry {
  enum class Kind { kDialog, kCommand, kVariable };
  Kind kind = Kind::kDialog;
  std::string key;            // dialog key, command id or variable name
  std::string control;        // kDialog: the control's name (the dialog key for the caption)
  std::size_t position = 0;   // kCommand: from 1
  std::string text;
  int line = 0;               // 0-based line of the value
};

struct TranslationDocument {
  std::string language;  // the file's base name
  std::string fileName;  // as shown in messages
  std::vector<TranslationEntry> entries;
};

// Throws SourceError at the first syntax fault (what the entries mean is checked when composing).
TranslationDocument ParseTranslationSource(std::string_view text, std::string language, std::string fileName);
// The text form of a document; entries of one dialog or command that follow each other share a
// header, and with the script each command's header has a comment naming the command above it.
// Throws BuildError for a text the form cannot hold.
std::string PrintTranslationSource(const TranslationDocument& document,
                                   const script::CompiledScript* script = nullptr);

struct LanguageSource {
  TranslationDocument document;
  std::optional<std::string> messageFile;  // the bytes of <Language>.loc
};

// The dialog definitions of the payload by dialog key, upper-cased: the file name as spelled in the
// payload and the definition's object tree (nullopt when it cannot be read).
struct PayloadDialog {
  std::string fileName;
  std::optional<dialogs::FormObject> root;
};
using PayloadDialogs = std::map<std::string, PayloadDialog>;

struct NamedFile {
  std::string name;
  std::string bytes;
  bool operator==(const NamedFile&) const = default;
};

struct ComposedTranslations {
  std::vector<NamedFile> files;  // top-level payload files
  std::vector<SourceWarning> warnings;
};

// The payload files of the languages (any order; they are sorted by name). Rows: dialog rows by
// dialog key then control name, then command rows by id (each command's positions 1..max in a
// row), then variable rows by name; a language lacking a row has an empty line there. Throws
// SourceError at the line of an entry naming a dialog the payload lacks, a command id the script
// lacks, a position the command does not translate, a variable no "Localization Variable" sets,
// and for a text the files cannot hold.
ComposedTranslations ComposeTranslations(const std::vector<LanguageSource>& languages,
                                         const script::CompiledScript& script, const PayloadDialogs& dialogs);

// The languages the translation files among payloadFiles (top-level names) say, when composing them
// again gives exactly those files; nullopt when the setup has no ".mtx" file or they do not read
// back. names receives the names of the files the languages stand for.
std::optional<std::vector<LanguageSource>> DecomposeTranslations(const std::vector<NamedFile>& payloadFiles,
                                                                 const script::CompiledScript& script,
                                                                 const PayloadDialogs& dialogs,
                                                                 std::vector<std::string>& names);

}  // namespace vantrel::authoring
