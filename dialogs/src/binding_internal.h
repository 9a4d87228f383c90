#pragma once
// Shared between the binding files: the per-dialog state, the suppression guard, the named
// handlers of the dialog window and the small text helpers they all use.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vantrel/dialogs/binding.h"
#include "vantrel/dialogs/component.h"
#include "vantrel/dialogs/dialog_text.h"

namespace vantrel::dialogs {

struct DialogBinding {
  // Every (component, event) binding attached a handler to, so that unbinding detaches exactly those.
  std::vector<std::pair<Component*, ComponentEvent>> wired;
  // The scroll-to-end slots: the first read-only memo and rich edit of the window.
  Component* scrollMemo = nullptr;
  Component* scrollRichEdit = nullptr;
  // RememberTargetFolder: TARGETDIR as shown, and its part that does not exist yet.
  std::string targetDir;
  std::string targetTail;
  // The cancel button a confirmed cancel disabled: the page may be shown again (the script goes
  // on after a cancel), and its Cancel must work then.
  Component* disabledCancel = nullptr;
};

DialogBinding& BindingOf(DialogForm& dialog);

// The dialog's own glass rules (glass_rules.cpp): nothing unless its glass frame is enabled.
void ApplyGlassRules(DialogForm& dialog, const DialogEnvironment& environment);
// Whether the system draws glows and glass: Windows 6.0 or later with themes on.
bool GlassDrawable(const SystemGlassFacts& system);

// Sets the suppression flag for its lifetime and restores the previous value afterwards.
class EventSuppression {
 public:
  EventSuppression();
  ~EventSuppression();
  EventSuppression(const EventSuppression&) = delete;
  EventSuppression& operator=(const EventSuppression&) = delete;

 private:
  bool previous_;
};

// The dialog window's published handlers that a control event can be wired to.
enum class Handler {
  kLabel1Click,
  kGlowLabel1Click,
  kButton1Click,
  kAeroBackButton1Click,
  kAeroButton1Click,
  kAeroPngButton1Click,
  kBitBtn1Click,
  kSpeedButton1Click,
  kImage1Click,
  kShape1MouseUp,
  kRzBmpButton1Click,
  kEdit1Change,
  kMaskEdit1Change,
  kMaskEdit1KeyUp,
  kCheckBox1Click,
  kRadioButton1Click,
  kListBox1Click,
  kComboBox1Click,
  kComboBox1Change,
  kTrackBar1Change,
  kCheckListBox1Click,
  kCheckListBox1ClickCheck,
  kTreeView1Change,
  kFileListBox1Change,
  kDirectoryListBox1Change,
  kDriveComboBox1Change,
  kPTShellTree1Change,
  kPTShellList1Change,
  kPTShellList1FolderChanged,
  kPTShellCombo1Change,
  kRichEdit1Change,
  kMemo1Change,
};

std::string_view HandlerName(Handler handler);
// The handler a definition's event property names (ignoring case); false when it names none.
bool FindHandler(std::string_view name, Handler& handler);
// Runs the handler for the control as the control's event would.
void RunHandler(Handler handler, DialogForm& dialog, DialogEnvironment& environment, Component& sender);

// Button roles (click and mouse-up of the button-like classes).
void RunButtonRole(DialogForm& dialog, DialogEnvironment& environment, Component& sender, std::string_view context);
// A folder chosen for the target: every role-2 edit shows it (with the remembered trailing part)
// and runs its change handler; then information texts, mirrors and rules.
void ApplyTargetFolder(DialogForm& dialog, DialogEnvironment& environment, std::string_view folder);

// Role-1 trees and check lists (component_controls.cpp). The fills answer false when the run has
// no components or the control cannot hold them; the tree then keeps its definition's nodes.
bool FillComponentTree(DialogEnvironment& environment, Component& component);
bool FillComponentCheckList(DialogEnvironment& environment, Component& component);
// The user's ticks become the components' selection (locked ones spring back in the list).
void ApplyComponentCheckList(DialogEnvironment& environment, Component& component);
// The component-state menu over the tree's selected node, unless that node is locked; the choice
// is applied and the tree, information texts and rules follow.
void RunComponentMenu(DialogForm& dialog, DialogEnvironment& environment, Component& component);

// Upper-cased Hint; empty when the control is not bound.
std::string BoundVariable(const Component& component);
// Tag as a number; 0 when it is none.
int RoleOf(const Component& component);
std::string PropertyText(const Component& component, std::string_view name);
std::vector<std::string> SplitLines(std::string_view text);
// Every component the dialog owns except the designer's own.
std::vector<Component*> BindableComponents(DialogForm& dialog);
void WriteVariable(DialogEnvironment& environment, std::string_view name, std::string_view value,
                   std::string_view context);
// Parent folder of a path without its last element ("C:\a\b.txt" -> "C:\a"); empty when none.
std::string ParentFolder(std::string_view path);
// Without a trailing backslash, except for a drive root ("C:\").
std::string WithoutTrailingBackslash(std::string_view path);
std::string WithTrailingBackslash(std::string_view path);
// "X:\" for a path that starts with a drive letter, empty otherwise.
std::string DriveRoot(std::string_view path);

// The text a control shows from its template: its translation while a language is active, else
// the template itself (empty when none is registered).
std::string TemplateText(const DialogEnvironment& environment, std::string_view dialogKey,
                         std::string_view componentName);

bool DirectoryExists(const DialogEnvironment& environment, const std::string& path);
bool FileExists(const DialogEnvironment& environment, const std::string& path);

}  // namespace vantrel::dialogs
