#include "vantrel/native/machine.h"

namespace vantrel::native {

// Anchors Machine's vtable in this library.
Machine::~Machine() = default;

std::shared_ptr<void> Machine::HoldOpen(std::string_view) { return nullptr; }

std::optional<std::vector<std::string>> Machine::ListValueNames(RegistryRoot, std::string_view) {
  return std::nullopt;
}

std::optional<std::vector<std::string>> Machine::ListSubKeys(RegistryRoot, std::string_view) { return std::nullopt; }

}  // namespace vantrel::native
