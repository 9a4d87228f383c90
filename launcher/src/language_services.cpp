/*
 * Fills a LanguageServices set for RunLanguage from the Windows file system, the language window
 * and the locale lookups. The remembered-language service always answers nothing, so maintenance
 * and patch runs keep the default language whenever that language's file is offered.
 * translationsLoaded is set only when the caller passed one.
 */
#include "vantrel/launcher/language_services.h"

#include <windows.h>

#include <exception>
#include <utility>

#include "vantrel/launcher/language.h"
#include "vantrel/launcher/language_window.h"
#include "vantrel/platform/file_io.h"

namespace vantrel::launcher {

LanguageServices WindowsLanguageServices(std::function<void(const TranslationLists&)> translationsLoaded) {
  LanguageServices services;
  services.listFiles = platform::ListFileNames;
  services.fileExists = [](const std::string& path) { return platform::FileExists(path); };
  services.readFile = platform::TryReadWholeFile;
  services.askLanguage = [](const std::vector<std::string>& offered, std::size_t preselected) {
    return AskLanguage(offered, preselected);
  };
  services.rememberedLanguage = [](script::ScriptRun&) -> std::optional<std::string> { return std::nullopt; };
  services.loadMessageFile = [](const std::string& path) {
    try {
      LoadMessageTable(path);
    } catch (const std::exception&) {
      // A message file that cannot be read leaves the texts of the language before.
    }
  };
  // Preselection uses the locale's default-language setting, while UserLanguageName uses the plain
  // language setting.
  services.userLanguageName = [] { return LanguageName(DefaultLanguageId(true, true)); };
  if (translationsLoaded) services.translationsLoaded = std::move(translationsLoaded);
  return services;
}

}  // namespace vantrel::launcher
