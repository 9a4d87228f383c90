/*
 * Converts between UTF-16 code units and generalised UTF-8 bytes. Utf16ToWtf8 joins each
 * well-formed surrogate pair into one supplementary code point and hands every other unit, lone
 * surrogates included, to AppendWtf8, which writes one to four bytes chosen by the value's range.
 * Wtf8ToUtf16 reads a lead byte and its continuation bytes, turns malformed, overlong or
 * out-of-range sequences into U+FFFD, and splits supplementary values back into a pair.
 */
#include "wide_text.h"

namespace vantrel::dialogs::detail {

// The byte count follows the value: below 0x80 one byte, below 0x800 two, below 0x10000 three,
// otherwise four; for example U+00E9 becomes 0xC3 0xA9.
void AppendWtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Lone surrogates land in this branch like any other value; 0xD800 becomes ED A0 80.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Utf16ToWtf8(std::u16string_view units) {
  std::string out;
  // Each unit yields at least one byte, so the unit count is a lower bound for the output size.
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    // Only a high surrogate followed by a low one is a pair; anything else stands alone.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      // Skips the low surrogate that has just been consumed.
      ++i;
    }
    AppendWtf8(out, c);
  }
  return out;
}

std::u16string Wtf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      c = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      extra = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      extra = 2;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      extra = 3;
      c = lead & 0x07;
    } else {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    // The last continuation byte, at i + extra, must lie inside the text.
    bool valid = i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
      } else {
        c = (c << 6) | (next & 0x3F);
      }
    }
    // Overlong forms and values beyond the last plane are not sequences.
    constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // For example E0 80 80 decodes to 0, which is below 0x800 and is rejected. Only the lead is
    // skipped, so the following bytes are read again as leads. Three-byte surrogate values such as
    // ED A0 80 pass, which is what lets lone surrogates round-trip.
    if (!valid || c < kLeast[extra] || c > 0x10FFFF) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    // 0x1F600 becomes 0xF600, which splits into 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    // Moves past the lead and its continuation bytes.
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace vantrel::dialogs::detail
