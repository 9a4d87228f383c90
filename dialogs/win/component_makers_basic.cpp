#include "vantrel/dialogs/win/win_component.h"

namespace vantrel::dialogs::win {

std::vector<ComponentMakerEntry> BasicComponentMakers() { return {}; }

}  // namespace vantrel::dialogs::win
