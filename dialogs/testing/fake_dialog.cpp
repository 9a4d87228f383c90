/*
 * In-memory test doubles for dialogs. Each FakeComponent is given the common and per-class default
 * properties at construction without losing any it already has, and its SetProperty fires the
 * notification a toolkit control sends when a program change alters Text, Checked or Position.
 * FakeDialog owns the form and its components, built either from specs or depth first from a
 * definition tree, and finds components by name ignoring case. FakeEnvironment points
 * DialogEnvironment's callbacks and pointers at its own members, so it must outlive any use of
 * environment.
 */
#include "vantrel/dialogs/testing/fake_dialog.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace vantrel::dialogs::testing {

namespace {

// A property name with its default text, both views of string literals in the tables below.
struct Default {
  std::string_view name;
  std::string_view text;
};

struct ClassDefaults {
  std::string_view className;
  std::vector<Default> properties;
};

// Published properties per class as the toolkits realise them; every control also has the
// common ones below.
const std::vector<ClassDefaults>& DefaultsTable() {
  // Built once on first call. Every row whose class the component Is() gets its entries applied,
  // not only the first matching row.
  static const std::vector<ClassDefaults> table{
      {"TLabel", {{"Caption", ""}}},
      {"TGlowLabel", {{"Caption", ""}, {"Font.Style", "[]"}, {"GlowSize", "0"}}},
      {"TStaticText", {{"Caption", ""}}},
      {"TPanel", {{"Caption", ""}}},
      {"TGroupBox", {{"Caption", ""}}},
      {"TTabSheet", {{"Caption", ""}}},
      {"TButton", {{"Caption", ""}}},
      {"TBitBtn", {{"Caption", ""}}},
      {"TAeroButton", {{"Caption", ""}}},
      {"TRzBmpButton", {{"Caption", ""}}},
      {"TSpeedButton", {{"Caption", ""}}},
      {"TRzCheckBox", {{"Caption", ""}, {"Checked", "False"}, {"WordWrap", "True"}}},
      {"TRzRadioButton", {{"Caption", ""}, {"Checked", "False"}, {"WordWrap", "True"}}},
      {"TEdit", {{"Text", ""}, {"MaxLength", "0"}, {"ReadOnly", "False"}}},
      {"TMaskEdit", {{"Text", ""}, {"MaxLength", "0"}, {"ReadOnly", "False"}, {"SelLength", "0"}, {"EditMask", ""}}},
      {"TMemo",
       {{"Text", ""}, {"MaxLength", "0"}, {"ReadOnly", "False"}, {"WordWrap", "True"}, {"ScrollBars", "ssNone"}}},
      {"TRichEdit",
       {{"Text", ""}, {"MaxLength", "0"}, {"ReadOnly", "False"}, {"WordWrap", "True"}, {"ScrollBars", "ssNone"}}},
      {"TListBox", {{"Items", ""}, {"ItemIndex", "-1"}, {"SelectedItems", ""}, {"MultiSelect", "False"}}},
      {"TCheckListBox", {{"Items", ""}, {"ItemIndex", "-1"}, {"CheckedItems", ""}}},
      {"TComboBox", {{"Items", ""}, {"ItemIndex", "-1"}, {"Text", ""}, {"Style", "csDropDown"}}},
      {"TTrackBar", {{"Position", "0"}, {"Min", "0"}, {"Max", "10"}}},
      {"TProgressBar", {{"Position", "0"}, {"Min", "0"}, {"Max", "100"}, {"Style", "pbstNormal"}}},
      {"TGauge", {{"Progress", "0"}, {"MinValue", "0"}, {"MaxValue", "100"}}},
      {"TUpDown", {{"Position", "0"}, {"Min", "0"}, {"Max", "100"}}},
      {"TTreeView", {{"Items", ""}, {"Selected", ""}, {"SelectedPath", ""}, {"ReadOnly", "False"},
                     {"HideSelection", "True"}}},
      {"TFileListBox", {{"FileName", ""}, {"Directory", ""}}},
      {"TDirectoryListBox", {{"Directory", ""}}},
      {"TDriveComboBox", {{"Drive", "C"}}},
      {"TPTShellTree", {{"Path", ""}, {"HideSelection", "True"}}},
      {"TPTShellList", {{"Path", ""}, {"SelectedPath", ""}, {"HideSelection", "True"}}},
      {"TPTShellCombo", {{"Path", ""}}},
      {"TAnimate", {{"Active", "False"}}},
      {"THTMLViewer", {{"CharSet", "1"}, {"Text", ""}, {"Document", ""}}},
      {"TFlashFrame", {{"Text", ""}, {"Movie", ""}, {"PlayerPath", ""}}},
      {"TShape", {{"Pen.Color", "clBlack"}, {"Brush.Color", "clWhite"}}},
  };
  return table;
}

// Applied to every component before the class rows. Because defineMissing keeps the first
// definition, a common entry would win over a class entry of the same name.
constexpr std::array<Default, 7> kCommon{{
    {"Enabled", "True"},
    {"Visible", "True"},
    {"Left", "0"},
    {"Top", "0"},
    {"Width", "0"},
    {"Height", "0"},
    {"Font.Charset", "1"},
}};

// The notification a program change of the property sends, as the toolkit's controls do.
std::optional<ComponentEvent> NotificationOf(const Component& component, std::string_view property) {
  // Only edit-like classes and the combo box notify on Text; a list box or label changes Text
  // silently.
  if (script::IEquals(property, "Text") &&
      (component.Is("TEdit") || component.Is("TMaskEdit") || component.Is("TMemo") || component.Is("TRichEdit") ||
       component.Is("TComboBox"))) {
    return ComponentEvent::kChange;
  }
  if (script::IEquals(property, "Checked") && (component.Is("TRzCheckBox") || component.Is("TRzRadioButton"))) {
    return ComponentEvent::kClick;
  }
  if (script::IEquals(property, "Position") && component.Is("TTrackBar")) return ComponentEvent::kChange;
  // Any other property, such as Caption or Items, sends nothing.
  return std::nullopt;
}

}  // namespace

void DefineClassDefaults(ModelComponent& component) {
  const auto defineMissing = [&component](const Default& entry) {
    // A property already present, whether from a FormObject or from an earlier entry, keeps its
    // value.
    if (!component.Property(entry.name)) component.DefineProperty(entry.name, entry.text);
  };
  for (const Default& entry : kCommon) defineMissing(entry);
  for (const ClassDefaults& row : DefaultsTable()) {
    if (!component.Is(row.className)) continue;
    for (const Default& entry : row.properties) defineMissing(entry);
  }
}

FakeComponent::FakeComponent(std::string className, std::string name)
    : ModelComponent(std::move(className), std::move(name)) {
  // Defaults go in at construction, before any property a caller defines on the component.
  DefineClassDefaults(*this);
}

// The defaults are added after the base has taken the definition's properties, so only the missing
// ones are filled.
FakeComponent::FakeComponent(const FormObject& object) : ModelComponent(object) { DefineClassDefaults(*this); }

bool FakeComponent::SetProperty(std::string_view name, std::string_view text) {
  // Read before the write so the old and new values can be compared.
  const std::optional<std::string> before = Property(name);
  if (!ModelComponent::SetProperty(name, text)) return false;
  // Fires only when the property existed and its text actually changed: setting a TEdit's Text
  // from "a" to "a" fires nothing, and from "a" to "b" fires kChange.
  if (before && *before != text) {
    if (const std::optional<ComponentEvent> event = NotificationOf(*this, name)) Fire(*event);
  }
  return true;
}

void FakeComponent::UserSets(std::string_view name, std::string_view text, ComponentEvent event) {
  // Unlike SetProperty, an undefined property throws. The base setter is called directly, so
  // NotificationOf adds nothing and the given event fires exactly once, even when the value stays
  // the same.
  if (!Property(name)) throw std::out_of_range(std::string(Name()) + " has no property " + std::string(name));
  ModelComponent::SetProperty(name, text);
  Fire(event);
}

bool FakeComponent::LoadPictureFile(const std::string& path) {
  // Only records the path and always succeeds; no file is read.
  picture = path;
  return true;
}

bool FakeComponent::LoadRichTextFile(const std::string& path) {
  // When richTextLoads is false the load fails and richTextFile keeps its earlier value.
  if (!richTextLoads) return false;
  richTextFile = path;
  return true;
}

FakeDialog::FakeDialog(std::string dialogKey, const std::vector<ComponentSpec>& components,
                       const std::vector<std::pair<std::string, std::string>>& formProperties)
    : form_(std::make_unique<FakeComponent>("TPoolTemplate", "")) {
  key = std::move(dialogKey);
  form_->DefineProperty("Caption", "PoolTemplate");
  form_->DefineProperty("Color", "clBtnFace");
  for (const auto& [name, text] : formProperties) form_->DefineProperty(name, text);
  for (const ComponentSpec& spec : components) {
    auto component = std::make_unique<FakeComponent>(spec.className, spec.name);
    for (const auto& [name, text] : spec.properties) component->DefineProperty(name, text);
    // Components keep the order of the specs.
    components_.push_back(std::move(component));
  }
}

FakeDialog::FakeDialog(std::string dialogKey, const FormObject& root) : form_(std::make_unique<FakeComponent>(root)) {
  key = std::move(dialogKey);
  // A definition without a Caption gets an empty one, unlike the "PoolTemplate" of the spec
  // constructor.
  if (!form_->Property("Caption")) form_->DefineProperty("Caption", "");
  // The root is the form itself and is not among components_.
  for (const FormObject& child : root.children) AddTree(child);
}

void FakeDialog::AddTree(const FormObject& object) {
  components_.push_back(std::make_unique<FakeComponent>(object));
  // Pre-order: a panel is pushed before its children, and those come before the panel's next
  // sibling.
  for (const FormObject& child : object.children) AddTree(child);
}

std::vector<Component*> FakeDialog::Components() {
  std::vector<Component*> components;
  components.reserve(components_.size());
  // The pointers stay valid as components_ grows, because each component has its own allocation
  // owned by the dialog.
  for (const auto& component : components_) components.push_back(component.get());
  return components;
}

Component* FakeDialog::AddComponent(std::string_view className, std::string_view name) {
  components_.push_back(std::make_unique<FakeComponent>(std::string(className), std::string(name)));
  // The dialog keeps ownership; the caller gets a non-owning pointer.
  return components_.back().get();
}

FakeComponent& FakeDialog::operator[](std::string_view name) {
  for (const auto& component : components_) {
    // The first match in insertion order wins, and the form is not searched.
    if (script::IEquals(component->Name(), name)) return *component;
  }
  throw std::out_of_range("no component " + std::string(name));
}

namespace {

std::string FolderKey(std::string_view path) {
  // Uppercases and strips trailing backslashes but keeps a lone one, so "c:\temp\" and "C:\TEMP"
  // match, while "C:\" becomes "C:".
  std::string key = script::AsciiToUpper(path);
  while (key.size() > 1 && key.back() == '\\') key.pop_back();
  return key;
}

}  // namespace

FakeEnvironment::FakeEnvironment() {
  // Points at the object's own members, which is why copying is deleted.
  environment.store = &store;
  environment.templates = &templates;
  environment.supportFolder = "C:\\SUPPORT\\";
  environment.directoryExists = [this](const std::string& path) { return HasFolder(path); };
  environment.fileExists = [this](const std::string& path) { return HasFile(path); };
  // Linear search ignoring case. The map is ordered by exact text, so two keys that differ only in
  // case can both exist, and the first one in map order answers.
  environment.readFile = [this](const std::string& path) -> std::optional<std::string> {
    for (const auto& [name, content] : files) {
      if (script::IEquals(name, path)) return content;
    }
    return std::nullopt;
  };
  environment.freeSpace = [this](const std::string& path) {
    // Records every queried path and returns freeBytes as it is, nullopt included.
    freeSpaceAsked.push_back(path);
    return freeBytes;
  };
  environment.confirmCancel = [this](DialogForm&) {
    // Counts the question before answering it.
    ++cancelQuestions;
    return cancelAnswer;
  };
  environment.browseForFolder = [this](DialogForm&) {
    ++browses;
    return browseAnswer;
  };
}

bool FakeEnvironment::HasFolder(std::string_view path) const {
  const std::string key = FolderKey(path);
  // Both sides are normalised the same way before they are compared.
  return std::any_of(folders.begin(), folders.end(),
                     [&key](const std::string& folder) { return FolderKey(folder) == key; });
}

bool FakeEnvironment::HasFile(std::string_view path) const {
  return std::any_of(files.begin(), files.end(),
                     [path](const auto& entry) { return script::IEquals(entry.first, path); });
}

}  // namespace vantrel::dialogs::testing
