// Role 100: controls that show another control's variable and follow it while the user types.

#include <exception>

#include "binding_internal.h"
#include "vantrel/dialogs/dialog_text.h"

namespace vantrel::dialogs {

namespace {

// Only the listed classes are updated. A path that fails its existence check leaves the control as
// it was.
void Mirror(Component& component, const DialogEnvironment& environment, const std::string& value) {
  if (component.Is("TEdit") || component.Is("TMaskEdit")) {
    component.SetProperty(prop::kText, value);
  } else if (component.Is("TFileListBox")) {
    if (DirectoryExists(environment, value)) {
      component.SetProperty(prop::kDirectory, value);
    } else if (FileExists(environment, value)) {
      // An existing file shows its folder with the file itself selected.
      component.SetProperty(prop::kDirectory, ParentFolder(value));
      component.SetProperty(prop::kFileName, value);
    }
  } else if (component.Is("TDirectoryListBox")) {
    if (DirectoryExists(environment, value)) component.SetProperty(prop::kDirectory, value);
  } else if (component.Is("TDriveComboBox")) {
    // "D:\Setup" checks "D:\" and sets Drive to "D". An empty value checks an empty root.
    const std::string root = value.empty() ? std::string() : value.substr(0, 1) + ":\\";
    if (DirectoryExists(environment, root)) component.SetProperty(prop::kDrive, value.substr(0, 1));
  } else if (component.Is("TPTShellTree") || component.Is("TPTShellList") || component.Is("TPTShellCombo")) {
    if (DirectoryExists(environment, value)) component.SetProperty(prop::kPath, value);
  }
}

}  // namespace

void SyncMirrorControls(DialogForm& dialog, DialogEnvironment& environment) {
  if (environment.store == nullptr) return;
  // Held for the whole loop, so every property change below happens while it is alive.
  EventSuppression quiet;
  for (Component* component : BindableComponents(dialog)) {
    if (RoleOf(*component) != 100) continue;
    const std::string variable = BoundVariable(*component);
    if (variable.empty()) continue;
    try {
      // The stored value is expanded and its backslashes collapsed before it is shown.
      const std::string value = CollapseBackslashes(environment.store->Expand(environment.store->Get(variable)));
      Mirror(*component, environment, value);
    } catch (const std::exception&) {
      // One control that cannot show the value leaves the others to follow.
    }
  }
}

}  // namespace vantrel::dialogs
