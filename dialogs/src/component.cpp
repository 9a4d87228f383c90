/*
 * Answers class-kinship and name lookups for dialog components, comparing names with IEquals. Is
 * walks from a component's own class up through ParentClassOf, and FindComponent returns the first
 * component whose name matches, or nullptr.
 */
#include "vantrel/dialogs/component.h"

#include <array>
#include <utility>

#include "vantrel/script/ascii.h"

namespace vantrel::dialogs {

namespace {

// Descendants among the definition classes; every other class stands alone.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kParents{{
    {"TBitBtn", "TButton"},
    {"TAeroButton", "TButton"},
}};

}  // namespace

std::string_view ParentClassOf(std::string_view className) {
  for (const auto& [child, parent] : kParents) {
    if (script::IEquals(child, className)) return parent;
  }
  return {};
}

bool Component::Is(std::string_view className) const {
  // The chain ends when ParentClassOf returns empty. For example, TAeroButton checks TAeroButton,
  // then TButton, then stops, so it counts as a TButton.
  for (std::string_view current = ClassName(); !current.empty(); current = ParentClassOf(current)) {
    if (script::IEquals(current, className)) return true;
  }
  return false;
}

Component* DialogForm::FindComponent(std::string_view name) {
  for (Component* component : Components()) {
    if (script::IEquals(component->Name(), name)) return component;
  }
  return nullptr;
}

}  // namespace vantrel::dialogs
