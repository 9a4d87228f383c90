/*
 * Reads and writes a dialog definition: a resource header followed by a form stream. The header
 * holds the 0xFF marker, a 16-bit little-endian type that must equal kRawDataType on reading, a
 * NUL-terminated resource name, 16-bit memory flags and a 32-bit data size; ReadFormStream parses
 * the remaining bytes. WriteDefinition emits the same layout but writes the data size from the
 * stream it produces, not from the header.
 */
#include <limits>

#include "vantrel/dialogs/form_object.h"

namespace vantrel::dialogs {

namespace {

constexpr std::uint8_t kOrdinalMarker = 0xFF;
constexpr std::uint16_t kRawDataType = 10;

}  // namespace

Definition ReadDefinition(std::span<const std::uint8_t> file) {
  if (file.size() < 3 || file[0] != kOrdinalMarker) throw FormError(std::string(kInvalidStreamFormat), 0);
  Definition definition;
  definition.header.type = static_cast<std::uint16_t>(file[1] | (file[2] << 8));
  if (definition.header.type != kRawDataType) throw FormError(std::string(kInvalidStreamFormat), 1);
  std::size_t pos = 3;
  while (pos < file.size() && file[pos] != 0) ++pos;
  if (pos == file.size()) throw FormError("the definition header's resource name is not terminated", 3);
  definition.header.resourceName.assign(reinterpret_cast<const char*>(file.data() + 3), pos - 3);
  ++pos;
  // After the NUL, pos is at most file.size(), so this subtraction cannot wrap. The six bytes are
  // two of memory flags and four of data size.
  if (file.size() - pos < 6) throw FormError("the definition header ends early", file.size());
  definition.header.memoryFlags = static_cast<std::uint16_t>(file[pos] | (file[pos + 1] << 8));
  definition.header.dataSize = static_cast<std::uint32_t>(file[pos + 2]) | (static_cast<std::uint32_t>(file[pos + 3]) << 8) |
                               (static_cast<std::uint32_t>(file[pos + 4]) << 16) |
                               (static_cast<std::uint32_t>(file[pos + 5]) << 24);
  pos += 6;
  // The data size is not trusted (form designers' readers ignore it too): the stream runs to the end.
  try {
    definition.root = ReadFormStream(file.subspan(pos));
  } catch (const FormError& e) {
    // The form reader counts offsets from the start of the stream; adding pos turns them into
    // offsets into the whole file.
    throw FormError(e.what(), e.Offset() + pos);
  }
  return definition;
}

std::vector<std::uint8_t> WriteDefinition(const Definition& definition) {
  const std::string& name = definition.header.resourceName;
  if (name.find('\0') != std::string::npos) throw FormError("a resource name cannot hold a NUL byte", 0);
  std::vector<std::uint8_t> stream = WriteFormStream(definition.root);
  // The data size field has only 32 bits, so a larger stream could not be recorded in it.
  if (stream.size() > std::numeric_limits<std::uint32_t>::max()) throw FormError("the form stream exceeds 4 GB", 0);
  std::vector<std::uint8_t> out;
  // Ten fixed bytes: the marker, two type bytes, the name's NUL, two flag bytes and four size
  // bytes.
  out.reserve(stream.size() + name.size() + 10);
  out.push_back(kOrdinalMarker);
  out.push_back(static_cast<std::uint8_t>(definition.header.type));
  out.push_back(static_cast<std::uint8_t>(definition.header.type >> 8));
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
  out.push_back(static_cast<std::uint8_t>(definition.header.memoryFlags));
  out.push_back(static_cast<std::uint8_t>(definition.header.memoryFlags >> 8));
  const auto size = static_cast<std::uint32_t>(stream.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

}  // namespace vantrel::dialogs
