// Comma text from outside the engine (plug-in results): the readers never fail on any input, and
// whatever the strict reader accepts, or the forgiving reader makes of anything, writes back and
// reads again to the same items.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vantrel/script/comma_text.h"

using vantrel::script::ParseCommaText;
using vantrel::script::ToCommaText;
using vantrel::script::TryParseCommaText;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto loose = ParseCommaText(text);
  if (ParseCommaText(ToCommaText(loose)) != loose) std::abort();
  if (const auto strict = TryParseCommaText(text)) {
    if (*strict != loose) std::abort();
    if (TryParseCommaText(ToCommaText(*strict)) != strict) std::abort();
  }
  return 0;
}
