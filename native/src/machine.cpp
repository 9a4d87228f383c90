#include "vantrel/native/machine.h"

namespace vantrel::native {

// Anchors Machine's vtable in this library.
Machine::~Machine() = default;

}  // namespace vantrel::native
