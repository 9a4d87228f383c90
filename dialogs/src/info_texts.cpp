// Roles 2 to 6 of static texts and glow labels: what the current component and the target drive
// hold. The component parts stay empty until the setup has components to describe.

#include <cstdint>
#include <exception>
#include <optional>

#include "binding_internal.h"
#include "vantrel/dialogs/dialog_text.h"

namespace vantrel::dialogs {

namespace {

// Free bytes on the drive of TARGETDIR; -1 when there is no TARGETDIR.
std::optional<std::int64_t> TargetFreeSpace(const DialogEnvironment& environment) {
  const std::string target =
      environment.store != nullptr ? environment.store->GetReferencedOrEmpty("TARGETDIR") : std::string();
  if (target.empty()) return -1;
  if (!environment.freeSpace) return std::nullopt;
  return environment.freeSpace(target);
}

std::string InfoText(int role, const DialogEnvironment& environment) {
  // Size of the selected components, until components exist.
  constexpr std::int64_t kSelectedTotal = 0;
  switch (role) {
    case 5:
    case 6: {
      const std::optional<std::int64_t> free = TargetFreeSpace(environment);
      if (!free) return {};
      return FormatSize(role == 5 ? *free : *free - kSelectedTotal);
    }
    default:
      // 2 to 4: description, size and selected total of the components.
      return {};
  }
}

}  // namespace

void RefreshInfoTexts(DialogForm& dialog, DialogEnvironment& environment) {
  for (Component* component : BindableComponents(dialog)) {
    if (!component->Is("TStaticText") && !component->Is("TGlowLabel")) continue;
    const int role = RoleOf(*component);
    if (role < 2 || role > 6) continue;
    std::string text;
    try {
      text = InfoText(role, environment);
    } catch (const std::exception&) {
      text.clear();
    }
    component->SetProperty(prop::kCaption, text);
  }
}

}  // namespace vantrel::dialogs
