#include "vantrel/dialogs/win/win_component.h"

namespace vantrel::dialogs::win {

std::vector<ComponentMakerEntry> ExtendedComponentMakers() { return {}; }

}  // namespace vantrel::dialogs::win
