/*
 * Parses a binary form stream into a tree of FormObject values. ReadFormStream builds a
 * StreamReader over the bytes; ReadRoot checks the TPF0 signature and reads the root object. From
 * there it recurses through properties, values, lists, collections and child objects, all
 * advancing one shared position. Each failure throws FormError with the offset of the offending
 * element or of where reading stopped. Nesting of objects, lists and collections is counted
 * against kMaxFormNesting, so deep input fails instead of exhausting the stack.
 */
#include <cstring>

#include "vantrel/dialogs/definition_classes.h"
#include "vantrel/dialogs/form_object.h"
#include "wide_text.h"

namespace vantrel::dialogs {

namespace {

using Kind = FormValue::Kind;

// Valid type codes run from 1 up to kDouble's code. ReadValue refuses 0 and anything higher before
// casting to Kind.
constexpr std::uint8_t kLastValueKind = static_cast<std::uint8_t>(Kind::kDouble);

// Reads the stream front to back. Every count is compared with the bytes that remain before
// anything is sized from it, so a hostile length fails at once instead of allocating.
class StreamReader {
 public:
  explicit StreamReader(std::span<const std::uint8_t> stream) : data_(stream) {}

  FormObject ReadRoot() {
    static constexpr std::uint8_t kSignature[] = {'T', 'P', 'F', '0'};
    if (data_.size() < 4 || std::memcmp(data_.data(), kSignature, 4) != 0) {
      throw FormError("the form stream does not start with TPF0", 0);
    }
    pos_ = 4;
    return ReadObject(0);
  }

 private:
  [[noreturn]] void Fail(const std::string& reason, std::size_t at) const { throw FormError(reason, at); }
  [[noreturn]] void Fail(const std::string& reason) const { Fail(reason, pos_); }

  // This never wraps: each read checks Need before moving pos_, and every bare ++pos_ follows a
  // PeekByte that proved one byte is there.
  std::size_t Remaining() const noexcept { return data_.size() - pos_; }

  void Need(std::size_t count, const char* what) const {
    if (count > Remaining()) {
      Fail(std::string("the stream ends inside ") + what + " (" + std::to_string(count) + " bytes needed, " +
           std::to_string(Remaining()) + " left)");
    }
  }

  std::uint8_t Byte(const char* what) {
    Need(1, what);
    return data_[pos_++];
  }

  std::uint8_t PeekByte(const char* what) const {
    Need(1, what);
    return data_[pos_];
  }

  std::uint64_t Unsigned(std::size_t width, const char* what) {
    Need(width, what);
    std::uint64_t value = 0;
    // The bytes are read little-endian, so byte i supplies bits 8i to 8i+7; for example, 0x34 then
    // 0x12 gives 0x1234.
    for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += width;
    return value;
  }

  std::vector<std::uint8_t> Bytes(std::size_t count, const char* what) {
    Need(count, what);
    std::vector<std::uint8_t> out(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                  data_.begin() + static_cast<std::ptrdiff_t>(pos_ + count));
    pos_ += count;
    return out;
  }

  std::string Text(std::size_t count, const char* what) {
    Need(count, what);
    std::string out(reinterpret_cast<const char*>(data_.data() + pos_), count);
    pos_ += count;
    return out;
  }

  // The length is a single byte, so a short string holds at most 255 bytes.
  std::string ShortString(const char* what) { return Text(Byte(what), what); }

  std::string LongText(const char* what) {
    const std::uint64_t count = Unsigned(4, what);
    // Text checks the count against the remaining bytes before building the string, so an
    // oversized length fails without allocating.
    return Text(static_cast<std::size_t>(count), what);
  }

  void Enter(int depth) const {
    if (depth >= kMaxFormNesting) {
      Fail("the form nests deeper than " + std::to_string(kMaxFormNesting) + " levels");
    }
  }

  std::int64_t SignedOfWidth(std::size_t width, const char* what) {
    const std::uint64_t raw = Unsigned(width, what);
    const unsigned bits = static_cast<unsigned>(width * 8);
    if (bits == 64) return static_cast<std::int64_t>(raw);
    const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
    // This sign-extends by flipping and then subtracting the sign bit. For width 1, 0xFF gives
    // 0x7F - 0x80 = -1, while 0x7F gives 0xFF - 0x80 = 127.
    return static_cast<std::int64_t>((raw ^ sign) - sign);
  }

  FormValue ReadValue(int depth) {
    // Errors from this value point at its type byte rather than past it.
    const std::size_t at = pos_;
    const std::uint8_t code = Byte("a value type");
    if (code == 0 || code > kLastValueKind) Fail("invalid value type " + std::to_string(code), at);
    return ReadValueOfKind(static_cast<Kind>(code), depth);
  }

  FormValue ReadValueOfKind(Kind kind, int depth) {
    FormValue value;
    value.kind = kind;
    switch (kind) {
      case Kind::kNull:  // refused by ReadValue
        // Fail does not return, so this case never falls into the next one.
        Fail("invalid value type 0");
      case Kind::kList:
        Enter(depth + 1);
        while (PeekByte("a list") != 0) value.list.push_back(ReadValue(depth + 1));
        ++pos_;
        break;
      case Kind::kInt8:
        value.integer = SignedOfWidth(1, "an integer");
        break;
      case Kind::kInt16:
        value.integer = SignedOfWidth(2, "an integer");
        break;
      case Kind::kInt32:
        value.integer = SignedOfWidth(4, "an integer");
        break;
      case Kind::kInt64:
        value.integer = SignedOfWidth(8, "an integer");
        break;
      case Kind::kExtended:
        // Floating, currency and date values are kept as raw bytes without conversion: 10 for
        // extended, 4 for single and 8 for the others.
        value.bytes = Bytes(10, "a float");
        break;
      case Kind::kSingle:
        value.bytes = Bytes(4, "a float");
        break;
      case Kind::kCurrency:
      case Kind::kDate:
      case Kind::kDouble:
        value.bytes = Bytes(8, "a float");
        break;
      case Kind::kString:
      case Kind::kIdent:
        value.text = ShortString(kind == Kind::kString ? "a string" : "an identifier");
        break;
      case Kind::kFalse:
      case Kind::kTrue:
      case Kind::kNil:
        break;
      case Kind::kBinary:
        // Bytes checks the 4-byte length against what remains before the vector is created.
        value.bytes = Bytes(static_cast<std::size_t>(Unsigned(4, "binary data")), "binary data");
        break;
      case Kind::kSet:
        // The set holds short strings up to the first empty one, which ends the set and is not
        // stored.
        for (;;) {
          std::string element = ShortString("a set");
          if (element.empty()) break;
          value.set.push_back(std::move(element));
        }
        break;
      case Kind::kLString:
      case Kind::kUtf8String:
        value.text = LongText("a string");
        break;
      case Kind::kWString: {
        const std::uint64_t units = Unsigned(4, "a wide string");
        // Compared before doubling, so a huge count cannot wrap.
        if (units > Remaining() / 2) {
          Fail("the stream ends inside a wide string (" + std::to_string(units) + " units announced, " +
               std::to_string(Remaining()) + " bytes left)");
        }
        std::u16string wide(static_cast<std::size_t>(units), u'\0');
        for (char16_t& unit : wide) unit = static_cast<char16_t>(Unsigned(2, "a wide string"));
        value.text = detail::Utf16ToWtf8(wide);
        break;
      }
      case Kind::kCollection:
        Enter(depth + 1);
        while (PeekByte("a collection") != 0) value.items.push_back(ReadItem(depth + 1));
        ++pos_;
        break;
    }
    return value;
  }

  FormCollectionItem ReadItem(int depth) {
    FormCollectionItem item;
    const std::uint8_t code = PeekByte("a collection item");
    // An item may open with an Int8, Int16 or Int32 order value; after it, the next byte must be
    // the list marker.
    if (code == static_cast<std::uint8_t>(Kind::kInt8) || code == static_cast<std::uint8_t>(Kind::kInt16) ||
        code == static_cast<std::uint8_t>(Kind::kInt32)) {
      item.hasOrder = true;
      item.order = ReadValue(depth);
    }
    const std::size_t at = pos_;
    if (Byte("a collection item") != static_cast<std::uint8_t>(Kind::kList)) {
      Fail("a collection item does not start with a list marker", at);
    }
    // The item's properties end at a 0 byte, just like an object's.
    item.properties = ReadProperties(depth);
    return item;
  }

  std::vector<FormProperty> ReadProperties(int depth) {
    std::vector<FormProperty> properties;
    while (PeekByte("the properties") != 0) {
      FormProperty property;
      property.name = ShortString("a property name");
      property.value = ReadValue(depth);
      properties.push_back(std::move(property));
    }
    ++pos_;
    return properties;
  }

  FormObject ReadObject(int depth) {
    Enter(depth);
    FormObject object;
    const std::size_t at = pos_;
    // A first byte whose high nibble is all ones is a prefix carrying flags in its low nibble, not
    // the length of the class name.
    if ((PeekByte("an object") & 0xF0) == 0xF0) {
      object.hasPrefix = true;
      object.flags = Byte("an object") & 0x0F;
      // Flag 0x08 is refused as unknown; flag 0x02 means an integer child position follows, and
      // other flag bits are only stored.
      if (object.flags & 0x08) Fail("unknown object flags " + std::to_string(object.flags), at);
      if (object.flags & 0x02) {
        const std::size_t positionAt = pos_;
        const FormValue position = ReadValue(depth);
        if (position.kind != Kind::kInt8 && position.kind != Kind::kInt16 && position.kind != Kind::kInt32) {
          Fail("the child position is not an integer", positionAt);
        }
        object.childPosition = position.integer;
      }
    }
    const std::size_t classAt = pos_;
    object.className = ShortString("a class name");
    // Only the root may have a class that IsDefinitionClass rejects; every nested object must pass
    // it.
    if (depth > 0 && !IsDefinitionClass(object.className)) Fail("unknown class " + object.className, classAt);
    object.name = ShortString("a component name");
    object.properties = ReadProperties(depth);
    while (PeekByte("the child objects") != 0) object.children.push_back(ReadObject(depth + 1));
    ++pos_;
    return object;
  }

  std::span<const std::uint8_t> data_;
  // All reads share this position, and each helper moves it past what it consumed.
  std::size_t pos_ = 0;
};

}  // namespace

// Each call builds a fresh reader, so separate reads share no position.
FormObject ReadFormStream(std::span<const std::uint8_t> stream) { return StreamReader(stream).ReadRoot(); }

}  // namespace vantrel::dialogs
