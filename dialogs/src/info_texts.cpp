// Roles 2 to 6 of static texts and glow labels: the current component (the tree node or list item
// the user chose), the selection's total and the target drive's room for it.

#include <cstdint>
#include <exception>
#include <optional>

#include "binding_internal.h"
#include "vantrel/dialogs/dialog_text.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::dialogs {

namespace {

// Message table slots of the size units.
constexpr std::size_t kBytesSlot = 5;
constexpr std::size_t kKilobytesSlot = 6;
constexpr std::size_t kMegabytesSlot = 7;

// Free bytes on the drive of TARGETDIR; -1 when there is no TARGETDIR. The drive is asked, not the
// folder: the target folder usually does not exist before the installation.
std::optional<std::int64_t> TargetFreeSpace(const DialogEnvironment& environment) {
  const std::string target =
      environment.store != nullptr ? environment.store->GetReferencedOrEmpty("TARGETDIR") : std::string();
  if (target.empty()) return -1;
  if (!environment.freeSpace) return std::nullopt;
  const std::string drive = DriveRoot(target);
  return environment.freeSpace(drive.empty() ? target : drive);
}

std::string Size(const DialogEnvironment& environment, std::int64_t bytes) {
  if (!environment.message) return FormatSize(bytes);
  return FormatSize(bytes, environment.message(kBytesSlot), environment.message(kKilobytesSlot),
                    environment.message(kMegabytesSlot));
}

std::string InfoText(int role, const DialogForm& dialog, const DialogEnvironment& environment) {
  const msi::ComponentList* components = environment.components;
  const std::string& current = dialog.currentComponentKey;
  switch (role) {
    case 2:
      return components != nullptr ? script::TextToNewline(components->Description(current)) : std::string();
    case 3:
      return components != nullptr ? Size(environment, components->Size(current)) : std::string();
    case 4:
      return components != nullptr ? Size(environment, components->SelectedTotal()) : std::string();
    default: {
      const std::optional<std::int64_t> free = TargetFreeSpace(environment);
      if (!free) return {};
      if (role == 5) return Size(environment, *free);
      return Size(environment, *free - (components != nullptr ? components->SelectedTotal() : 0));
    }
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
      text = InfoText(role, dialog, environment);
    } catch (const std::exception&) {
      text.clear();
    }
    component->SetProperty(prop::kCaption, text);
  }
}

}  // namespace vantrel::dialogs
