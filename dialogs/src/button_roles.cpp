// Button roles (the Tag of a clicked button-like control) and the target folder edits that the
// browse role and the role-1 folder controls fill.

#include "binding_internal.h"
#include "vantrel/dialogs/dialog_rules.h"
#include "vantrel/dialogs/dialog_text.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/progress_protocol.h"

namespace vantrel::dialogs {

namespace {

constexpr std::string_view kCustomDirectoryContext = "SetCustomDirectoryEditText";

std::string Browse(DialogForm& dialog, DialogEnvironment& environment) {
  return environment.browseForFolder ? environment.browseForFolder(dialog) : std::string();
}

// The text the target folder edits show for a chosen folder.
std::string TargetFolderText(const DialogBinding& binding, std::string_view folder) {
  if (folder.empty()) return {};
  if (binding.targetDir.empty()) return std::string(folder);
  // Choosing a folder on the way to the target keeps the target.
  if (script::IStartsWith(binding.targetDir, folder)) return binding.targetDir;
  return WithTrailingBackslash(folder) + binding.targetTail;
}

}  // namespace

void RememberTargetFolder(DialogForm& dialog, DialogEnvironment& environment) {
  DialogBinding& binding = BindingOf(dialog);
  binding.targetDir.clear();
  binding.targetTail.clear();
  if (environment.store == nullptr) return;
  binding.targetDir = CollapseBackslashes(environment.store->GetReferencedOrEmpty("TARGETDIR"));
  const std::string nearest = NearestExistingFolder(
      binding.targetDir, [&environment](const std::string& path) { return DirectoryExists(environment, path); });
  if (!nearest.empty() && nearest.size() < binding.targetDir.size() &&
      script::IStartsWith(binding.targetDir, nearest)) {
    binding.targetTail = binding.targetDir.substr(nearest.size());
  }
}

void ApplyTargetFolder(DialogForm& dialog, DialogEnvironment& environment, std::string_view folder) {
  const std::string text = TargetFolderText(BindingOf(dialog), folder);
  for (Component* component : BindableComponents(dialog)) {
    if (!component->Is("TEdit") || RoleOf(*component) != 2) continue;
    {
      // The handler runs once below, not again from the toolkit's own change notification.
      EventSuppression quiet;
      component->SetProperty(prop::kText, text);
    }
    RunHandler(Handler::kEdit1Change, dialog, environment, *component);
  }
  RefreshInfoTexts(dialog, environment);
  SyncMirrorControls(dialog, environment);
  EvaluateDialogRules(dialog);
}

void RunButtonRole(DialogForm& dialog, DialogEnvironment& environment, Component& sender, std::string_view context) {
  if (EventsSuppressed()) return;
  // A click without a role never ends a modal display.
  dialog.result = -1;
  switch (RoleOf(sender)) {
    case 1:
      dialog.result = 6;
      break;
    case 2:
      dialog.result = 7;
      break;
    case 3:
      if (environment.confirmCancel && environment.confirmCancel(dialog)) {
        WriteVariable(environment, script::kIsCancelled, "TRUE", context);
        sender.SetProperty(prop::kEnabled, "False");
        BindingOf(dialog).disabledCancel = &sender;
        dialog.result = 2;
      }
      break;
    case 4: {
      const std::string folder = Browse(dialog, environment);
      if (!folder.empty()) ApplyTargetFolder(dialog, environment, folder);
      break;
    }
    case 5:
      dialog.result = 8;
      dialog.customResult = sender.Name();
      break;
    case 6: {
      const std::string folder = Browse(dialog, environment);
      if (!folder.empty()) {
        WriteVariable(environment, script::AsciiToUpper(sender.Name()), WithTrailingBackslash(folder),
                      kCustomDirectoryContext);
        RefreshInfoTexts(dialog, environment);
        SyncMirrorControls(dialog, environment);
        EvaluateDialogRules(dialog);
      }
      break;
    }
    default:
      break;
  }
  EvaluateDialogRules(dialog);
}

}  // namespace vantrel::dialogs
