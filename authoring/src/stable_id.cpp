/*
 * Derives repeatable GUIDs by hashing a fixed builder namespace and a labelled key text with
 * SHA-1, and parses braced registry GUID text back into bytes. Each Derive function starts its key
 * with its own label, so keys of different kinds never share hash input. Key fields are
 * length-prefixed, so different field lists never give the same key text. CommandIdDeriver also
 * counts repeated name-and-parameter lists in seen_, so the same command content gets a new id
 * each time it comes up. Its results therefore depend on the order of its Next calls.
 */
#include "vantrel/authoring/stable_id.h"

#include "vantrel/authoring/sha1.h"

namespace vantrel::authoring {

namespace {

// The builder's own namespace for derived identifiers. Never change it: every derived identifier
// of every project would change with it.
constexpr GuidBytes kBuilderNamespace = {0xfe, 0xcd, 0x1b, 0x74, 0x34, 0xba, 0x40, 0x47,
                                         0xb8, 0x18, 0x0f, 0x70, 0x69, 0x1f, 0x3d, 0xdd};

// Length-prefixed fields: no choice of field texts can make two different field lists collide.
void AppendField(std::string& key, std::string_view field) {
  // For example, the fields "a:b" give "3:a:b", while "a" then "b" give "1:a1:b".
  key += std::to_string(field.size());
  key += ':';
  key += field;
}

int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Hashes the namespace bytes and then the name, and keeps the first 16 digest bytes. It sets the
// version and variant bits, then writes the bytes in stored order as upper-case hex: 38
// characters, braced, with dashes before bytes 4, 6, 8 and 10.
std::string NameBasedGuid(const GuidBytes& nameSpace, std::string_view name) {
  Sha1 h;
  h.Update(std::string_view(reinterpret_cast<const char*>(nameSpace.data()), nameSpace.size()));
  h.Update(name);
  const Sha1Digest d = h.Finish();
  GuidBytes g;
  for (std::size_t i = 0; i < g.size(); ++i) g[i] = d[i];
  g[6] = static_cast<std::uint8_t>((g[6] & 0x0F) | 0x50);  // version 5
  g[8] = static_cast<std::uint8_t>((g[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "{";
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kDigits[g[i] >> 4];
    out += kDigits[g[i] & 0x0F];
  }
  out += '}';
  return out;
}

// Reads the exact layout NameBasedGuid writes, so parsing its output gives back the same bytes.
// Hex digits may be in either case. Any other length, a missing brace or a misplaced dash gives
// nullopt.
std::optional<GuidBytes> ParseRegistryGuid(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  GuidBytes g{};
  std::size_t byte = 0;
  // The text indexes run from 1 to 36. The dashes sit at 9, 14, 19 and 24, and each other pair of
  // characters is one byte, 16 in all.
  for (std::size_t i = 1; i < 37;) {
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    g[byte++] = static_cast<std::uint8_t>(high << 4 | low);
    i += 2;
  }
  return g;
}

std::string DeriveProductCode(std::string_view title, std::string_view company) {
  std::string key = "product-code";
  AppendField(key, title);
  AppendField(key, company);
  return NameBasedGuid(kBuilderNamespace, key);
}

std::string DeriveRevisionCode(std::string_view productCode, std::string_view version) {
  std::string key = "revision-code";
  AppendField(key, productCode);
  AppendField(key, version);
  return NameBasedGuid(kBuilderNamespace, key);
}

// ASCII letters in the id are upper-cased first, so ids that differ only in case get the same
// header. Attempt 0 adds no field, and each positive attempt adds its number, which gives a
// different header. substr(1, 8) skips the '{' and keeps the first four bytes as 8 hex digits.
std::string DeriveCommandHeader(std::string_view commandId, int attempt) {
  std::string key = "command-header";
  std::string id(commandId);
  for (char& c : id) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  AppendField(key, id);
  if (attempt > 0) AppendField(key, std::to_string(attempt));
  return NameBasedGuid(kBuilderNamespace, key).substr(1, 8);
}

// The first call with a given name and parameter list uses occurrence 0, the next identical call
// uses 1, and so on. productCode_ is part of the key, so the same command gets different ids in
// different products.
std::string CommandIdDeriver::Next(std::string_view name, std::span<const std::string> parameters) {
  std::string content;
  AppendField(content, name);
  for (const auto& p : parameters) AppendField(content, p);
  // seen_ counts earlier calls with this exact content, and the increment registers this one.
  const int occurrence = seen_[content]++;
  std::string key = "command";
  AppendField(key, productCode_);
  AppendField(key, content);
  AppendField(key, std::to_string(occurrence));
  return NameBasedGuid(kBuilderNamespace, key);
}

}  // namespace vantrel::authoring
