#include "vantrel/launcher/language_selection.h"

#include <utility>

namespace vantrel::launcher {

OfferedLanguages ListOfferedLanguages(const std::vector<std::string>&, std::string_view) { return {}; }

std::size_t PreselectLanguage(const std::vector<std::string>&, std::string_view, std::string_view) { return 0; }

RunLanguage::RunLanguage(LanguageServices services) : services_(std::move(services)) {}

bool RunLanguage::Select(script::ScriptRun&) { return true; }

void RunLanguage::Load(script::ScriptRun&, std::string_view) {}

std::string RunLanguage::TranslateCommand(std::string_view text, std::string_view, std::size_t) const {
  return std::string(text);
}

void AddLanguageHooks(script::RunHooks&, std::shared_ptr<RunLanguage>) {}

}  // namespace vantrel::launcher
