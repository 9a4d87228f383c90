#pragma once
// Binding a dialog's controls to script variables: values flow into the controls when the dialog
// is displayed, and every user change writes the variable back at once through the change
// handlers wired here. Button roles end a modal display through the dialog's result code.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vantrel/dialogs/component.h"
#include "vantrel/msi/component_list.h"
#include "vantrel/dialogs/template_store.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::dialogs {

// The dialog's glass frame as its definition gives it. Margins are pixels at 96 DPI until the
// glass rules (or the window's first showing) scale them once.
namespace prop {
inline constexpr std::string_view kGlassEnabled = "GlassFrame.Enabled";
inline constexpr std::string_view kGlassLeft = "GlassFrame.Left";
inline constexpr std::string_view kGlassTop = "GlassFrame.Top";
inline constexpr std::string_view kGlassRight = "GlassFrame.Right";
inline constexpr std::string_view kGlassBottom = "GlassFrame.Bottom";
inline constexpr std::string_view kGlassSheet = "GlassFrame.SheetOfGlass";
inline constexpr std::string_view kBorderStyle = "BorderStyle";
inline constexpr std::string_view kGlowSize = "GlowSize";      // glow label: 0 for no glow
inline constexpr std::string_view kDocument = "Document";      // HTML viewer: the page shown
inline constexpr std::string_view kMovie = "Movie";            // Flash frame: the movie played
inline constexpr std::string_view kPlayerPath = "PlayerPath";  // Flash frame: the player control
}  // namespace prop

// The decoration shape the glass rules put on a dialog with a glass top margin.
inline constexpr std::string_view kGlassShapeName = "ZephSmartShape";

// What the system can draw; the glass rules and glow labels depend on it. The defaults are those
// of a system with themes and desktop composition, where the rules change nothing.
struct SystemGlassFacts {
  bool windows6OrLater = true;
  bool themesActive = true;
  bool compositionEnabled = true;
  int pixelsPerInch = 96;
};

// The dialog's glass is active: Windows 6.0 or later, its glass frame enabled, desktop composition
// on. What DialogEnvironment::glassActive answers on a real system.
bool GlassActive(DialogForm& dialog, const SystemGlassFacts& system);

// What binding needs beyond the dialog itself. The Windows layer fills the functions with the
// file system and its boxes; host tests with fakes.
struct DialogEnvironment {
  script::TVariableManager* store = nullptr;
  TemplateStore* templates = nullptr;
  std::string supportFolder;   // with a trailing backslash
  std::string language;        // active language name; empty when none is active
  bool silent = false;
  // The run's components, which role-1 trees and check lists show and the information texts
  // describe; nullptr when the run has none (the component texts are then empty).
  msi::ComponentList* components = nullptr;
  // Engine message table slot in the active language (size units, menu captions); empty: the
  // built-in English texts.
  std::function<std::string(std::size_t slot)> message;

  std::function<bool(const std::string& path)> directoryExists;
  std::function<bool(const std::string& path)> fileExists;
  std::function<std::optional<std::string>(const std::string& path)> readFile;
  // Free bytes on the drive of a path; nullopt when unknown.
  std::function<std::optional<std::int64_t>(const std::string& path)> freeSpace;
  // Role 3: the cancel question ("Are you sure you want to cancel?"); true for Yes.
  std::function<bool(DialogForm& dialog)> confirmCancel;
  // Roles 4 and 6: the folder browser; empty text when the user chose nothing.
  std::function<std::string(DialogForm& dialog)> browseForFolder;
  // The component-state menu over the tree's selected node (at the cursor after a mouse-up, below
  // the node after the context-menu key); the item chosen, kNone when closed without a choice.
  // Empty: no menu.
  std::function<msi::ComponentMenuItem(DialogForm& dialog, Component& tree)> componentMenu;
  // True while the dialog's glass frame is active; controls are double-buffered exactly then.
  // Empty: never (no desktop composition).
  std::function<bool(DialogForm& dialog)> glassActive;
  SystemGlassFacts system;
};

// Binds the dialog (nothing at all in a silent run). The handlers it wires keep references to the
// dialog and the environment until UnbindDialog, so both must live at least that long.
void BindDialog(DialogForm& dialog, DialogEnvironment& environment);
// Detaches every handler binding wired, then refreshes information texts and rules.
void UnbindDialog(DialogForm& dialog, DialogEnvironment& environment);
// The role-100 mirrors take their variables' current values.
void SyncMirrorControls(DialogForm& dialog, DialogEnvironment& environment);
// The role 2 to 6 information texts.
void RefreshInfoTexts(DialogForm& dialog, DialogEnvironment& environment);

// Remembers TARGETDIR and the part of it below its nearest existing folder, which the target
// folder edits (browse button role 4, role-1 folder controls) build on. The dialog window calls
// it each time it is shown, after BindDialog.
void RememberTargetFolder(DialogForm& dialog, DialogEnvironment& environment);

// The process-wide flag set while binding, unbinding and mirroring run: every change handler and
// button role returns at once while it is set, so values the engine puts into controls are not
// written back as if the user had typed them.
bool EventsSuppressed() noexcept;

}  // namespace vantrel::dialogs
