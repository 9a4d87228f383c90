#pragma once
// The setup's components (features): named, optionally nested parts of the product, each selected
// or not, with a description and a size. Names are hierarchical ("\" separates levels; a parent
// need not be a component itself) and compare ignoring case. The script defines and queries them
// (component_commands.h), the dialogs show them in a component tree or check list
// (component_views.h), and the selection travels with the installation in the component state
// file (component_state_file.h).
//
// One list per run: a run extension (ScriptRun::Extensions), so it lives exactly as long as the
// run and every command and dialog of the run reaches the same one through ComponentsOf.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/msi/component_views.h"

namespace vantrel::script {
class ScriptRun;
}

namespace vantrel::msi {

// Defined, selected and without description at the start of every run; never shown.
inline constexpr std::string_view kPredefinedComponent = "ZEPH-PREDEF-COMPONENT";

// The items of the component-state pop-up menu over a tree node.
enum class ComponentMenuItem {
  kNone,                  // the menu was closed without a choice
  kInstall,               // "Will be &installed on local hard drive"
  kInstallEntireFeature,  // "&Entire feature will be installed on local hard drive"
  kEntireUnavailable,     // "Entire feature will be &unavailable"
  kNotThisOnly,           // "Do Not Install Component &Only" (hidden item)
  kNotWithSubComponents,  // "Do &Not Install Component or Sub Components" (hidden item)
};

class ComponentList {
 public:
  // The parallel lists, as the state file stores them. states[i] and descriptions[i] belong to
  // names[i]; the size table is pairs of lines (name, decimal 64-bit size) not aligned with names.
  struct Lists {
    std::vector<std::string> names;
    std::vector<std::string> states;  // "TRUE" or "FALSE"
    std::vector<std::string> descriptions;
    std::vector<std::string> sizeTable;
    std::vector<std::string> deleted;
    std::vector<std::string> hidden;
    std::vector<std::string> locked;
  };

  // Run start: empty lists, a zero baseline and the compiled script's size table (pairs of lines).
  // The predefined component is defined later, after the bootstrap may have loaded the installed
  // product's selection.
  void Reset(const std::vector<std::string>& compiledSizeTable);

  // Define or redefine. untranslatedName is the name before translation while a setup language is
  // active (empty otherwise): a non-zero size of it is carried over to the translated name.
  void Define(std::string_view name, bool selected, std::string_view description,
              std::string_view untranslatedName = {});
  void Delete(std::string_view name);
  // "Get Component State": exists, not deleted and selected.
  bool Selected(std::string_view name) const;
  // "Set Component State": regardless of deleted, hidden or locked; nothing for an unknown name.
  void SetSelected(std::string_view name, bool selected);
  // Size from the size table; 0 when none.
  std::int64_t Size(std::string_view name) const;
  // "Set Component Space": false (nothing changed) when the component does not exist or the text is
  // not a 64-bit integer.
  bool SetSize(std::string_view name, std::string_view sizeText);
  // Sum of the sizes of selected, not deleted components, minus the installed baseline.
  std::int64_t SelectedTotal() const;
  void SetChoice(std::string_view name, bool userMayChoose);
  void SetVisibility(std::string_view name, bool visible);

  bool Exists(std::string_view name) const;
  bool Deleted(std::string_view name) const;
  // The name or any ancestor is listed.
  bool Hidden(std::string_view name) const;
  bool Locked(std::string_view name) const;
  // Description of a component ("" for none).
  std::string Description(std::string_view name) const;
  // Index of a name; nullopt when it does not exist.
  std::optional<std::size_t> IndexOf(std::string_view name) const;

  // Total size of the components already selected in the installed product (maintenance runs).
  void SetInstalledBaseline(std::int64_t bytes) noexcept { baseline_ = bytes; }
  std::int64_t InstalledBaseline() const noexcept { return baseline_; }

  // The controls.
  void FillTree(ComponentTree& tree) const;
  void FillCheckList(ComponentCheckList& list) const;
  void ApplyCheckList(ComponentCheckList& list);
  void SetNodeSelection(ComponentTree& tree, TreeNode node, bool withSubComponents, bool selected);
  // The pop-up menu's item over a node (ancestors and subtrees as the menu's captions say).
  void ApplyMenuItem(ComponentTree& tree, TreeNode node, ComponentMenuItem item);
  // The component a node stands for; nullopt for an intermediate node.
  std::optional<std::string> ComponentOfNode(const ComponentTree& tree, TreeNode node) const;

  const Lists& Contents() const noexcept { return lists_; }
  Lists& MutableContents() noexcept { return lists_; }

 private:
  Lists lists_;
  std::int64_t baseline_ = 0;
};

// The run's component list (created empty on first use).
ComponentList& ComponentsOf(script::ScriptRun& run);

}  // namespace vantrel::msi
