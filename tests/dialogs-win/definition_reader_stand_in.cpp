/*
 * Rejects every definition byte stream as an invalid stream format.
 */
#include "vantrel/dialogs/form_object.h"

namespace vantrel::dialogs {

Definition ReadDefinition(std::span<const std::uint8_t>) { throw FormError(std::string(kInvalidStreamFormat), 0); }

}  // namespace vantrel::dialogs
