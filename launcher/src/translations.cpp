#include "vantrel/launcher/translations.h"

namespace vantrel::launcher {

std::vector<std::string> TranslationFileLines(std::string_view) { return {}; }

std::string TranslateCommandText(const TranslationLists&, std::string_view text, std::string_view, std::size_t,
                                 const script::TVariableManager&) {
  return std::string(text);
}

std::string TranslateDialogText(const TranslationLists&, std::string_view, std::string_view,
                                std::string_view templateText) {
  return std::string(templateText);
}

}  // namespace vantrel::launcher
