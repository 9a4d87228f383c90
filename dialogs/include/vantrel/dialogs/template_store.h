#pragma once
// Control texts as the definition wrote them (or their translation), remembered at a dialog's
// first binding so that every later binding expands the template again rather than the text the
// control showed last.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::dialogs {

struct TranslationTable {
  // Parallel lists: row i translates component componentNames[i] of dialog dialogKeys[i].
  std::vector<std::string> dialogKeys;
  std::vector<std::string> componentNames;
  std::vector<std::string> texts;
};

class TemplateStore {
 public:
  // Stores the text under "key.component" unless that key is already stored; while a language
  // is active a non-empty translation is stored instead.
  void RegisterTemplate(std::string_view dialogKey, std::string_view componentName, std::string_view text);
  std::string LookupTemplate(std::string_view dialogKey, std::string_view componentName) const;
  bool HasTemplate(std::string_view dialogKey, std::string_view componentName) const;
  // The first translation row naming both (ignoring case), else (no row, or an empty one) the
  // template.
  std::string LookupTranslation(std::string_view dialogKey, std::string_view componentName) const;

  void SetTranslations(TranslationTable table, bool languageActive);
  // Follows the run's LANGUAGE: an empty one stops translating without unloading the table.
  void SetLanguageActive(bool active) noexcept { languageActive_ = active; }
  bool LanguageActive() const noexcept { return languageActive_; }
  void Clear();

 private:
  std::map<std::string, std::string> templates_;
  TranslationTable translations_;
  bool languageActive_ = false;
};

}  // namespace vantrel::dialogs
