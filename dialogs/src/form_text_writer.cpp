/*
 * Turns a FormObject tree into the text form. TextWriter walks the tree depth first: each object's
 * header line, then all of its properties, then its children, then "end", indented two spaces per
 * level. Values are written by kind, adding a cast only where the plain text would read back as
 * another kind, by the rules of form_text_syntax.h. Anything the text cannot express (too deep a
 * nesting, unknown object flags, a null value, an empty set element, a float of the wrong size)
 * throws FormError. FormatFormText uses one writer per call and moves its buffer out at the end.
 */
#include "form_text_syntax.h"
#include "vantrel/dialogs/form_object.h"
#include "wide_text.h"

namespace vantrel::dialogs {

namespace {

using Kind = FormValue::Kind;
using namespace detail;

// Quoted runs are broken into lines of about this many characters, joined with " +".
constexpr std::size_t kStringLineWidth = 64;
// Binary values are written as lines of 32 bytes, which is 64 hex digits.
constexpr std::size_t kHexBytesPerLine = 32;

std::string Indent(int level) { return std::string(static_cast<std::size_t>(level) * 2, ' '); }

bool IsPrintable(std::uint32_t unit) { return unit >= 0x20 && unit < 0x7F; }

// The literal of a sequence of character units (bytes, or UTF-16 units of a wide string):
// printable ASCII in quotes, everything else as #nnn. Returns the lines of a long literal.
std::vector<std::string> StringLines(const std::vector<std::uint32_t>& units) {
  // Starting with one empty line keeps the result non-empty. The width check runs before a unit is
  // added, so a line can pass 64 characters by one unit's text, such as a doubled quote or #9786.
  std::vector<std::string> lines(1);
  bool quoted = false;
  for (std::uint32_t unit : units) {
    if (lines.back().size() >= kStringLineWidth) {
      // A run broken at a line end is closed here and reopened on the next line.
      if (quoted) lines.back() += '\'';
      quoted = false;
      lines.emplace_back();
    }
    std::string& line = lines.back();
    if (IsPrintable(unit)) {
      if (!quoted) line += '\'';
      quoted = true;
      line += static_cast<char>(unit);
      // A quote inside a quoted run is doubled: it's becomes 'it''s'.
      if (unit == '\'') line += '\'';
    } else {
      if (quoted) line += '\'';
      quoted = false;
      // For example a tab becomes #9 and a wide unit 0x263A becomes #9786.
      line += '#' + std::to_string(unit);
    }
  }
  if (quoted) lines.back() += '\'';
  // Reached only for empty input, since each later line gets a unit right after it is opened.
  if (lines.back().empty()) lines.back() = "''";
  return lines;
}

std::vector<std::uint32_t> ByteUnits(std::string_view text) {
  std::vector<std::uint32_t> units;
  units.reserve(text.size());
  for (char c : text) units.push_back(static_cast<unsigned char>(c));
  return units;
}

std::string JoinLines(const std::vector<std::string>& lines, int level) {
  std::string out = lines.front();
  // Continuation lines sit one level deeper than the value, each joined to the line above by " +".
  for (std::size_t i = 1; i < lines.size(); ++i) out += " +\n" + Indent(level + 1) + lines[i];
  return out;
}

std::string StringLiteral(std::string_view text, int level) { return JoinLines(StringLines(ByteUnits(text)), level); }

std::string Name(std::string_view name) {
  // A keyword or non-identifier name is quoted: an object named end is written 'end'.
  if (IsFormIdentifier(name) && !IsFormKeyword(name)) return std::string(name);
  return StringLiteral(name, 0);
}

std::string Cast(Kind kind, const std::string& inner) { return std::string(CastName(kind)) + "(" + inner + ")"; }

// Two uppercase digits per byte in byte order; the caller keeps from + count within bytes.
std::string Hex(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = from; i < from + count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
  }
  return out;
}

class TextWriter {
 public:
  std::string Take() { return std::move(out_); }

  void Object(const FormObject& object, int level) {
    if (level >= kMaxFormNesting) throw FormError("cannot write the form: it nests too deeply", 0);
    out_ += Indent(level);
    // Bit 0x08 is refused. With both 0x01 and 0x04 set, "inherited inline " is written. "object"
    // is written only when neither bit is set.
    if (object.flags & 0x08) throw FormError("cannot write the form: unknown object flags", 0);
    if (object.flags & 0x01) out_ += "inherited ";
    if (object.flags & 0x04) out_ += "inline ";
    if ((object.flags & 0x05) == 0) out_ += "object ";
    if (!object.name.empty()) out_ += Name(object.name) + ": ";
    out_ += Name(object.className);
    // Bit 0x02 appends the child position, for example " [3]".
    if (object.flags & 0x02) out_ += " [" + std::to_string(object.childPosition) + "]";
    out_ += '\n';
    for (const FormProperty& property : object.properties) Property(property, level + 1);
    for (const FormObject& child : object.children) Object(child, level + 1);
    out_ += Indent(level) + "end\n";
  }

 private:
  void Property(const FormProperty& property, int level) {
    // depth starts at the object level, so object nesting and value nesting count against the same
    // kMaxFormNesting.
    out_ += Indent(level) + Name(property.name) + " = " + Value(property.value, level, level) + "\n";
  }

  // The value's text; its first line continues the current one, later lines are indented for
  // level. depth counts the lists and collections around it.
  std::string Value(const FormValue& value, int level, int depth) {
    if (depth >= kMaxFormNesting) throw FormError("cannot write the form: it nests too deeply", 0);
    switch (value.kind) {
      case Kind::kNull:
        throw FormError("cannot write the form: a value of type 0 (end marker)", 0);
      case Kind::kList: {
        std::string out = "(";
        for (const FormValue& element : value.list) {
          // Each element goes on its own line one level deeper; an empty list is "()".
          out += "\n" + Indent(level + 1) + Value(element, level + 1, depth + 1);
        }
        return out + ")";
      }
      case Kind::kInt8:
      case Kind::kInt16:
      case Kind::kInt32:
      case Kind::kInt64: {
        const std::string number = std::to_string(value.integer);
        // An Int32 holding 5 fits a smaller kind, so it is written Int32(5); an Int8 holding 5 is
        // written 5.
        return SmallestIntegerKind(value.integer) == value.kind ? number : Cast(value.kind, number);
      }
      case Kind::kExtended:
      case Kind::kSingle:
      case Kind::kCurrency:
      case Kind::kDate:
      case Kind::kDouble:
        return Float(value);
      case Kind::kString:
        return StringLiteral(value.text, level);
      case Kind::kLString: {
        const std::string literal = StringLiteral(value.text, level);
        // Plain only past 255 bytes: a 300-byte text stays bare, while 'short' becomes
        // LString('short').
        return value.text.size() > 255 ? literal : Cast(Kind::kLString, literal);
      }
      case Kind::kUtf8String:
        return Cast(Kind::kUtf8String, StringLiteral(value.text, level));
      case Kind::kWString: {
        // Plain only when some UTF-16 unit exceeds 255. Otherwise the text would read back as an
        // 8-bit string, so WString('abc') keeps its kind.
        const std::u16string wide = Wtf8ToUtf16(value.text);
        const std::vector<std::uint32_t> units(wide.begin(), wide.end());
        bool beyondBytes = false;
        for (std::uint32_t unit : units) beyondBytes = beyondBytes || unit > 255;
        const std::string literal = JoinLines(StringLines(units), level);
        return beyondBytes ? literal : Cast(Kind::kWString, literal);
      }
      case Kind::kIdent:
        // Only the value keywords are checked here. An Ident holding True is written
        // Ident('True').
        if (IsFormIdentifier(value.text) && !IsValueKeyword(value.text)) return value.text;
        return Cast(Kind::kIdent, StringLiteral(value.text, level));
      case Kind::kFalse:
        return "False";
      case Kind::kTrue:
        return "True";
      case Kind::kNil:
        return "nil";
      case Kind::kBinary: {
        if (value.bytes.empty()) return "{}";
        std::string out = "{";
        for (std::size_t at = 0; at < value.bytes.size(); at += kHexBytesPerLine) {
          out += "\n" + Indent(level + 1) + Hex(value.bytes, at, std::min(kHexBytesPerLine, value.bytes.size() - at));
        }
        return out + "}";
      }
      case Kind::kSet: {
        std::string out = "[";
        for (std::size_t i = 0; i < value.set.size(); ++i) {
          // Identifier elements stay bare and others are quoted.
          if (value.set[i].empty()) throw FormError("cannot write the form: an empty set element", 0);
          if (i > 0) out += ", ";
          out += IsFormIdentifier(value.set[i]) ? value.set[i] : StringLiteral(value.set[i], level);
        }
        return out + "]";
      }
      case Kind::kCollection: {
        std::string out = "<";
        for (const FormCollectionItem& item : value.items) {
          out += "\n" + Indent(level + 1) + "item";
          // The order value sits in brackets after "item". Item properties go two levels deeper,
          // and "end" closes each item at the item's level.
          if (item.hasOrder) out += " [" + Value(item.order, level + 1, depth + 1) + "]";
          for (const FormProperty& property : item.properties) {
            out += "\n" + Indent(level + 2) + Name(property.name) + " = " + Value(property.value, level + 2, depth + 1);
          }
          out += "\n" + Indent(level + 1) + "end";
        }
        return out + ">";
      }
    }
    // Reached only for a kind outside the switch's enumerators.
    throw FormError("cannot write the form: unknown value type " + std::to_string(static_cast<int>(value.kind)), 0);
  }

  static std::string Float(const FormValue& value) {
    if (value.bytes.size() != FloatSize(value.kind)) {
      throw FormError("cannot write the form: a float holds " + std::to_string(value.bytes.size()) + " bytes", 0);
    }
    const std::optional<std::string> decimal = FloatDecimal(value.kind, value.bytes);
    // With no exact decimal, the cast holds the raw bytes, for example
    // Extended({0000000000000080FF7F}).
    if (!decimal) return Cast(value.kind, "{" + Hex(value.bytes, 0, value.bytes.size()) + "}");
    switch (value.kind) {
      case Kind::kExtended:
        return *decimal;
      case Kind::kSingle:
        return *decimal + "s";
      case Kind::kCurrency:
        return *decimal + "c";
      case Kind::kDate:
        return *decimal + "d";
      default:
        // Double has no suffix, so it is always cast: Double(0.1).
        return Cast(value.kind, *decimal);
    }
  }

  std::string out_;
};

}  // namespace

std::string FormatFormText(const FormObject& root) {
  TextWriter writer;
  writer.Object(root, 0);
  return writer.Take();
}

}  // namespace vantrel::dialogs
