/*
 * Chooses the run's language and loads its translation lists. RunLanguage::Select runs first: it
 * collects the translations.<name> files in the support folder and, for maintenance or patch runs,
 * asks for a remembered language. Otherwise it preselects one and may ask the user, then stores
 * the result in LANGUAGE. RunLanguage::Load reads the map, key, text and original lists for a
 * language plus the matching shared message file. TranslateCommand applies those lists through the
 * variable store that Select or Load recorded. AddLanguageHooks connects all three to the script
 * run through one shared RunLanguage.
 */
#include "vantrel/launcher/language_selection.h"

#include <utility>

#include "vantrel/script/ascii.h"
#include "vantrel/script/command_context.h"
#include "vantrel/script/compiled_script.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::launcher {

namespace {

constexpr std::string_view kInitializationContext = "Initialization";
constexpr std::string_view kListPrefix = "translations.";
constexpr std::string_view kSharedPrefix = "shared.translations.";

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) noexcept {
  return text.size() >= prefix.size() && script::IEquals(text.substr(0, prefix.size()), prefix);
}

// The patch that travels beside the package: the package path with ".msp" for its extension.
std::string PatchFile(std::string_view packageFile) {
  const std::size_t dot = packageFile.find_last_of('.');
  const std::size_t separator = packageFile.find_last_of("\\/");
  // A dot counts only after the last separator, so "C:\my.dir\setup" becomes "C:\my.dir\setup.msp"
  // and "pkg.msi" becomes "pkg.msp".
  const bool hasExtension = dot != std::string_view::npos && (separator == std::string_view::npos || dot > separator);
  return std::string(hasExtension ? packageFile.substr(0, dot) : packageFile) + ".msp";
}

std::vector<std::string> ReadLines(const LanguageServices& services, const std::string& path) {
  // A missing reader or an unreadable file gives an empty list rather than an error.
  if (!services.readFile) return {};
  const std::optional<std::string> contents = services.readFile(path);
  return contents ? TranslationFileLines(*contents) : std::vector<std::string>{};
}

}  // namespace

OfferedLanguages ListOfferedLanguages(const std::vector<std::string>& fileNames, std::string_view defaultLanguage) {
  OfferedLanguages offered;
  for (const std::string& name : fileNames) {
    // The listing pattern also matches names that only start like a language file on some file
    // systems ("translations" itself); only "translations.<something>" can be one.
    if (!StartsWithIgnoringCase(name, kListPrefix) || name.size() == kListPrefix.size()) continue;
    // The map and original lists share the prefix but are not languages.
    if (script::IEquals(name, "translations.Map") || script::IEquals(name, "translations.Original")) continue;
    if (StartsWithIgnoringCase(name, kSharedPrefix)) continue;
    // defaultOffered records, ignoring case, whether the script's default language has its own
    // file.
    if (!defaultLanguage.empty() &&
        script::IEquals(std::string_view(name).substr(kListPrefix.size()), defaultLanguage)) {
      offered.defaultOffered = true;
    }
    // The offered name is the text after the last dot, so "translations.German" offers "German".
    offered.names.push_back(name.substr(name.find_last_of('.') + 1));
  }
  return offered;
}

std::size_t PreselectLanguage(const std::vector<std::string>& offered, std::string_view defaultLanguage,
                              std::string_view userLanguageName) {
  std::optional<std::size_t> defaultItem;
  for (std::size_t i = 0; i < offered.size(); ++i) {
    // The user's own language wins at once. Otherwise the first item matching the default language
    // wins, else item 0. For example, with {English, German}, default German and user French, the
    // result is 1.
    if (!userLanguageName.empty() && script::IEquals(offered[i], userLanguageName)) return i;
    if (!defaultItem && script::IEquals(offered[i], defaultLanguage)) defaultItem = i;
  }
  return defaultItem.value_or(0);
}

RunLanguage::RunLanguage(LanguageServices services) : services_(std::move(services)) {}

bool RunLanguage::Select(script::ScriptRun& run) {
  script::TVariableManager& store = run.Store();
  // Recorded so TranslateCommand can reach variables even before Load runs.
  store_ = &store;
  const script::CompiledScript& script = run.Script();
  const std::string& supportFolder = run.Environment().supportFolder;
  const auto exists = [&](const std::string& path) { return services_.fileExists && services_.fileExists(path); };

  std::string active;
  // Languages are considered only when the script's .mtx key file exists; otherwise LANGUAGE is
  // assigned an empty string.
  if (exists(supportFolder + script.title + ".mtx")) {
    const std::vector<std::string> files = services_.listFiles
                                               ? services_.listFiles(supportFolder + std::string(kListPrefix) + "*")
                                               : std::vector<std::string>{};
    OfferedLanguages offered = ListOfferedLanguages(files, script.defaultLanguage);
    // Starting from the default language keeps it whenever nothing below overrides it, such as a
    // maintenance run with no remembered language or a disabled language dialog.
    if (offered.defaultOffered) active = script.defaultLanguage;
    if (!offered.names.empty()) {
      const bool maintenance = script::IsTrue(store.Get("MAINTENANCE"));
      const std::string& packageFile = run.Environment().msiFile;
      // A patch file beside the package makes the run count as maintenance.
      const bool patch = !packageFile.empty() && exists(PatchFile(packageFile));
      if (maintenance || patch) {
        // The language the product was first installed in, so maintenance speaks it too.
        if (services_.rememberedLanguage) {
          if (std::optional<std::string> remembered = services_.rememberedLanguage(run))
            active = std::move(*remembered);
        }
      } else if (script.LanguageDialogEnabled()) {
        const std::size_t preselected = PreselectLanguage(
            offered.names, script.defaultLanguage, services_.userLanguageName ? services_.userLanguageName() : "");
        // Silent runs, and runs with no way to ask, take the preselected item without a window.
        if (run.Silent() || !services_.askLanguage) {
          active = offered.names[preselected];
        } else {
          std::optional<std::string> chosen = services_.askLanguage(offered.names, preselected);
          // Declining the question ends selection with false, before LANGUAGE is assigned.
          if (!chosen) return false;
          active = std::move(*chosen);
        }
      }
    }
  }
  store.Assign("LANGUAGE", active, kInitializationContext);
  return true;
}

void RunLanguage::Load(script::ScriptRun& run, std::string_view language) {
  store_ = &run.Store();
  const std::string& supportFolder = run.Environment().supportFolder;
  // Each list is read on its own, so any missing file leaves just that list empty.
  lists_.map = ReadLines(services_, supportFolder + "translations.Map");
  lists_.keys = ReadLines(services_, supportFolder + run.Script().title + ".mtx");
  lists_.texts = ReadLines(services_, supportFolder + std::string(kListPrefix) + std::string(language));
  lists_.originals = ReadLines(services_, supportFolder + "translations.Original");
  const std::string messageFile = supportFolder + std::string(kSharedPrefix) + std::string(language);
  // The shared message file is optional; when present and a loader exists, it is handed over to
  // replace the process message texts.
  if (services_.fileExists && services_.fileExists(messageFile) && services_.loadMessageFile) {
    services_.loadMessageFile(messageFile);
  }
  // Listeners receive the lists only after all four are read.
  if (services_.translationsLoaded) services_.translationsLoaded(lists_);
}

std::string RunLanguage::TranslateCommand(std::string_view text, std::string_view key, std::size_t position) const {
  // Before Select or Load no store is known, so text passes through unchanged.
  if (store_ == nullptr) return std::string(text);
  return TranslateCommandText(lists_, text, key, position, *store_);
}

void AddLanguageHooks(script::RunHooks& hooks, std::shared_ptr<RunLanguage> language) {
  hooks.selectLanguage = [language](script::ScriptRun& run) { return language->Select(run); };
  hooks.loadLanguage = [language](script::ScriptRun& run, std::string_view name) { language->Load(run, name); };
  hooks.translateCommandText = [language](std::string_view text, std::string_view key, std::size_t position) {
    return language->TranslateCommand(text, key, position);
  };
}

}  // namespace vantrel::launcher
