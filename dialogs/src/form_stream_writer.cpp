/*
 * Serialises a FormObject tree into a binary form stream: four signature bytes, then each object
 * as an optional flag prefix, its class and component names as length-prefixed short strings, its
 * property list, its children and a closing zero byte. StreamWriter builds everything in one byte
 * vector. WriteFormStream calls Signature, then Object on the root, then Take. Each value is a
 * Kind tag byte followed by a payload that depends on the kind, and multi-byte numbers are written
 * little-endian. Depth is checked against kMaxFormNesting, and any value that cannot be encoded
 * throws FormError, so no partial output is returned.
 */
#include <limits>
#include <string_view>

#include "vantrel/dialogs/form_object.h"
#include "wide_text.h"

namespace vantrel::dialogs {

namespace {

using Kind = FormValue::Kind;

// A model the reader or the text parser could not have produced (a short string longer than 255
// bytes, a float with the wrong number of bytes) is refused rather than written damaged.
class StreamWriter {
 public:
  // Moves the buffer out, leaving the writer's vector in a moved-from state, so it is meant to be
  // called once, after writing.
  std::vector<std::uint8_t> Take() { return std::move(out_); }

  // The four characters are written bare, with no length byte or terminator, and must precede the
  // root object.
  void Signature() {
    for (char c : std::string_view("TPF0")) out_.push_back(static_cast<std::uint8_t>(c));
  }

  void Object(const FormObject& object, int depth) {
    Enter(depth);
    // A nonzero flag set becomes one prefix byte 0xF0 | flags, so only 0 to 15 fit; for example,
    // flags 3 is written as 0xF3.
    if (object.flags != 0) {
      if (object.flags > 0x0F) Fail("object flags " + std::to_string(object.flags) + " do not fit the prefix");
      Byte(static_cast<std::uint8_t>(0xF0 | object.flags));
      // Flag 0x02 means a child position follows the prefix, written as a tagged integer of the
      // smallest width; for example, 300 becomes the kInt16 tag, then 0x2C 0x01.
      if (object.flags & 0x02) {
        if (object.childPosition < std::numeric_limits<std::int32_t>::min() ||
            object.childPosition > std::numeric_limits<std::int32_t>::max()) {
          Fail("child position " + std::to_string(object.childPosition) + " is out of range");
        }
        Integer(object.childPosition);
      }
    }
    // The class name is written before the component name, and each is limited to 255 bytes by its
    // length byte.
    ShortString(object.className, "class name");
    ShortString(object.name, "component name");
    Properties(object.properties, depth);
    // Children follow the zero byte that ends the property list, each one level deeper, so the
    // depth limit counts object nesting.
    for (const FormObject& child : object.children) Object(child, depth + 1);
    // This zero byte ends this object's child list, and with it the object.
    Byte(0);
  }

 private:
  // The line number is always 0 because binary output has no text lines.
  [[noreturn]] static void Fail(const std::string& reason) { throw FormError("cannot write the form: " + reason, 0); }

  // A depth equal to kMaxFormNesting already fails, so the allowed depths are 0 to kMaxFormNesting
  // - 1.
  static void Enter(int depth) {
    if (depth >= kMaxFormNesting) Fail("it nests deeper than " + std::to_string(kMaxFormNesting) + " levels");
  }

  void Byte(std::uint8_t b) { out_.push_back(b); }

  // Writes the low byte first. A negative value cast to uint64 is two's complement, so its low
  // bytes encode it at the narrower width; for example, -2 at width 2 gives 0xFE 0xFF.
  void Unsigned(std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }

  void Raw(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), bytes, bytes + size);
  }

  // A short string is one length byte followed by the raw bytes, with no terminator. The error
  // message quotes only the first 32 bytes.
  void ShortString(const std::string& text, const char* what) {
    if (text.size() > 255) Fail(std::string(what) + " '" + text.substr(0, 32) + "...' is longer than 255 bytes");
    Byte(static_cast<std::uint8_t>(text.size()));
    Raw(text.data(), text.size());
  }

  // A four-byte little-endian count. For wide strings the caller passes 16-bit units, not bytes.
  void LongLength(std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) Fail("a value is longer than 4 GB");
    Unsigned(size, 4);
  }

  // Smallest width, as form designers write.
  void Integer(std::int64_t value) {
    if (value >= -128 && value <= 127) {
      Byte(static_cast<std::uint8_t>(Kind::kInt8));
      Unsigned(static_cast<std::uint64_t>(value), 1);
    } else if (value >= -32768 && value <= 32767) {
      Byte(static_cast<std::uint8_t>(Kind::kInt16));
      Unsigned(static_cast<std::uint64_t>(value), 2);
    } else {
      Byte(static_cast<std::uint8_t>(Kind::kInt32));
      Unsigned(static_cast<std::uint64_t>(value), 4);
    }
  }

  // Keeps the width that the value's kind names, without shrinking it, and checks the signed
  // range; width 1 allows -128..127. Width 8 skips the check because every int64 fits and the
  // shift would reach the sign bit.
  void SizedInteger(const FormValue& value, int width) {
    const int bits = width * 8;
    if (bits < 64) {
      const std::int64_t least = -(std::int64_t{1} << (bits - 1));
      const std::int64_t most = (std::int64_t{1} << (bits - 1)) - 1;
      if (value.integer < least || value.integer > most) {
        Fail("integer " + std::to_string(value.integer) + " does not fit in " + std::to_string(width) + " bytes");
      }
    }
    Unsigned(static_cast<std::uint64_t>(value.integer), width);
  }

  // Float kinds carry their encoded bytes already, so they are copied unchanged once the count
  // matches the kind's size.
  void FixedBytes(const FormValue& value, std::size_t size) {
    if (value.bytes.size() != size) {
      Fail("a float of type " + std::to_string(static_cast<int>(value.kind)) + " holds " +
           std::to_string(value.bytes.size()) + " bytes instead of " + std::to_string(size));
    }
    Raw(value.bytes.data(), size);
  }

  void Value(const FormValue& value, int depth) {
    // The tag is written before the checks below; when one fails, the exception discards the whole
    // buffer.
    Byte(static_cast<std::uint8_t>(value.kind));
    switch (value.kind) {
      // A zero byte ends lists, sets and property lists, so a kNull value would be read back as a
      // terminator.
      case Kind::kNull:
        Fail("a value of type 0 (end marker)");
      case Kind::kList:
        // A list adds one nesting level; its elements are tagged values in turn, and a zero byte
        // ends the list.
        Enter(depth + 1);
        for (const FormValue& element : value.list) Value(element, depth + 1);
        Byte(0);
        break;
      case Kind::kInt8:
        SizedInteger(value, 1);
        break;
      case Kind::kInt16:
        SizedInteger(value, 2);
        break;
      case Kind::kInt32:
        SizedInteger(value, 4);
        break;
      case Kind::kInt64:
        SizedInteger(value, 8);
        break;
      case Kind::kExtended:
        FixedBytes(value, 10);
        break;
      case Kind::kSingle:
        FixedBytes(value, 4);
        break;
      case Kind::kCurrency:
      case Kind::kDate:
      case Kind::kDouble:
        FixedBytes(value, 8);
        break;
      case Kind::kString:
        ShortString(value.text, "string");
        break;
      case Kind::kIdent:
        ShortString(value.text, "identifier");
        break;
      // These kinds consist of the tag alone, with no payload.
      case Kind::kFalse:
      case Kind::kTrue:
      case Kind::kNil:
        break;
      case Kind::kBinary:
        LongLength(value.bytes.size());
        Raw(value.bytes.data(), value.bytes.size());
        break;
      case Kind::kSet:
        // A zero length byte would read as the set's terminator, so empty elements are refused;
        // the set ends with its own zero byte.
        for (const std::string& element : value.set) {
          if (element.empty()) Fail("an empty set element");
          ShortString(element, "set element");
        }
        Byte(0);
        break;
      case Kind::kLString:
      case Kind::kUtf8String:
        // Both kinds are a four-byte byte count, then the text as stored, without conversion.
        LongLength(value.text.size());
        Raw(value.text.data(), value.text.size());
        break;
      case Kind::kWString: {
        // The model keeps wide text as WTF-8; it is converted to UTF-16 here, and the length
        // counts units, each written low byte first; for example, "é" gives length 1, then 0xE9
        // 0x00.
        const std::u16string wide = detail::Wtf8ToUtf16(value.text);
        LongLength(wide.size());
        for (char16_t unit : wide) Unsigned(unit, 2);
        break;
      }
      case Kind::kCollection:
        Enter(depth + 1);
        // Each item is an optional order integer limited to the kInt8, kInt16 or kInt32 tag, then
        // a kList byte as the item marker, then its properties, which end in zero. A final zero
        // byte ends the collection.
        for (const FormCollectionItem& item : value.items) {
          if (item.hasOrder) {
            if (item.order.kind != Kind::kInt8 && item.order.kind != Kind::kInt16 && item.order.kind != Kind::kInt32) {
              Fail("a collection item's order is not an integer of 1, 2 or 4 bytes");
            }
            Value(item.order, depth + 1);
          }
          Byte(static_cast<std::uint8_t>(Kind::kList));
          Properties(item.properties, depth + 1);
        }
        Byte(0);
        break;
      default:
        Fail("unknown value type " + std::to_string(static_cast<int>(value.kind)));
    }
  }

  void Properties(const std::vector<FormProperty>& properties, int depth) {
    for (const FormProperty& property : properties) {
      // An empty name would write a zero length byte, which reads as the end of the list.
      if (property.name.empty()) Fail("a property without a name");
      ShortString(property.name, "property name");
      Value(property.value, depth);
    }
    Byte(0);
  }

  std::vector<std::uint8_t> out_;
};

}  // namespace

// Entry point: the root is written at depth 0, and any FormError propagates to the caller.
std::vector<std::uint8_t> WriteFormStream(const FormObject& root) {
  StreamWriter writer;
  writer.Signature();
  writer.Object(root, 0);
  return writer.Take();
}

}  // namespace vantrel::dialogs
