#pragma once
// The engine's view of a control on a wizard page, whatever toolkit draws it.
//
// Rules, binding and the change handlers speak to controls only through this interface: published
// properties in their text form (as a property inspector shows them) and events. The Windows
// toolkit (dialogs/win) backs it with real controls; host tests use ModelComponent alone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/msi/component_views.h"

namespace vantrel::dialogs {

// Property names shared by the engine and every toolkit. String lists are one text, items joined
// by CR LF. Booleans are "True"/"False"; numbers decimal; enumerations their identifiers.
namespace prop {
inline constexpr std::string_view kName = "Name";
inline constexpr std::string_view kHint = "Hint";
inline constexpr std::string_view kTag = "Tag";
inline constexpr std::string_view kCaption = "Caption";
inline constexpr std::string_view kText = "Text";          // edits, combo boxes; memo and rich edit: all lines
inline constexpr std::string_view kItems = "Items";        // list, combo and check-list boxes, tree nodes
inline constexpr std::string_view kItemIndex = "ItemIndex";
inline constexpr std::string_view kSelectedItems = "SelectedItems";  // list box: selected texts (engine only)
inline constexpr std::string_view kCheckedItems = "CheckedItems";    // check-list box: checked texts (engine only)
inline constexpr std::string_view kChecked = "Checked";
inline constexpr std::string_view kEnabled = "Enabled";
inline constexpr std::string_view kVisible = "Visible";
inline constexpr std::string_view kReadOnly = "ReadOnly";
inline constexpr std::string_view kMaxLength = "MaxLength";
inline constexpr std::string_view kPosition = "Position";
inline constexpr std::string_view kMin = "Min";
inline constexpr std::string_view kMax = "Max";
inline constexpr std::string_view kStyle = "Style";
inline constexpr std::string_view kWordWrap = "WordWrap";
inline constexpr std::string_view kTabOrder = "TabOrder";
inline constexpr std::string_view kFontCharset = "Font.Charset";
inline constexpr std::string_view kFontStyle = "Font.Style";
inline constexpr std::string_view kColor = "Color";
inline constexpr std::string_view kLeft = "Left";
inline constexpr std::string_view kTop = "Top";
inline constexpr std::string_view kWidth = "Width";
inline constexpr std::string_view kHeight = "Height";
inline constexpr std::string_view kSelLength = "SelLength";
inline constexpr std::string_view kProgress = "Progress";            // gauge position
inline constexpr std::string_view kHideSelection = "HideSelection";
inline constexpr std::string_view kScrollBars = "ScrollBars";        // ssNone, ssHorizontal, ssVertical, ssBoth
inline constexpr std::string_view kActive = "Active";                // animation playing
inline constexpr std::string_view kCharSet = "CharSet";              // HTML viewer: document character set
inline constexpr std::string_view kSelected = "Selected";            // tree view: selected node's text, empty for none
// Tree view: the selected node's texts from the root down joined by "\"; shell list: the selected
// item's full path. Empty for none.
inline constexpr std::string_view kSelectedPath = "SelectedPath";
inline constexpr std::string_view kFileName = "FileName";            // file list box: selected file, full path
inline constexpr std::string_view kDirectory = "Directory";          // file and directory list boxes
inline constexpr std::string_view kDrive = "Drive";                  // drive combo box: the drive letter
// Shell tree: selected folder; shell list: current folder; shell combo: located folder.
inline constexpr std::string_view kPath = "Path";
}  // namespace prop

enum class ComponentEvent : std::uint8_t {
  kClick,
  kChange,
  kKeyUp,
  kMouseUp,
  kClickCheck,      // check-list box: an item's check changed
  kFolderChanged,   // shell list
  kHotSpotClick,    // HTML viewer
  kMetaRefresh,     // HTML viewer
  // A read-only memo or rich edit reached the end of its text through a key, scroll or wheel
  // message (its MaxLength has just become 2147483647).
  kScrolledToEnd,
  // Component tree: the user asked for the component-state menu of a node (a mouse-up on the
  // node's icon, or the context-menu key on the selected node).
  kComponentMenu,
};

class Component {
 public:
  virtual ~Component() = default;

  virtual const std::string& ClassName() const = 0;
  virtual const std::string& Name() const = 0;
  // True for the class itself and its ancestors among the definition classes (a TBitBtn is also a
  // TButton), compared ignoring case.
  bool Is(std::string_view className) const;

  // A published property in its text form; nullopt when the control has no such property.
  // Property names compare ignoring case.
  virtual std::optional<std::string> Property(std::string_view name) const = 0;
  // Assigns through the text form; false when the property does not exist or the text does not
  // convert (a number property given a word).
  virtual bool SetProperty(std::string_view name, std::string_view text) = 0;

  // Attaches the handler of an event; an empty function detaches it. Handlers run on the main
  // thread when the user (or the toolkit on the user's behalf) changes the control.
  virtual void SetHandler(ComponentEvent event, std::function<void()> handler) = 0;

  // Operations beyond properties. The defaults are those of a control that cannot do them.
  virtual bool LoadPictureFile(const std::string& /*path*/) { return false; }
  virtual bool LoadRichTextFile(const std::string& /*path*/) { return false; }
  virtual void FocusNextInTabOrder() {}
  virtual bool HasVerticalScrollBar() const { return false; }
  virtual void SetDoubleBuffered(bool /*on*/) {}
  // Toolkit handle of the control (a window handle on Windows), 0 when it has none.
  virtual std::intptr_t NativeHandle() const { return 0; }
  // The nodes of a tree view and the items of a check-list box, as the component operations fill
  // and read them; nullptr for every other control.
  virtual msi::ComponentTree* AsComponentTree() { return nullptr; }
  virtual msi::ComponentCheckList* AsComponentCheckList() { return nullptr; }
};

// The ancestor of a definition class among the definition classes, empty for none.
std::string_view ParentClassOf(std::string_view className);

struct DialogBinding;

// One loaded dialog: the form itself and the components it owns.
class DialogForm {
 public:
  virtual ~DialogForm() = default;

  // The dialog window as a component (Caption, Color, Width, ...).
  virtual Component& Form() = 0;
  // Every component the dialog owns, in definition order (depth first), without the form.
  virtual std::vector<Component*> Components() = 0;
  // Owned component of that name, ignoring case; nullptr when none.
  Component* FindComponent(std::string_view name);
  // Creates a component of a definition class on the dialog at run time (after the definition's
  // own), with the defaults a new one of that class gets; nullptr when the toolkit cannot.
  virtual Component* AddComponent(std::string_view /*className*/, std::string_view /*name*/) { return nullptr; }

  // The dialog key: the definition's file name without folder ("welcome.dfm").
  std::string key;
  // The rules file's lines joined with "," (as kept by the dialog window).
  std::string rules;
  // Result code (-1 running, 0 not modal, 2 cancel, 6 next, 7 back, 8 custom) and custom text.
  int result = -1;
  std::string customResult;
  bool closingAllowed = false;
  bool modeless = false;
  // The four glass margins have been scaled for the screen's DPI (done once per dialog).
  bool glassMarginsScaled = false;
  // The component tree or list selection the information texts describe.
  std::string currentComponentKey;
  // What binding wired and remembered for this dialog (binding.cpp); nothing else reads it.
  std::shared_ptr<DialogBinding> binding;
};

}  // namespace vantrel::dialogs
