#pragma once
// A dialog definition in memory: the object tree of a form stream, exactly as stored, so that
// reading and writing it back (binary or text form) loses nothing.
//
// The reader never trusts a length: every count is checked against the bytes that remain, nesting
// is limited, and a failure names what was being read and at which offset (FormError).

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::dialogs {

// A definition or form stream that cannot be read. what() is the reason; Offset() is the byte
// offset in the input where reading failed (the line for the text form).
class FormError : public std::runtime_error {
 public:
  FormError(const std::string& reason, std::size_t offset) : std::runtime_error(reason), offset_(offset) {}
  std::size_t Offset() const noexcept { return offset_; }

 private:
  std::size_t offset_;
};

// The stream-format error of a definition whose header is not a raw-data resource header.
inline constexpr std::string_view kInvalidStreamFormat = "Invalid stream format";

struct FormProperty;
struct FormCollectionItem;

// One typed value of a form stream. The kind is the stream's value-type code, so a value read
// is written back with the same code (an integer keeps its width, a string its 8-bit, UTF-8 or
// wide form).
struct FormValue {
  enum class Kind : std::uint8_t {
    kNull = 0,        // end marker; never a property value
    kList = 1,
    kInt8 = 2,
    kInt16 = 3,
    kInt32 = 4,
    kExtended = 5,    // 10-byte float, kept as its bytes
    kString = 6,
    kIdent = 7,
    kFalse = 8,
    kTrue = 9,
    kBinary = 10,
    kSet = 11,
    kLString = 12,
    kNil = 13,
    kCollection = 14,
    kSingle = 15,     // kept as its 4 bytes
    kCurrency = 16,   // kept as its 8 bytes
    kDate = 17,       // kept as its 8 bytes
    kWString = 18,    // text holds UTF-8 of the UTF-16 payload
    kInt64 = 19,
    kUtf8String = 20,
    kDouble = 21,     // kept as its 8 bytes
  };

  Kind kind = Kind::kNil;
  std::int64_t integer = 0;                 // kInt8..kInt32, kInt64
  std::string text;                         // kString, kIdent, kLString, kWString (UTF-8), kUtf8String
  std::vector<std::uint8_t> bytes;          // kBinary, and the raw bytes of the float kinds
  std::vector<std::string> set;             // kSet: the identifiers
  std::vector<FormValue> list;              // kList
  std::vector<FormCollectionItem> items;    // kCollection

  bool IsInteger() const noexcept;
  bool IsText() const noexcept;             // the string kinds (not identifiers)
};

struct FormProperty {
  std::string name;                         // dotted for nested properties ("Font.Name")
  FormValue value;
};

struct FormCollectionItem {
  bool hasOrder = false;
  FormValue order;                          // an integer value when hasOrder
  std::vector<FormProperty> properties;
};

struct FormObject {
  std::uint8_t flags = 0;                   // prefix flags (inherited 1, child position 2, inline 4)
  bool hasPrefix = false;                   // a 0xF0 prefix byte was present (written only with flags)
  std::int64_t childPosition = 0;           // when flags has 2
  std::string className;                    // "TButton"
  std::string name;                         // component name; may be empty (the root after loading)
  std::vector<FormProperty> properties;
  std::vector<FormObject> children;

  // First property of that name, ignoring case; nullptr when absent.
  const FormProperty* Find(std::string_view propertyName) const noexcept;
};

// The 16-bit resource header in front of the stream.
struct DefinitionHeader {
  std::uint16_t type = 10;
  std::string resourceName;
  std::uint16_t memoryFlags = 0;
  std::uint32_t dataSize = 0;
};

struct Definition {
  DefinitionHeader header;
  FormObject root;
};

// Nesting deeper than this is refused rather than followed.
inline constexpr int kMaxFormNesting = 64;

// The binary form stream ("TPF0" and the root object; bytes after the root are ignored). Below the
// root every class must be a definition class ("unknown class TFoo"); property names are not
// checked here, the toolkit decides which it knows. Throws FormError.
FormObject ReadFormStream(std::span<const std::uint8_t> stream);
std::vector<std::uint8_t> WriteFormStream(const FormObject& root);

// A whole definition file: header, then the form stream. A first byte other than 0xFF or a type
// other than 10 throws FormError(kInvalidStreamFormat). Throws FormError.
Definition ReadDefinition(std::span<const std::uint8_t> file);
// Writes the header (data size = the stream's size) and the stream.
std::vector<std::uint8_t> WriteDefinition(const Definition& definition);

// The readable text form ("object Name: TClass" ... "end"). Throws FormError with the line number
// as the offset. Writing and reading back gives the same tree. Below the root, classes must be
// definition classes, as in the stream. Where the designers' plain text would read back as another
// value type, the writer adds a cast such as Int32(5) or WString('abc'); floats that no decimal
// gives back exactly are written as their bytes, Extended({...}) (see src/form_text_syntax.h).
FormObject ParseFormText(std::string_view text);
std::string FormatFormText(const FormObject& root);

}  // namespace vantrel::dialogs
