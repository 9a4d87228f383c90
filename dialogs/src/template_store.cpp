#include "vantrel/dialogs/template_store.h"

#include <algorithm>
#include <utility>

#include "vantrel/script/ascii.h"

namespace vantrel::dialogs {

namespace {

// Dialog keys are file names and component names are unique ignoring case, so two spellings of the
// same control share one template.
std::string TemplateKey(std::string_view dialogKey, std::string_view componentName) {
  std::string key = script::AsciiToUpper(dialogKey);
  key += '.';
  key += script::AsciiToUpper(componentName);
  return key;
}

}  // namespace

void TemplateStore::RegisterTemplate(std::string_view dialogKey, std::string_view componentName,
                                     std::string_view text) {
  std::string key = TemplateKey(dialogKey, componentName);
  if (templates_.contains(key)) return;
  std::string stored(text);
  if (languageActive_) {
    std::string translated = LookupTranslation(dialogKey, componentName);
    if (!translated.empty()) stored = std::move(translated);
  }
  templates_.emplace(std::move(key), std::move(stored));
}

std::string TemplateStore::LookupTemplate(std::string_view dialogKey, std::string_view componentName) const {
  const auto found = templates_.find(TemplateKey(dialogKey, componentName));
  return found == templates_.end() ? std::string() : found->second;
}

bool TemplateStore::HasTemplate(std::string_view dialogKey, std::string_view componentName) const {
  return templates_.contains(TemplateKey(dialogKey, componentName));
}

std::string TemplateStore::LookupTranslation(std::string_view dialogKey, std::string_view componentName) const {
  // A translation file with ragged lists translates only the rows all three lists have.
  const std::size_t rows =
      std::min({translations_.dialogKeys.size(), translations_.componentNames.size(), translations_.texts.size()});
  for (std::size_t row = 0; row < rows; ++row) {
    if (script::IEquals(translations_.dialogKeys[row], dialogKey) &&
        script::IEquals(translations_.componentNames[row], componentName)) {
      // The builder writes an empty row for a text a language lacks: it shows untranslated.
      if (translations_.texts[row].empty()) break;
      return translations_.texts[row];
    }
  }
  return LookupTemplate(dialogKey, componentName);
}

void TemplateStore::SetTranslations(TranslationTable table, bool languageActive) {
  translations_ = std::move(table);
  languageActive_ = languageActive;
}

void TemplateStore::Clear() {
  templates_.clear();
  translations_ = {};
  languageActive_ = false;
}

}  // namespace vantrel::dialogs
