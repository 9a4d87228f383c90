// The text form of a language's translations: parsing and printing.

#include <algorithm>
#include <charconv>

#include "vantrel/authoring/translation_sources.h"
#include "vantrel/authoring/value_text.h"
#include "vantrel/script/ascii.h"

namespace vantrel::authoring {

namespace {

using Kind = TranslationEntry::Kind;

// Far beyond any command's parameters, small enough that a typo cannot make millions of rows.
constexpr std::size_t kMaxPosition = 99;

// Characters allowed in a heading name before ':'.
bool IsNameChar(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Reads a translation source one line at a time. A heading closes the current block and opens a
// new one, and value lines become entries of the open block. EndBlock runs at every heading and at
// the end, so a variable left without a text fails.
class Parser {
 public:
  Parser(std::string_view text, TranslationDocument& document) : text_(text), doc_(document) {}

  void Run() {
    // line_ holds the current 0-based line so Fail can report it.
    ForEachSourceLine(text_, [this](int line, std::string_view content) {
      line_ = line;
      Line(content);
    });
    EndBlock();
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const { throw SourceError(doc_.fileName, line_ + 1, message); }

  // Turns a ValueSyntaxError into a SourceError at the current line.
  std::string Decode(std::string_view text, bool allowQuoted) const {
    auto decoded = DecodeValue(text, allowQuoted);
    if (auto* error = std::get_if<ValueSyntaxError>(&decoded)) Fail(error->message);
    return std::get<std::string>(std::move(decoded));
  }

  // Blank lines and '#' lines are skipped. A '|' line is a raw value. A line starting with '"' is
  // a whole quoted value, which only a variable block accepts.
  void Line(std::string_view raw) {
    const std::string_view t = TrimBlanks(raw);
    if (t.empty() || t.front() == '#') return;
    if (t.front() == '|') return Value(t.substr(1), false);
    if (t.front() == '"') return Value(t, true);
    const std::size_t colon = t.find(':');
    // For example, "Dialog: Setup.dfm" gives the heading "dialog" and the key "Setup.dfm"; the
    // heading is case-insensitive.
    const std::string_view head = colon == std::string_view::npos ? t : t.substr(0, colon);
    if (colon == std::string_view::npos || head.empty() || !std::all_of(head.begin(), head.end(), IsNameChar)) {
      Fail("unknown directive '" + std::string(t.substr(0, 40)) + "'");
    }
    const std::string name = script::AsciiToLower(head);
    Kind kind;
    if (name == "dialog") {
      kind = Kind::kDialog;
    } else if (name == "command") {
      kind = Kind::kCommand;
    } else if (name == "variable") {
      kind = Kind::kVariable;
    } else {
      Fail("unknown heading '" + name + "' (a translation file has 'dialog:', 'command:' and 'variable:')");
    }
    EndBlock();
    // The key may be written quoted.
    std::string key = Decode(t.substr(colon + 1), true);
    if (key.empty()) Fail("'" + name + ":' needs " + (kind == Kind::kDialog    ? "the dialog's file name"
                                                      : kind == Kind::kCommand ? "the command's id"
                                                                               : "the variable's name"));
    block_ = Block{kind, std::move(key), line_, 0};
    inBlock_ = true;
  }

  // "NAME = TEXT" for dialogs and commands, the text alone for a variable.
  void Value(std::string_view rest, bool quotedLine) {
    if (!inBlock_) Fail("a value line belongs below 'dialog:', 'command:' or 'variable:'");
    TranslationEntry entry;
    entry.kind = block_.kind;
    entry.key = block_.key;
    entry.line = line_;
    if (block_.kind == Kind::kVariable) {
      if (block_.values > 0) Fail("a variable has one text; this is a second line for '" + block_.key + "'");
      entry.text = Decode(rest, quotedLine);
    } else {
      if (quotedLine) Fail("write the line as '| NAME = TEXT'; quote the text after '=' instead");
      // The first '=' splits the line, so a text may contain '=' but a name cannot. The printer
      // refuses such control names.
      const std::size_t equals = rest.find('=');
      if (equals == std::string_view::npos) {
        Fail(block_.kind == Kind::kDialog ? "write '| CONTROL = TEXT' (the control's name, '=', its text)"
                                           : "write '| POSITION = TEXT' (the text's number, '=', the text)");
      }
      const std::string_view name = TrimBlanks(rest.substr(0, equals));
      if (name.empty()) Fail("the line has no name before '='");
      entry.text = Decode(rest.substr(equals + 1), true);
      if (block_.kind == Kind::kDialog) {
        entry.control = std::string(name);
      } else {
        std::size_t position = 0;
        // The whole name must be digits in the range 1 to kMaxPosition: "01" reads as 1, while
        // "+1" or "2a" fail.
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), position);
        if (error != std::errc() || end != name.data() + name.size() || position == 0 || position > kMaxPosition) {
          Fail("'" + std::string(name) + "' is not a text position (1 to " + std::to_string(kMaxPosition) + ")");
        }
        entry.position = position;
      }
    }
    ++block_.values;
    doc_.entries.push_back(std::move(entry));
  }

  // A variable block with no value line fails, reported at its heading's line.
  void EndBlock() {
    if (inBlock_ && block_.kind == Kind::kVariable && block_.values == 0) {
      throw SourceError(doc_.fileName, block_.line + 1, "'variable: " + block_.key + "' has no text line below it");
    }
    inBlock_ = false;
  }

  struct Block {
    Kind kind = Kind::kDialog;
    std::string key;
    int line = 0;
    int values = 0;
  };

  std::string_view text_;
  TranslationDocument& doc_;
  int line_ = 0;
  Block block_;
  bool inBlock_ = false;
};

// A field value is quoted only when raw text would not read back the same.
std::string FieldValue(std::string_view value) {
  return NeedsQuotes(value, true) ? QuoteValue(value) : std::string(value);
}

}  // namespace

TranslationDocument ParseTranslationSource(std::string_view text, std::string language, std::string fileName) {
  TranslationDocument document{std::move(language), std::move(fileName), {}};
  Parser(text, document).Run();
  return document;
}

// Consecutive entries with the same kind and key share one heading; each variable gets its own.
// Blank lines separate kind changes. With a script given, a command heading is preceded by a '#'
// line with the command's name, which the parser skips. A key or control name that cannot be read
// back throws BuildError.
std::string PrintTranslationSource(const TranslationDocument& document, const script::CompiledScript* script) {
  std::string out;
  const TranslationEntry* previous = nullptr;
  for (const TranslationEntry& entry : document.entries) {
    const bool sameBlock = previous != nullptr && previous->kind == entry.kind && entry.kind != Kind::kVariable &&
                           previous->key == entry.key;
    if (!sameBlock) {
      if (previous != nullptr && previous->kind != entry.kind) out += "\n";
      if (entry.key.empty() || entry.key.find_first_of("\r\n") != std::string::npos) {
        throw BuildError("the key '" + entry.key + "' cannot be written as a translation heading");
      }
      if (entry.kind == Kind::kCommand && script != nullptr) {
        for (std::size_t i = 0; i < script->CommandCount(); ++i) {
          if (script::IEquals(script->CommandId(i), entry.key)) {
            out += "# " + std::string(script->CommandName(i)) + "\n";
            break;
          }
        }
      }
      out += entry.kind == Kind::kDialog ? "dialog: " : entry.kind == Kind::kCommand ? "command: " : "variable: ";
      out += FieldValue(entry.key) + "\n";
    }
    switch (entry.kind) {
      case Kind::kDialog:
        if (entry.control.empty() || entry.control.find('=') != std::string::npos ||
            NeedsQuotes(entry.control, true) || TrimBlanks(entry.control) != entry.control) {
          throw BuildError("the control name '" + entry.control + "' cannot be written in a translation file");
        }
        out += "| " + entry.control + " = " + FieldValue(entry.text) + "\n";
        break;
      case Kind::kCommand:
        out += "| " + std::to_string(entry.position) + " = " + FieldValue(entry.text) + "\n";
        break;
      case Kind::kVariable:
        // A "| " line is read without quote handling, so a leading '"' can stay raw. Outer blanks
        // or control characters still force quotes.
        out += NeedsQuotes(entry.text, false) ? QuoteValue(entry.text) + "\n" : "| " + entry.text + "\n";
        break;
    }
    previous = &entry;
  }
  return out;
}

}  // namespace vantrel::authoring
