// Binding a dialog: each control class takes its text from the template store, its value from
// its bound variable (Hint) and its behaviour from its role (Tag), and gets the dialog window's
// handlers wired to its events. A control matches every row of its class and of its ancestors,
// in the order of the rows below.

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "binding_internal.h"
#include "vantrel/dialogs/dialog_rules.h"
#include "vantrel/dialogs/dialog_text.h"
#include "vantrel/dialogs/property_values.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/variable_manager.h"
#include "vantrel/script/window_title.h"

namespace vantrel::dialogs {

namespace {

// The largest 32-bit signed value. HookScrollToEnd writes it as the MaxLength of a hooked
// read-only box that shows no vertical scroll bar.
constexpr std::string_view kScrolledToEndMaxLength = "2147483647";
// The least MaxLength a readme or licence box keeps after LoadRoleFile: 1048576 characters.
constexpr int kRoleFileMaxLength = 1048576;

// State for one BindDialog call, shared by every row function. The fields are filled once before
// the components are bound. replay collects tree views and check-list boxes, whose handlers run
// only after event suppression ends.
struct Binder {
  DialogForm& dialog;
  DialogEnvironment& environment;
  DialogBinding& state;
  // Set only when CHARSET_OVERRIDE exists. nullopt makes Charset leave every control's
  // Font.Charset alone.
  std::optional<int> charset;
  bool glass = false;
  // The nearest existing folder of TARGETDIR, possibly with a trailing backslash and possibly
  // empty. It feeds the role-1 folder controls.
  std::string nearestFolder;
  std::vector<Component*> replay;  // tree views and check-list boxes, in component order
};

// ---- Text and wiring steps shared by the rows ----

void Wire(Binder& binder, Component& component, ComponentEvent event, Handler handler) {
  // The handler captures pointers, so the dialog, the environment and the component must outlive
  // it. UnbindDialog clears every wired handler.
  DialogForm* dialog = &binder.dialog;
  DialogEnvironment* environment = &binder.environment;
  Component* sender = &component;
  // SetHandler replaces any handler already set for the event, so the last Wire for a (component,
  // event) pair wins.
  component.SetHandler(event, [dialog, environment, sender, handler] {
    RunHandler(handler, *dialog, *environment, *sender);
  });
  // Each pair is recorded once, even when a definition event and a row wire the same event.
  // UnbindDialog then clears every wired event exactly once.
  const std::pair<Component*, ComponentEvent> entry{&component, event};
  if (std::find(binder.state.wired.begin(), binder.state.wired.end(), entry) == binder.state.wired.end()) {
    binder.state.wired.push_back(entry);
  }
}

// The code is written as decimal text, only when an override was found.
void Charset(Binder& binder, Component& component) {
  if (binder.charset) component.SetProperty(prop::kFontCharset, std::to_string(*binder.charset));
}

// Double buffering follows whether the dialog is on glass. It is turned off again on a plain
// dialog.
void GlassBuffer(Binder& binder, Component& component) {
  Charset(binder, component);
  component.SetDoubleBuffered(binder.glass);
}

// Without a store the text is returned unexpanded.
std::string Expand(const Binder& binder, std::string_view text) {
  return binder.environment.store != nullptr ? binder.environment.store->Expand(text) : std::string(text);
}

// Registers the control's definition text as its template (only the first binding does), then
// shows the template again, translated when a language is active, and expanded unless the
// control edits the text itself.
void Template(Binder& binder, Component& component, std::string_view property, bool expand = true) {
  // This starts from the control's current text. RegisterTemplate keeps only the first one, so
  // from the second binding on, the stored template or its translation replaces whatever the
  // control showed last. Without a template store, the current text is expanded as it is.
  std::string shown = PropertyText(component, property);
  if (TemplateStore* templates = binder.environment.templates) {
    templates->RegisterTemplate(binder.dialog.key, component.Name(), shown);
    shown = TemplateText(binder.environment, binder.dialog.key, component.Name());
  }
  // Edits pass expand=false so that "$...$" in their text stays literal until a bound value or a
  // role default fills them.
  component.SetProperty(property, expand ? Expand(binder, shown) : shown);
}

// Empty lines are dropped after expansion, so an item whose variable expands to nothing
// disappears. For example, "A", "$X$", "B" with X empty becomes "A", "B".
void ItemsTemplate(Binder& binder, Component& component) {
  Template(binder, component, prop::kItems);
  std::vector<std::string> items = SplitLines(PropertyText(component, prop::kItems));
  std::erase_if(items, [](const std::string& item) { return item.empty(); });
  component.SetProperty(prop::kItems, JoinLines(items));
}

// nullopt when the control has no bound variable, there is no store, or TryGet finds no such
// variable.
std::optional<std::string> BoundValue(const Binder& binder, const Component& component) {
  const std::string variable = BoundVariable(component);
  if (variable.empty() || binder.environment.store == nullptr) return std::nullopt;
  return binder.environment.store->TryGet(variable);
}

// Returns an empty string without a store, which ParseInt and IEquals then treat as no value.
std::string Value(const Binder& binder, std::string_view name) {
  return binder.environment.store != nullptr ? binder.environment.store->Get(name) : std::string();
}

// The whole text must be a decimal int: "42" gives 42, "-7" gives -7, while " 42", "+42", "4x", ""
// and out-of-range values give nullopt.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The index of the first item equal to the text, ignoring case, or -1 when none matches.
int FindItem(const Component& component, std::string_view text) {
  const std::vector<std::string> items = SplitLines(PropertyText(component, prop::kItems));
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (script::IEquals(items[i], text)) return static_cast<int>(i);
  }
  return -1;
}

bool Exists(const Binder& binder, const std::string& folder) { return DirectoryExists(binder.environment, folder); }

// A folder the value names: the value when it is a folder, else the folder it is in.
std::string FolderOfValue(const Binder& binder, const std::string& value) {
  // The parent is returned without checking that it exists; every caller checks Exists again
  // before using it.
  if (Exists(binder, value)) return value;
  return ParentFolder(value);
}

// Role 1 of the directory list and shell tree: the nearest existing folder, else its parent.
std::string NearestOrParent(const Binder& binder) {
  // Returns an empty string when neither the folder nor its parent exists, and callers then leave
  // the control's folder unchanged.
  const std::string nearest = WithoutTrailingBackslash(binder.nearestFolder);
  if (Exists(binder, nearest)) return nearest;
  const std::string parent = ParentFolder(nearest);
  return Exists(binder, parent) ? parent : std::string();
}

// ---- Files of memo and rich edit roles 1 and 2 ----

std::string MissingFileMessage(std::string_view base, std::string_view language, bool richText) {
  // With base "readme", language "de" and rich text, this names readme.de.rtf, readme.rtf,
  // readme.de.txt and readme.txt, in the order LoadRoleFile tries them.
  const std::string name(base);
  const std::string lang(language);
  if (richText) {
    return "Add a " + name + "." + lang + ".rtf or " + name + ".rtf, or " + name + "." + lang + ".txt or " + name +
           ".txt file to your project as a support file/creative to display it here.";
  }
  return "Add a " + name + "." + lang + ".txt or " + name +
         ".txt file to your project as a support file/creative to display it here.";
}

// Role 1 loads "readme", and any other role (only 2 reaches here) loads "license". The first
// candidate that exists and loads sets the text.
void LoadRoleFile(Binder& binder, Component& component, int role, bool richText) {
  const std::string_view base = role == 1 ? "readme" : "license";
  const DialogEnvironment& environment = binder.environment;
  std::vector<std::string> candidates;
  // Each extension adds the language-specific name before the plain one. Rich text tries both .rtf
  // names before both .txt names.
  const auto add = [&](std::string_view extension) {
    if (!environment.language.empty()) {
      candidates.push_back(std::string(base) + "." + environment.language + std::string(extension));
    }
    candidates.push_back(std::string(base) + std::string(extension));
  };
  if (richText) add(".rtf");
  add(".txt");

  bool loaded = false;
  for (const std::string& candidate : candidates) {
    // supportFolder is prefixed without adding a separator.
    const std::string path = environment.supportFolder + candidate;
    if (!FileExists(environment, path)) continue;
    // A failed rich-text load leaves loaded false and moves on to the next candidate. Without
    // readFile, no .txt candidate can load.
    if (candidate.ends_with(".rtf")) {
      loaded = component.LoadRichTextFile(path);
    } else if (environment.readFile) {
      if (const std::optional<std::string> text = environment.readFile(path)) {
        component.SetProperty(prop::kText, *text);
        loaded = true;
      }
    }
    if (loaded) break;
  }
  // When no candidate loaded, the text tells which files would be shown here.
  if (!loaded) component.SetProperty(prop::kText, MissingFileMessage(base, environment.language, richText));
  // MaxLength is raised to 1048576 when it is missing, not a number, or smaller (0 included). A
  // larger limit is kept.
  const std::optional<int> maxLength = ParseInt(PropertyText(component, prop::kMaxLength));
  if (!maxLength || *maxLength < kRoleFileMaxLength) {
    component.SetProperty(prop::kMaxLength, std::to_string(kRoleFileMaxLength));
  }
}

// The HTML viewer and the Flash frame show a page or movie of the support folder; the path is
// kept as a property and the control's text names the file (or says which file to add).
void LoadStandInFile(Binder& binder, Component& component, std::string_view base, std::string_view extension,
                     std::string_view property, std::string_view missingMessage) {
  // Only the first existing candidate is used. The property gets the full path, and Text gets just
  // the file name, e.g. "index.de.htm" rather than the path.
  const DialogEnvironment& environment = binder.environment;
  std::vector<std::string> candidates;
  if (!environment.language.empty()) {
    candidates.push_back(std::string(base) + "." + environment.language + std::string(extension));
  }
  candidates.push_back(std::string(base) + std::string(extension));
  for (const std::string& candidate : candidates) {
    const std::string path = environment.supportFolder + candidate;
    if (!FileExists(environment, path)) continue;
    component.SetProperty(property, path);
    component.SetProperty(prop::kText, candidate);
    return;
  }
  component.SetProperty(prop::kText, missingMessage);
}

// A glow the system cannot draw would leave thin text on a designed background; bold stands in.
void BoldWithoutGlow(Binder& binder, Component& component) {
  // Nothing changes when the system draws glass, or when GlowSize is missing, not a number, or not
  // positive.
  if (GlassDrawable(binder.environment.system)) return;
  const std::optional<std::int64_t> glow = ParseInteger(PropertyText(component, prop::kGlowSize));
  if (!glow || *glow <= 0) return;
  // A missing Font.Style counts as "[]" and an unparsable one as no styles. Bold is then added,
  // e.g. "[fsItalic]" becomes italic plus bold.
  const std::optional<std::uint8_t> styles = ParseFontStyles(component.Property(prop::kFontStyle).value_or("[]"));
  component.SetProperty(prop::kFontStyle, FontStylesText(static_cast<std::uint8_t>(styles.value_or(0) | kFontBold)));
}

// The first read-only memo and rich edit tell when their text has been scrolled to the end, so
// that rules can enable an accept box only then.
void HookScrollToEnd(Binder& binder, Component& component, Component*& slot) {
  // The slot is per dialog binding. Only the first read-only memo and the first read-only rich
  // edit are hooked, and UnbindDialog resets both slots. BindTextBox has already set ReadOnly, so
  // bound (editable) boxes never qualify.
  if (slot != nullptr || !script::IEquals(PropertyText(component, prop::kReadOnly), "True")) return;
  slot = &component;
  DialogForm* dialog = &binder.dialog;
  // Reaching the end re-evaluates the dialog's rules directly rather than through RunHandler.
  component.SetHandler(ComponentEvent::kScrolledToEnd, [dialog] { EvaluateDialogRules(*dialog); });
  binder.state.wired.emplace_back(&component, ComponentEvent::kScrolledToEnd);
  // Text that fits has been read to its end already.
  if (!component.HasVerticalScrollBar()) component.SetProperty(prop::kMaxLength, kScrolledToEndMaxLength);
}

// A role-1 tree shows the run's components; its nodes open the component-state menu.
void BindComponentTree(Binder& binder, Component& component) {
  // When the tree cannot be filled, no component menu is attached.
  if (!FillComponentTree(binder.environment, component)) return;
  DialogForm* dialog = &binder.dialog;
  DialogEnvironment* environment = &binder.environment;
  Component* sender = &component;
  component.SetHandler(ComponentEvent::kComponentMenu,
                       [dialog, environment, sender] { RunComponentMenu(*dialog, *environment, *sender); });
  binder.state.wired.emplace_back(&component, ComponentEvent::kComponentMenu);
}

void BindTextBox(Binder& binder, Component& component, bool richText) {
  // A bound box becomes editable and reports its changes. An unbound one is forced read-only,
  // which makes it a candidate for the scroll-to-end hook.
  const bool bound = !BoundVariable(component).empty();
  if (bound) Wire(binder, component, ComponentEvent::kChange, richText ? Handler::kRichEdit1Change : Handler::kMemo1Change);
  if (richText) {
    Charset(binder, component);
  } else {
    GlassBuffer(binder, component);
  }
  Template(binder, component, prop::kText);
  if (richText) component.SetProperty(prop::kScrollBars, "ssBoth");
  component.SetProperty(prop::kReadOnly, bound ? "False" : "True");
  if (const std::optional<std::string> value = BoundValue(binder, component)) {
    // A bound value replaces the template text, with backslashes collapsed before the text is
    // converted to line breaks.
    component.SetProperty(prop::kText, script::TextToNewline(CollapseBackslashes(*value)));
  } else {
    component.SetProperty(prop::kText, script::TextToNewline(PropertyText(component, prop::kText)));
  }
  // A readme or licence file replaces even a bound value, since it is loaded after it.
  const int role = RoleOf(component);
  if (role == 1 || role == 2) LoadRoleFile(binder, component, role, richText);
  // This runs after ReadOnly and the text are final, so the hook sees the box as it will be shown.
  HookScrollToEnd(binder, component, richText ? binder.state.scrollRichEdit : binder.state.scrollMemo);
}

// A masked edit also reports key releases, and its bound value is kept without collapsing
// backslashes.
void BindEdit(Binder& binder, Component& component, bool masked) {
  if (masked) {
    Wire(binder, component, ComponentEvent::kChange, Handler::kMaskEdit1Change);
    Wire(binder, component, ComponentEvent::kKeyUp, Handler::kMaskEdit1KeyUp);
  } else {
    Wire(binder, component, ComponentEvent::kChange, Handler::kEdit1Change);
  }
  GlassBuffer(binder, component);
  Template(binder, component, prop::kText, /*expand=*/false);
  if (const std::optional<std::string> value = BoundValue(binder, component)) {
    component.SetProperty(prop::kText, masked ? *value : CollapseBackslashes(*value));
  }
  // Any text from the template or the bound value stops here. Only an empty edit gets a role
  // default.
  if (!PropertyText(component, prop::kText).empty()) return;
  static constexpr std::array<std::string_view, 4> kDefaults{"$STARTMENU$", "$TARGETDIR$", "$USERNAME$",
                                                             "$USERCOMPANY$"};
  // Roles 1 to 4 pick a default in order; for example, role 2 expands "$TARGETDIR$". Any other
  // role leaves the edit empty.
  const int role = RoleOf(component);
  if (role < 1 || role > 4) return;
  const std::string text = Expand(binder, kDefaults[static_cast<std::size_t>(role - 1)]);
  component.SetProperty(prop::kText, masked ? text : CollapseBackslashes(text));
}

// PROGRESS is clamped to 0..100: "150" gives 100, "-5" gives 0, and a missing or non-numeric value
// gives 100.
void SetProgressPosition(Binder& binder, Component& component, std::string_view property) {
  const std::optional<int> value = ParseInt(Value(binder, "PROGRESS"));
  const int position = value ? std::clamp(*value, 0, 100) : 100;
  component.SetProperty(property, std::to_string(position));
}

// ---- The rows ----

void BindFolderControls(Binder& binder, Component& component, const std::optional<std::string>& value, int role) {
  // The rows are separate ifs, not else-ifs, so a class that Is several of these names runs each
  // matching row in turn.
  if (component.Is("TPTShellList")) {
    Wire(binder, component, ComponentEvent::kChange, Handler::kPTShellList1Change);
    Wire(binder, component, ComponentEvent::kFolderChanged, Handler::kPTShellList1FolderChanged);
    GlassBuffer(binder, component);
    component.SetProperty(prop::kHideSelection, "False");
    // The bound value is shown first, as its own folder or its parent. For role 1, the nearest
    // existing TARGETDIR folder then overrides it.
    if (value) {
      const std::string folder = FolderOfValue(binder, *value);
      if (Exists(binder, folder)) component.SetProperty(prop::kPath, folder);
    }
    if (role == 1 && !binder.nearestFolder.empty()) {
      component.SetProperty(prop::kPath, WithoutTrailingBackslash(binder.nearestFolder));
    }
  }
  if (component.Is("TFileListBox")) {
    Wire(binder, component, ComponentEvent::kChange, Handler::kFileListBox1Change);
    GlassBuffer(binder, component);
    if (value) {
      const std::string folder = FolderOfValue(binder, *value);
      if (Exists(binder, folder)) component.SetProperty(prop::kDirectory, folder);
    }
    if (role == 1 && !binder.nearestFolder.empty()) {
      component.SetProperty(prop::kDirectory, WithoutTrailingBackslash(binder.nearestFolder));
    }
  }
  if (component.Is("TDirectoryListBox")) {
    Wire(binder, component, ComponentEvent::kChange, Handler::kDirectoryListBox1Change);
    GlassBuffer(binder, component);
    // Unlike the shell list and file list, a value that is not itself an existing folder is
    // ignored here.
    if (value && Exists(binder, *value)) component.SetProperty(prop::kDirectory, *value);
    if (role == 1) {
      // For role 1, the nearest folder or its parent wins over the bound value. An empty result
      // leaves the directory unchanged.
      const std::string folder = NearestOrParent(binder);
      if (!folder.empty()) component.SetProperty(prop::kDirectory, folder);
    }
  }
  if (component.Is("TPTShellTree")) {
    Wire(binder, component, ComponentEvent::kChange, Handler::kPTShellTree1Change);
    GlassBuffer(binder, component);
    component.SetProperty(prop::kHideSelection, "False");
    if (value && Exists(binder, *value)) component.SetProperty(prop::kPath, *value);
    if (role == 1) {
      const std::string folder = NearestOrParent(binder);
      if (!folder.empty()) component.SetProperty(prop::kPath, folder);
    }
  }
  // These controls take only the charset: no handler and no template.
  if (component.Is("TFilterComboBox") || component.Is("TPageControl")) Charset(binder, component);
  if (component.Is("TDriveComboBox")) {
    Wire(binder, component, ComponentEvent::kChange, Handler::kDriveComboBox1Change);
    GlassBuffer(binder, component);
    // The drive is the first character of the value, used only when "X:\" for that letter exists.
    if (value && !value->empty() && Exists(binder, value->substr(0, 1) + ":\\")) {
      component.SetProperty(prop::kDrive, value->substr(0, 1));
    }
    // DriveRoot is only tested for emptiness here; the drive letter is the first character of
    // nearestFolder.
    if (role == 1 && !DriveRoot(binder.nearestFolder).empty()) {
      component.SetProperty(prop::kDrive, binder.nearestFolder.substr(0, 1));
    }
  }
  if (component.Is("TPTShellCombo")) {
    Wire(binder, component, ComponentEvent::kChange, Handler::kPTShellCombo1Change);
    GlassBuffer(binder, component);
    if (value && Exists(binder, *value)) component.SetProperty(prop::kPath, *value);
    if (role == 1) {
      // The shell combo goes to the drive root of the nearest folder, not to the folder itself.
      const std::string root = DriveRoot(binder.nearestFolder);
      if (!root.empty()) component.SetProperty(prop::kPath, root);
    }
  }
}

void BindTextAndButtons(Binder& binder, Component& component, int role) {
  if (component.Is("TLabel")) {
    Wire(binder, component, ComponentEvent::kClick, Handler::kLabel1Click);
    Charset(binder, component);
    Template(binder, component, prop::kCaption);
  }
  if (component.Is("TGlowLabel")) {
    Charset(binder, component);
    Template(binder, component, prop::kCaption);
    BoldWithoutGlow(binder, component);
    // For role 1, the caption becomes PROGRESSTEXT as stored, unexpanded, replacing the template
    // just shown.
    if (role == 1) component.SetProperty(prop::kCaption, Value(binder, "PROGRESSTEXT"));
  }
  if (component.Is("TPanel") || component.Is("TGroupBox") || component.Is("TTabSheet")) {
    // A tab sheet gets double buffering but, unlike panels and group boxes, no charset.
    if (component.Is("TTabSheet")) {
      component.SetDoubleBuffered(binder.glass);
    } else {
      GlassBuffer(binder, component);
    }
    Template(binder, component, prop::kCaption);
  }
  if (component.Is("TStaticText")) {
    GlassBuffer(binder, component);
    Template(binder, component, prop::kCaption);
    if (role == 1) component.SetProperty(prop::kCaption, Value(binder, "PROGRESSTEXT"));
  }
  // A role-1 progress bar always gets a position, 100 without PROGRESS. A gauge is set only when
  // PROGRESS exists, and through its Progress property.
  if (component.Is("TProgressBar") && role == 1) SetProgressPosition(binder, component, prop::kPosition);
  if (component.Is("TGauge")) {
    Charset(binder, component);
    if (role == 1 && binder.environment.store != nullptr && binder.environment.store->Exists("PROGRESS")) {
      SetProgressPosition(binder, component, prop::kProgress);
    }
  }
  if (component.Is("TTrackBar")) {
    Wire(binder, component, ComponentEvent::kChange, Handler::kTrackBar1Change);
    if (const std::optional<std::string> value = BoundValue(binder, component)) {
      // A value that is no number leaves the position as it is.
      if (const std::optional<int> position = ParseInt(*value)) {
        component.SetProperty(prop::kPosition, std::to_string(*position));
      }
    }
  }
  // Is also matches ancestors, so the exclusion keeps a TAeroButton that Is reports as a TButton
  // on its own click handler.
  if (component.Is("TButton") && !component.Is("TAeroButton")) {
    Wire(binder, component, ComponentEvent::kClick, Handler::kButton1Click);
    GlassBuffer(binder, component);
    Template(binder, component, prop::kCaption);
  }
  if (component.Is("TAeroButton")) {
    Wire(binder, component, ComponentEvent::kClick, Handler::kAeroButton1Click);
    Charset(binder, component);
    Template(binder, component, prop::kCaption);
  }
  if (component.Is("TAeroBackButton")) Wire(binder, component, ComponentEvent::kClick, Handler::kAeroBackButton1Click);
  if (component.Is("TAeroPngButton")) Wire(binder, component, ComponentEvent::kClick, Handler::kAeroPngButton1Click);
  if (component.Is("TRzBmpButton")) {
    Wire(binder, component, ComponentEvent::kClick, Handler::kButton1Click);
    GlassBuffer(binder, component);
    Template(binder, component, prop::kCaption);
  }
  if (component.Is("TSpeedButton")) {
    Wire(binder, component, ComponentEvent::kClick, Handler::kSpeedButton1Click);
    Charset(binder, component);
    Template(binder, component, prop::kCaption);
  }
  if (component.Is("TBitBtn")) {
    Wire(binder, component, ComponentEvent::kClick, Handler::kBitBtn1Click);
    GlassBuffer(binder, component);
    Template(binder, component, prop::kCaption);
  }
  if (component.Is("TImage")) {
    Wire(binder, component, ComponentEvent::kClick, Handler::kImage1Click);
    // The picture comes from a variable named after the component: "Image1" expands "$Image1$". It
    // is loaded only when that file exists.
    const std::string picture = Expand(binder, "$" + component.Name() + "$");
    if (FileExists(binder.environment, picture)) component.LoadPictureFile(picture);
  }
  if (component.Is("TShape")) Wire(binder, component, ComponentEvent::kMouseUp, Handler::kShape1MouseUp);
}

void BindValueControls(Binder& binder, Component& component, const std::optional<std::string>& value, int role) {
  if (component.Is("TMemo")) BindTextBox(binder, component, /*richText=*/false);
  if (component.Is("TRichEdit")) BindTextBox(binder, component, /*richText=*/true);
  if (component.Is("TRzCheckBox") || component.Is("TRzRadioButton")) {
    Wire(binder, component, ComponentEvent::kClick,
         component.Is("TRzCheckBox") ? Handler::kCheckBox1Click : Handler::kRadioButton1Click);
    Charset(binder, component);
    component.SetProperty(prop::kWordWrap, "False");
    Template(binder, component, prop::kCaption);
    // The bound value checks the box when IsTrue accepts it; anything else unchecks it.
    if (value) component.SetProperty(prop::kChecked, script::IsTrue(*value) ? "True" : "False");
  }
  if (component.Is("TListBox")) {
    Wire(binder, component, ComponentEvent::kClick, Handler::kListBox1Click);
    GlassBuffer(binder, component);
    ItemsTemplate(binder, component);
    if (value) {
      const int index = FindItem(component, *value);
      // A value that matches no item leaves the item index as the definition set it.
      if (index >= 0) component.SetProperty(prop::kItemIndex, std::to_string(index));
    }
  }
  if (component.Is("THTMLViewer")) {
    // The HTML viewer uses its own CharSet property rather than Font.Charset.
    if (binder.charset) component.SetProperty(prop::kCharSet, std::to_string(*binder.charset));
    component.SetDoubleBuffered(binder.glass);
    if (role == 1) {
      LoadStandInFile(binder, component, "index", ".htm", prop::kDocument,
                      "Add an index.htm file to your project to display it here, along with any other additional "
                      "support/linked files.");
    }
  }
  if (component.Is("TFlashFrame")) {
    GlassBuffer(binder, component);
    // The player path is set on every binding, whatever the role.
    component.SetProperty(prop::kPlayerPath, binder.environment.supportFolder + "flash.ocx");
    if (role == 1) {
      LoadStandInFile(binder, component, "movie", ".swf", prop::kMovie,
                      "Add a movie.swf file to your project to display it here.");
    }
  }
  if (component.Is("TAnimate")) {
    component.SetDoubleBuffered(binder.glass);
    component.SetProperty(prop::kActive, "True");
  }
  if (component.Is("TTreeView")) {
    Wire(binder, component, ComponentEvent::kChange, Handler::kTreeView1Change);
    component.SetProperty(prop::kReadOnly, "True");
    component.SetProperty(prop::kHideSelection, "False");
    GlassBuffer(binder, component);
    // Tree items are only expanded; they take no template and no translation.
    component.SetProperty(prop::kItems, Expand(binder, PropertyText(component, prop::kItems)));
    if (role == 1) BindComponentTree(binder, component);
    binder.replay.push_back(&component);
  }
  if (component.Is("TCheckListBox")) {
    Wire(binder, component, ComponentEvent::kClick, Handler::kCheckListBox1Click);
    GlassBuffer(binder, component);
    ItemsTemplate(binder, component);
    if (value) {
      // An item is checked when some line of the value equals it, ignoring case, and it keeps the
      // list's spelling. Items A, B, C with value "b", "z" check only "B"; "z" is dropped.
      const std::vector<std::string> wanted = SplitLines(*value);
      std::vector<std::string> checked;
      for (const std::string& item : SplitLines(PropertyText(component, prop::kItems))) {
        const bool listed = std::any_of(wanted.begin(), wanted.end(),
                                        [&item](const std::string& line) { return script::IEquals(line, item); });
        if (listed) checked.push_back(item);
      }
      component.SetProperty(prop::kCheckedItems, JoinLines(checked));
    }
    if (role == 1) FillComponentCheckList(binder.environment, component);
    // Check changes are reported only for the component list or a bound list. Other lists keep
    // their checks local.
    if (role == 1 || !BoundVariable(component).empty()) {
      Wire(binder, component, ComponentEvent::kClickCheck, Handler::kCheckListBox1ClickCheck);
    }
    binder.replay.push_back(&component);
  }
  if (component.Is("TComboBox")) {
    Wire(binder, component, ComponentEvent::kChange, Handler::kComboBox1Change);
    // A click is wired only for a bound combo, while a change is always wired.
    if (!BoundVariable(component).empty()) Wire(binder, component, ComponentEvent::kClick, Handler::kComboBox1Click);
    GlassBuffer(binder, component);
    ItemsTemplate(binder, component);
    if (value) {
      // A drop-down list selects the matching item. Any other style takes the value as its text
      // even when it is no item.
      if (script::IEquals(PropertyText(component, prop::kStyle), "csDropDownList")) {
        const int index = FindItem(component, *value);
        if (index >= 0) component.SetProperty(prop::kItemIndex, std::to_string(index));
      } else {
        component.SetProperty(prop::kText, *value);
      }
    }
  }
  if (component.Is("TEdit")) BindEdit(binder, component, /*masked=*/false);
  if (component.Is("TMaskEdit")) BindEdit(binder, component, /*masked=*/true);
}

// Event properties of the definition ("OnClick = GlowLabel1Click") name the window's handlers.
void WireDefinitionEvents(Binder& binder, Component& component) {
  static constexpr std::array<std::pair<std::string_view, ComponentEvent>, 8> kEvents{{
      {"OnClick", ComponentEvent::kClick},
      {"OnChange", ComponentEvent::kChange},
      {"OnKeyUp", ComponentEvent::kKeyUp},
      {"OnMouseUp", ComponentEvent::kMouseUp},
      {"OnClickCheck", ComponentEvent::kClickCheck},
      {"OnFolderChanged", ComponentEvent::kFolderChanged},
      {"OnHotSpotClick", ComponentEvent::kHotSpotClick},
      {"OnMetaRefresh", ComponentEvent::kMetaRefresh},
  }};
  // A name that FindHandler does not know leaves the event unwired. A handler name set for the
  // event replaces any earlier one.
  for (const auto& [property, event] : kEvents) {
    const std::optional<std::string> name = component.Property(property);
    Handler handler{};
    if (name && FindHandler(*name, handler)) Wire(binder, component, event, handler);
  }
}

void BindComponent(Binder& binder, Component& component) {
  // The bound value is read once, before any row changes properties, and every row sees the same
  // value.
  const std::optional<std::string> value = BoundValue(binder, component);
  const int role = RoleOf(component);
  // Definition events are wired before the rows, so a row that wires the same event replaces the
  // definition's handler.
  WireDefinitionEvents(binder, component);
  BindFolderControls(binder, component, value, role);
  BindTextAndButtons(binder, component, role);
  BindValueControls(binder, component, value, role);
}

// The dialog's own row: charset, the caption from its template (stored under the dialog key
// twice) and the product suffix.
void BindForm(Binder& binder, Component& form) {
  Charset(binder, form);
  std::string caption = PropertyText(form, prop::kCaption);
  if (TemplateStore* templates = binder.environment.templates) {
    // The dialog key serves as both the dialog key and the component name of the caption's
    // template.
    templates->RegisterTemplate(binder.dialog.key, binder.dialog.key, caption);
    caption = templates->LanguageActive() ? templates->LookupTranslation(binder.dialog.key, binder.dialog.key)
                                          : templates->LookupTemplate(binder.dialog.key, binder.dialog.key);
  }
  caption = Expand(binder, caption);
  // The combined suffix is looked up as one string. ZEPHLOGO equal to "TRUE" in any case removes
  // its first occurrence; otherwise it is appended only when absent, so rebinding never doubles
  // it.
  const std::string suffix = std::string(script::kProductCaptionSuffix) + std::string(script::kWizardCaptionSuffix);
  const std::size_t at = caption.find(suffix);
  if (script::IEquals(Value(binder, "ZEPHLOGO"), "TRUE")) {
    if (at != std::string::npos) caption.erase(at, suffix.size());
  } else if (at == std::string::npos) {
    caption += suffix;
  }
  form.SetProperty(prop::kCaption, caption);
  // Glass rules run after the caption and every control have been bound.
  ApplyGlassRules(binder.dialog, binder.environment);
}

}  // namespace

void BindDialog(DialogForm& dialog, DialogEnvironment& environment) {
  // A silent run binds nothing, wires nothing and leaves the binding state untouched.
  if (environment.silent) return;
  // BindingOf keeps its state across bindings of the same dialog; it holds the wired list, the
  // scroll slots and the disabled cancel.
  Binder binder{dialog, environment, BindingOf(dialog), std::nullopt, false, {}, {}};
  binder.nearestFolder = NearestExistingFolder(Value(binder, "TARGETDIR"), [&environment](const std::string& path) {
    return DirectoryExists(environment, path);
  });
  // The charset is applied only when the variable exists. Its expanded text goes through
  // CharsetOverrideCode, whose nullopt leaves charsets alone.
  if (environment.store != nullptr && environment.store->Exists("CHARSET_OVERRIDE")) {
    binder.charset = CharsetOverrideCode(environment.store->Expand("$CHARSET_OVERRIDE$"));
  }
  // Without a glassActive callback, the dialog counts as not on glass.
  binder.glass = environment.glassActive && environment.glassActive(dialog);

  {
    // Suppression lasts until the closing brace, so no handler reacts to the properties set during
    // binding.
    EventSuppression quiet;
    // A cancel button disabled earlier is enabled again, and exchange clears the record so this
    // happens only once.
    if (Component* cancel = std::exchange(binder.state.disabledCancel, nullptr)) {
      cancel->SetProperty(prop::kEnabled, "True");
    }
    // Order matters: controls first, then the form's caption and glass, then info texts, then
    // rules, which see the finished control states.
    for (Component* component : BindableComponents(dialog)) BindComponent(binder, *component);
    BindForm(binder, dialog.Form());
    RefreshInfoTexts(dialog, environment);
    EvaluateDialogRules(dialog);
  }

  // Lists whose selection other texts describe announce it once, now that handlers may run.
  for (Component* component : binder.replay) {
    // Replay runs after suppression ends, in component order, so texts describing a selection are
    // filled once.
    if (component->Is("TTreeView")) {
      RunHandler(Handler::kTreeView1Change, dialog, environment, *component);
    } else {
      RunHandler(Handler::kCheckListBox1Click, dialog, environment, *component);
      // A role-1 list was just filled from the selection: applying it back could only change the
      // components its items merely share a prefix with.
      if (RoleOf(*component) != 1 && !BoundVariable(*component).empty()) {
        // For a bound list with a role other than 1, the check state is also applied back to its
        // variable.
        RunHandler(Handler::kCheckListBox1ClickCheck, dialog, environment, *component);
      }
    }
  }
}

// A silent run was never bound, so there is nothing to undo.
void UnbindDialog(DialogForm& dialog, DialogEnvironment& environment) {
  if (environment.silent) return;
  EventSuppression quiet;
  DialogBinding& state = BindingOf(dialog);
  // Every handler this binding recorded is cleared, and the list is emptied so the next binding
  // starts afresh.
  for (const auto& [component, event] : state.wired) component->SetHandler(event, {});
  state.wired.clear();
  // Resetting the slots lets the next binding hook the first read-only boxes again.
  state.scrollMemo = nullptr;
  state.scrollRichEdit = nullptr;
  for (Component* component : BindableComponents(dialog)) {
    // Tree views are left read-only after unbinding.
    if (component->Is("TTreeView")) component->SetProperty(prop::kReadOnly, "True");
  }
  // Info texts and rules are refreshed for the unwired state, still under suppression.
  RefreshInfoTexts(dialog, environment);
  EvaluateDialogRules(dialog);
}

}  // namespace vantrel::dialogs
