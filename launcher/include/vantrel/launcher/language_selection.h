#pragma once
// The setup language of a run: chosen at start (SelectLanguage), loaded whenever the script's
// LANGUAGE changes (LoadLanguage), and the translation of command texts while one is active. The
// logic is portable; the language window, the file system and the message table reach it through
// LanguageServices.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/launcher/translations.h"
#include "vantrel/script/run_environment.h"

namespace vantrel::launcher {

// The languages a support folder offers, from the file names (without folder) that
// "translations.*" lists, in listing order. "translations.Map", "translations.Original" and every
// "shared.translations.*" name are not languages; the three tests look at the bare file name,
// ignoring case, so a support folder under a path that contains "shared" keeps its languages. A
// name that does not start with "translations." (the pattern's looser matches) is none either.
struct OfferedLanguages {
  std::vector<std::string> names;  // the text after the last "." of each remaining file name
  bool defaultOffered = false;     // the default language (compiled script) is among them
};
OfferedLanguages ListOfferedLanguages(const std::vector<std::string>& fileNames, std::string_view defaultLanguage);

// The item the language window preselects: the user's language when offered, else the default
// language, else the first.
std::size_t PreselectLanguage(const std::vector<std::string>& offered, std::string_view defaultLanguage,
                              std::string_view userLanguageName);

struct LanguageServices {
  // File names (without folder) matching a pattern such as "C:\support\translations.*", in listing
  // order.
  std::function<std::vector<std::string>(const std::string& pattern)> listFiles;
  std::function<bool(const std::string& path)> fileExists;
  // nullopt when the file is missing or unreadable.
  std::function<std::optional<std::string>(const std::string& path)> readFile;
  // The language window: the chosen name, nullopt when the user cancelled. Not called in silent
  // runs.
  std::function<std::optional<std::string>(const std::vector<std::string>& offered, std::size_t preselected)>
      askLanguage;
  // Maintenance and patch runs: the language of the first installation (first line of the launcher
  // base name + ".lan" in the setup cache), nullopt when there is none.
  std::function<std::optional<std::string>(script::ScriptRun& run)> rememberedLanguage;
  // Loads a message file ("shared.translations." + language) into the engine message table.
  std::function<void(const std::string& path)> loadMessageFile;
  // Display name of the user's default language (LOCALE_IDEFAULTLANGUAGE).
  std::function<std::string()> userLanguageName;
  // The lists of a newly loaded language, for the dialog templates.
  std::function<void(const TranslationLists& lists)> translationsLoaded;
};

class RunLanguage {
 public:
  explicit RunLanguage(LanguageServices services);

  // Run start; false when the user cancelled the language window (the run ends at once).
  bool Select(script::ScriptRun& run);
  // The script's LANGUAGE changed to a non-empty name not loaded last.
  void Load(script::ScriptRun& run, std::string_view language);
  std::string TranslateCommand(std::string_view text, std::string_view key, std::size_t position) const;
  const TranslationLists& Lists() const noexcept { return lists_; }

 private:
  LanguageServices services_;
  TranslationLists lists_;
  const script::TVariableManager* store_ = nullptr;
};

// selectLanguage, loadLanguage and translateCommandText of a run, backed by the shared object.
void AddLanguageHooks(script::RunHooks& hooks, std::shared_ptr<RunLanguage> language);

}  // namespace vantrel::launcher
