// The definition reader over any bytes, read both as a whole definition file and as a bare form
// stream: it either throws FormError or gives a tree that
//   - writes back to a stream that reads to the same tree (same bytes written again), and
//   - goes to the text form and back to the very same stream bytes.
// Any other exception escapes and is reported as a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "vantrel/dialogs/form_object.h"

using namespace vantrel::dialogs;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckRoundTrips(const FormObject& root) {
  const std::vector<std::uint8_t> stream = WriteFormStream(root);
  Require(WriteFormStream(ReadFormStream(stream)) == stream);
  const FormObject fromText = ParseFormText(FormatFormText(root));
  Require(WriteFormStream(fromText) == stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  // Only reading may fail; whatever was read must write and convert without a FormError.
  std::optional<Definition> definition;
  try {
    definition = ReadDefinition(input);
  } catch (const FormError& e) {
    Require(e.Offset() <= size);
  }
  if (definition) {
    CheckRoundTrips(definition->root);
    const std::vector<std::uint8_t> file = WriteDefinition(*definition);
    Require(ReadDefinition(file).header.resourceName == definition->header.resourceName);
  }
  std::optional<FormObject> root;
  try {
    root = ReadFormStream(input);
  } catch (const FormError& e) {
    Require(e.Offset() <= size);
  }
  if (root) CheckRoundTrips(*root);
  return 0;
}
