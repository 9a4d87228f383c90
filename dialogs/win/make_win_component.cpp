#include "vantrel/dialogs/win/win_component.h"

#include "vantrel/dialogs/definition_classes.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {

std::unique_ptr<WinComponent> MakeWinComponent(const FormObject& object) {
  for (const auto& makers : {BasicComponentMakers(), ExtendedComponentMakers()}) {
    for (const ComponentMakerEntry& entry : makers) {
      if (script::IEquals(entry.className, object.className)) return entry.make(object);
    }
  }
  // A class no maker claims: windowless, its properties kept for the rules.
  return std::make_unique<WinComponent>(object);
}

}  // namespace vantrel::dialogs::win
