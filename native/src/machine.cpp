#include "vantrel/native/machine.h"

namespace vantrel::native {

// Anchors Machine's vtable in this library.
Machine::~Machine() = default;

std::shared_ptr<void> Machine::HoldOpen(std::string_view) { return nullptr; }

}  // namespace vantrel::native
