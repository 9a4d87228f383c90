// The text form parser over any text: it either throws FormError or gives a tree whose text form
// parses to the same tree, and whose stream reads back to the same stream. Any other exception
// escapes and is reported as a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/dialogs/form_object.h"

using namespace vantrel::dialogs;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  FormObject root;
  try {
    root = ParseFormText(text);
  } catch (const FormError&) {
    return 0;
  }
  // What parsed is a tree the writers accept: from here on nothing may throw.
  const std::vector<std::uint8_t> stream = WriteFormStream(root);
  const std::string formatted = FormatFormText(root);
  Require(WriteFormStream(ParseFormText(formatted)) == stream);
  Require(FormatFormText(ParseFormText(formatted)) == formatted);
  Require(WriteFormStream(ReadFormStream(stream)) == stream);
  return 0;
}
