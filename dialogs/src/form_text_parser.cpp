/*
 * Parses the text form of a form into the same FormObject model that the stream writer encodes.
 * TextParser holds a view of the text and one cursor, pos_. Each method reads from pos_ and leaves
 * it just past what it consumed, and most of them skip leading white space themselves. ParseRoot
 * calls ParseObject, which reads the object, inherited or inline header, the name and class, an
 * optional [position], then properties and nested objects up to end. Values go through Value,
 * which dispatches on the first character to strings, numbers, lists, sets, hex blocks,
 * collections, casts or words. Failures throw FormError with the line number of the cursor, and
 * recursion is bounded by kMaxFormNesting.
 */
#include <algorithm>
#include <charconv>
#include <limits>

#include "form_text_syntax.h"
#include "vantrel/dialogs/definition_classes.h"
#include "vantrel/dialogs/form_object.h"
#include "vantrel/script/ascii.h"
#include "wide_text.h"

namespace vantrel::dialogs {

namespace {

using Kind = FormValue::Kind;
using namespace detail;

// A word starts with a letter or underscore and may go on with digits and dots, so a dotted name
// such as A.B is read as one word; IsFormIdentifier later refuses leading, trailing or doubled
// dots.
bool IsWordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsWordChar(char c) { return IsWordStart(c) || (c >= '0' && c <= '9') || c == '.'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Returns -1 for a non-hex character, so callers use the result both as a test and as the digit's
// value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Recursive descent over the text; the recursion depth is bounded like the binary reader's.
class TextParser {
 public:
  // Only a view is kept, so the text must stay alive while parsing runs.
  explicit TextParser(std::string_view text) : text_(text) {}

  // The root is parsed at depth 0. Anything other than white space after its final end is refused.
  FormObject ParseRoot() {
    SkipSpace();
    FormObject root = ParseObject(0);
    SkipSpace();
    if (pos_ < text_.size()) Fail("text after the final end");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& reason) const {
    // The line is 1 plus the number of newlines before the cursor, so an error on the third line
    // reports 3. It is counted only on failure.
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() +
                                                                     static_cast<std::ptrdiff_t>(pos_), '\n'));
    throw FormError(reason, line);
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  // At the end of the text this returns '\0', which matches none of the character tests, so
  // scanning loops stop without a separate end check.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  void SkipSpace() {
    while (!AtEnd() && IsSpace(text_[pos_])) ++pos_;
  }

  void Expect(char c, const char* what) {
    SkipSpace();
    if (Peek() != c) Fail(std::string("expected ") + what);
    ++pos_;
  }

  void Enter(int depth) const {
    if (depth >= kMaxFormNesting) Fail("the form nests deeper than " + std::to_string(kMaxFormNesting) + " levels");
  }

  // Does not check the first character and returns an empty view when the cursor is not on a word
  // character.
  std::string_view Word() {
    const std::size_t start = pos_;
    while (!AtEnd() && IsWordChar(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // Restores the cursor, and returns empty when the next character cannot start a word, such as a
  // quote or a digit. It does not skip white space, so callers call SkipSpace first.
  std::string_view PeekWord() {
    const std::size_t saved = pos_;
    const std::string_view word = IsWordStart(Peek()) ? Word() : std::string_view();
    pos_ = saved;
    return word;
  }

  // A bare identifier or a quoted string (names the writer could not leave bare).
  std::string Name(const char* what) {
    SkipSpace();
    // A quoted name is not held to identifier rules and may be empty, but each character must fit
    // in 8 bits; callers check for emptiness themselves.
    if (Peek() == '\'' || Peek() == '#') return EightBit(StringUnits(), what);
    if (!IsWordStart(Peek())) Fail(std::string("expected ") + what);
    const std::string_view word = Word();
    if (!IsFormIdentifier(word)) Fail(std::string("'") + std::string(word) + "' is not a valid " + what);
    return std::string(word);
  }

  // The character units of a string literal: quoted runs and #nnn, glued together or joined
  // with +.
  std::vector<std::uint32_t> StringUnits() {
    std::vector<std::uint32_t> units;
    for (;;) {
      if (Peek() == '\'') {
        ++pos_;
        for (;;) {
          // A quoted run may not cross a line break, so a missing quote is reported on its own
          // line.
          if (AtEnd() || Peek() == '\n' || Peek() == '\r') Fail("unterminated string");
          const char c = text_[pos_++];
          // Two quotes in a row stand for one quote in the text; a single quote ends the run.
          if (c == '\'') {
            if (Peek() != '\'') break;
            ++pos_;
          }
          units.push_back(static_cast<unsigned char>(c));
        }
      } else if (Peek() == '#') {
        ++pos_;
        std::uint32_t code = 0;
        bool any = false;
        // #$ starts a hex code and # alone a decimal one. The range check inside the loop stops at
        // the first digit that passes U+10FFFF, so code cannot overflow.
        const bool hex = Peek() == '$';
        if (hex) ++pos_;
        while (!AtEnd() && (hex ? HexDigit(Peek()) >= 0 : IsDigit(Peek()))) {
          code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(hex ? HexDigit(Peek()) : Peek() - '0');
          if (code > 0x10FFFF) Fail("character code beyond U+10FFFF");
          any = true;
          ++pos_;
        }
        if (!any) Fail("# without a character code");
        units.push_back(code);
      } else {
        break;
      }
      // A literal goes on after a + (with any blanks and line breaks around it).
      const std::size_t saved = pos_;
      SkipSpace();
      if (Peek() == '+') {
        ++pos_;
        SkipSpace();
        if (Peek() != '\'' && Peek() != '#') Fail("expected a string after +");
      } else if (saved != pos_ || (Peek() != '\'' && Peek() != '#')) {
        pos_ = saved;
        break;
      }
    }
    return units;
  }

  // Each unit becomes one byte; any unit above 255 fails, and the message names the target.
  std::string EightBit(const std::vector<std::uint32_t>& units, const char* what) {
    std::string out;
    out.reserve(units.size());
    for (std::uint32_t unit : units) {
      if (unit > 255) Fail(std::string("character #") + std::to_string(unit) + " does not fit in " + what);
      out += static_cast<char>(unit);
    }
    return out;
  }

  // Units above U+FFFF become surrogate pairs; for example, U+1F600 gives 0xD83D 0xDE00. Codes in
  // the surrogate range stay single units, which WTF-8 can carry.
  static std::string WideText(const std::vector<std::uint32_t>& units) {
    std::u16string wide;
    for (std::uint32_t unit : units) {
      if (unit > 0xFFFF) {
        wide += static_cast<char16_t>(0xD800 + ((unit - 0x10000) >> 10));
        wide += static_cast<char16_t>(0xDC00 + ((unit - 0x10000) & 0x3FF));
      } else {
        wide += static_cast<char16_t>(unit);
      }
    }
    return Utf16ToWtf8(wide);
  }

  // Units up to 255 are appended as raw bytes, not encoded, so #233 gives the byte 0xE9. Only
  // larger units go through AppendWtf8.
  std::string Utf8Text(const std::vector<std::uint32_t>& units) {
    std::string out;
    for (std::uint32_t unit : units) {
      if (unit <= 255) {
        out += static_cast<char>(unit);
      } else {
        AppendWtf8(out, unit);
      }
    }
    return out;
  }

  FormValue StringValue(const std::vector<std::uint32_t>& units, std::optional<Kind> cast) {
    FormValue value;
    const bool beyondBytes = std::any_of(units.begin(), units.end(), [](std::uint32_t u) { return u > 255; });
    // A cast decides the kind. Without one, any unit above 255 makes a kWString; otherwise more
    // than 255 units make a kLString, and anything shorter is a kString. For example, 300 plain
    // characters give a kLString.
    value.kind = cast ? *cast : beyondBytes ? Kind::kWString : units.size() > 255 ? Kind::kLString : Kind::kString;
    switch (value.kind) {
      case Kind::kWString:
        value.text = WideText(units);
        break;
      case Kind::kUtf8String:
        value.text = Utf8Text(units);
        break;
      case Kind::kIdent:
        value.text = EightBit(units, "an identifier");
        if (value.text.size() > 255) Fail("identifier longer than 255 characters");
        break;
      // Covers kString, kLString and any other cast kind that keeps bytes as they are.
      default:
        value.text = EightBit(units, "an 8-bit string");
        break;
    }
    return value;
  }

  // A number token: sign, digits, fraction, exponent, then an optional float suffix; or $hex.
  FormValue Number(std::optional<Kind> cast) {
    const std::size_t start = pos_;
    // Hex digits are read as uint64 and reinterpreted as int64 before sizing; for example, $FF is
    // 255, which becomes a kInt16.
    if (Peek() == '$') {
      ++pos_;
      const std::size_t digits = pos_;
      while (HexDigit(Peek()) >= 0) ++pos_;
      std::uint64_t raw = 0;
      const auto result = std::from_chars(text_.data() + digits, text_.data() + pos_, raw, 16);
      if (pos_ == digits || result.ec != std::errc()) Fail("invalid hexadecimal number");
      return IntegerValue(static_cast<std::int64_t>(raw), cast);
    }
    if (Peek() == '-' || Peek() == '+') ++pos_;
    bool isFloat = false;
    while (IsDigit(Peek())) ++pos_;
    if (Peek() == '.') {
      isFloat = true;
      ++pos_;
      while (IsDigit(Peek())) ++pos_;
    }
    // An e counts as an exponent only when a digit, or a sign and then a digit, follows, as in
    // 2.5e-3. Otherwise the cursor stays on the e, and the check for a letter after the number
    // refuses it.
    if ((Peek() == 'e' || Peek() == 'E') &&
        (IsDigit(pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0') ||
         ((pos_ + 1 < text_.size() && (text_[pos_ + 1] == '-' || text_[pos_ + 1] == '+')) && pos_ + 2 < text_.size() &&
          IsDigit(text_[pos_ + 2])))) {
      isFloat = true;
      pos_ += 2;
      while (IsDigit(Peek())) ++pos_;
    }
    const std::string_view number = text_.substr(start, pos_ - start);
    // A lone sign, or no digits at all, is not a number.
    if (number.empty() || number == "-" || number == "+") Fail("invalid number");
    std::optional<Kind> floatKind;
    // A trailing s, c or d, in either case, picks Single, Currency or Date; for example, 1.5c is a
    // kCurrency. A cast already fixes the kind, so a suffix inside one is refused.
    switch (script::AsciiLower(Peek())) {
      case 's':
        floatKind = Kind::kSingle;
        break;
      case 'c':
        floatKind = Kind::kCurrency;
        break;
      case 'd':
        floatKind = Kind::kDate;
        break;
      default:
        break;
    }
    if (floatKind) {
      if (cast) Fail("a float suffix inside a cast");
      ++pos_;
    } else if (!isFloat && (!cast || FloatSize(*cast) == 0)) {
      std::string_view digits = number;
      if (digits.front() == '+') digits.remove_prefix(1);
      std::int64_t integer = 0;
      const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), integer);
      if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) Fail("integer out of range");
      return IntegerValue(integer, cast);
    }
    // A letter, digit or dot right after the number is refused, so 12x and 1.2.3 fail.
    if (IsWordChar(Peek())) Fail("invalid number");
    // An unsuffixed float defaults to kExtended. A float under an integer cast, such as Int8(1.5),
    // fails at the next check.
    const Kind kind = floatKind ? *floatKind : cast ? *cast : Kind::kExtended;
    if (FloatSize(kind) == 0) Fail("a float where an integer is expected");
    FormValue value;
    value.kind = kind;
    // FloatBytes encodes the text for the chosen kind, and a value the kind cannot hold fails
    // here.
    auto bytes = FloatBytes(kind, number);
    if (!bytes) Fail("number " + std::string(number) + " is out of range for its float type");
    value.bytes = std::move(*bytes);
    return value;
  }

  FormValue IntegerValue(std::int64_t integer, std::optional<Kind> cast) {
    // This check is repeated here because the hex path returns straight into IntegerValue.
    if (IsWordChar(Peek())) Fail("invalid number");
    FormValue value;
    value.integer = integer;
    value.kind = cast ? *cast : SmallestIntegerKind(integer);
    // A cast to Int64 takes any value. Any other cast fails when the value's smallest kind has a
    // higher Kind number than the cast.
    if (value.kind != Kind::kInt64 && static_cast<int>(SmallestIntegerKind(integer)) > static_cast<int>(value.kind)) {
      Fail("integer " + std::to_string(integer) + " does not fit in " + std::string(CastName(value.kind)));
    }
    return value;
  }

  // Reads pairs of hex digits into bytes, and white space is allowed anywhere, even between the
  // two digits of one byte; for example, {0A 1 B} gives 0x0A 0x1B.
  std::vector<std::uint8_t> HexBlock() {
    ++pos_;  // {
    std::vector<std::uint8_t> bytes;
    int high = -1;
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("unterminated binary data");
      if (Peek() == '}') break;
      const int digit = HexDigit(Peek());
      if (digit < 0) Fail("invalid character in binary data");
      ++pos_;
      if (high < 0) {
        high = digit;
      } else {
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
        high = -1;
      }
    }
    if (high >= 0) Fail("binary data with an odd number of hex digits");
    ++pos_;
    return bytes;
  }

  FormValue CastValue(Kind kind) {
    ++pos_;  // (
    SkipSpace();
    FormValue value;
    // A float cast may give its raw bytes in braces, which must be exactly the kind's size; for
    // example, Double({...}) needs 16 hex digits.
    if (FloatSize(kind) != 0 && Peek() == '{') {
      value.kind = kind;
      value.bytes = HexBlock();
      if (value.bytes.size() != FloatSize(kind)) Fail("raw float bytes of the wrong size");
    } else if (FloatSize(kind) != 0 || kind == Kind::kInt8 || kind == Kind::kInt16 || kind == Kind::kInt32 ||
               kind == Kind::kInt64) {
      value = Number(kind);
    } else if (Peek() == '\'' || Peek() == '#') {
      // String casts such as WString(...) need a literal inside; StringValue then converts it to
      // that kind.
      value = StringValue(StringUnits(), kind);
    } else {
      Fail("expected a string inside " + std::string(CastName(kind)) + "(...)");
    }
    Expect(')', "')' after the cast");
    return value;
  }

  FormValue Value(int depth) {
    SkipSpace();
    const char c = Peek();
    FormValue value;
    // The first character alone picks the value's form, so no backtracking is needed.
    if (c == '\'' || c == '#') return StringValue(StringUnits(), std::nullopt);
    if (c == '-' || c == '+' || c == '$' || IsDigit(c)) return Number(std::nullopt);
    // A list adds one nesting level. Its elements have no separators between them, and each is
    // parsed one level deeper.
    if (c == '(') {
      Enter(depth + 1);
      ++pos_;
      value.kind = Kind::kList;
      for (;;) {
        SkipSpace();
        if (Peek() == ')') break;
        if (AtEnd()) Fail("unterminated list");
        value.list.push_back(Value(depth + 1));
      }
      ++pos_;
      return value;
    }
    // Set elements are names separated by commas, and [] gives an empty set.
    if (c == '[') {
      ++pos_;
      value.kind = Kind::kSet;
      SkipSpace();
      if (Peek() == ']') {
        ++pos_;
        return value;
      }
      for (;;) {
        std::string element = Name("set element");
        if (element.empty()) Fail("an empty set element");
        value.set.push_back(std::move(element));
        SkipSpace();
        if (Peek() == ']') break;
        Expect(',', "',' or ']' in a set");
      }
      ++pos_;
      return value;
    }
    if (c == '{') {
      value.kind = Kind::kBinary;
      value.bytes = HexBlock();
      return value;
    }
    // A collection adds one nesting level. It holds item ... end entries up to '>', with item and
    // end matched in any case.
    if (c == '<') {
      Enter(depth + 1);
      ++pos_;
      value.kind = Kind::kCollection;
      for (;;) {
        SkipSpace();
        if (Peek() == '>') break;
        if (!script::IEquals(PeekWord(), "item")) Fail("expected item or '>' in a collection");
        Word();
        value.items.push_back(Item(depth + 1));
      }
      ++pos_;
      return value;
    }
    if (IsWordStart(c)) {
      const std::string_view word = Word();
      // A word only becomes a cast when ( follows right after it and the word names a cast.
      // Otherwise the ( is left unread, and the word is handled below.
      if (Peek() == '(') {
        if (const auto cast = CastKind(word)) return CastValue(*cast);
      }
      // True, False and nil are matched in any case. Any other word must be a valid identifier of
      // at most 255 characters.
      if (script::IEquals(word, "True")) {
        value.kind = Kind::kTrue;
      } else if (script::IEquals(word, "False")) {
        value.kind = Kind::kFalse;
      } else if (script::IEquals(word, "nil")) {
        value.kind = Kind::kNil;
      } else {
        if (!IsFormIdentifier(word)) Fail("'" + std::string(word) + "' is not a valid identifier");
        if (word.size() > 255) Fail("identifier longer than 255 characters");
        value.kind = Kind::kIdent;
        value.text = std::string(word);
      }
      return value;
    }
    Fail(AtEnd() ? "the text ends where a value is expected" : "expected a value");
  }

  FormCollectionItem Item(int depth) {
    FormCollectionItem item;
    SkipSpace();
    // The optional [order] comes before the item's properties and must be an integer of at most 32
    // bits, as the writer requires.
    if (Peek() == '[') {
      ++pos_;
      item.hasOrder = true;
      item.order = Value(depth);
      if (item.order.kind != Kind::kInt8 && item.order.kind != Kind::kInt16 && item.order.kind != Kind::kInt32) {
        Fail("a collection item's order must be an integer of at most 32 bits");
      }
      Expect(']', "']' after the item's order");
    }
    for (;;) {
      SkipSpace();
      // The item ends at end; the end of the text is caught inside Property.
      if (script::IEquals(PeekWord(), "end")) {
        Word();
        return item;
      }
      item.properties.push_back(Property(depth));
    }
  }

  FormProperty Property(int depth) {
    FormProperty property;
    if (AtEnd()) Fail("the text ends inside an object");
    property.name = Name("property name");
    // A quoted name may be empty or too long, so both bounds are checked here.
    if (property.name.empty() || property.name.size() > 255) Fail("a property name must have 1 to 255 characters");
    Expect('=', "'=' after the property name");
    property.value = Value(depth);
    return property;
  }

  // inherited sets flag 0x01 and inline sets 0x04, in any order. object is taken as the keyword
  // only as the first word, so the loop ends on it.
  FormObject ParseObject(int depth) {
    Enter(depth);
    FormObject object;
    bool header = false;
    for (;;) {
      const std::string_view word = PeekWord();
      if (script::IEquals(word, "inherited")) {
        object.flags |= 0x01;
      } else if (script::IEquals(word, "inline")) {
        object.flags |= 0x04;
      } else if (script::IEquals(word, "object") && !header) {
        Word();
        SkipSpace();
        header = true;
        break;
      } else {
        break;
      }
      header = true;
      Word();
      SkipSpace();
    }
    // At least one header word is required.
    if (!header) Fail("expected object, inherited or inline");
    std::string first = Name("object name");
    SkipSpace();
    // With a colon, the first name is the component name and the class follows; without one, the
    // object has a class only and an empty name.
    if (Peek() == ':') {
      ++pos_;
      object.name = std::move(first);
      object.className = Name("class name");
    } else {
      object.className = std::move(first);
    }
    if (object.className.size() > 255 || object.name.size() > 255) Fail("a name longer than 255 characters");
    // The classes of nested objects must be definition classes. The root's class is not checked.
    if (depth > 0 && !IsDefinitionClass(object.className)) Fail("unknown class " + object.className);
    SkipSpace();
    // A [n] after the header sets flag 0x02 and stores n as the child position; for example,
    // inherited Foo: TBar [2] gives flags 0x03.
    if (Peek() == '[') {
      ++pos_;
      SkipSpace();
      const FormValue position = Number(std::nullopt);
      if (position.kind != Kind::kInt8 && position.kind != Kind::kInt16 && position.kind != Kind::kInt32) {
        Fail("the child position must be an integer of at most 32 bits");
      }
      object.flags |= 0x02;
      object.childPosition = position.integer;
      Expect(']', "']' after the child position");
    }
    // hasPrefix is true exactly when some header flag was set.
    object.hasPrefix = object.flags != 0;
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("the text ends inside object " + object.name + " (missing end)");
      const std::string_view word = PeekWord();
      if (script::IEquals(word, "end")) {
        Word();
        return object;
      }
      // A header keyword starts a child object, and once a child appears, no more properties are
      // allowed in this object.
      if (script::IEquals(word, "object") || script::IEquals(word, "inherited") || script::IEquals(word, "inline")) {
        object.children.push_back(ParseObject(depth + 1));
      } else if (!object.children.empty()) {
        Fail("a property after the child objects");
      } else {
        object.properties.push_back(Property(depth));
      }
    }
  }

  std::string_view text_;
  // The cursor is an index into text_; it may be saved and restored to look ahead.
  std::size_t pos_ = 0;
};

}  // namespace

// Parses one complete form text; errors surface as FormError with a line number.
FormObject ParseFormText(std::string_view text) { return TextParser(text).ParseRoot(); }

}  // namespace vantrel::dialogs
