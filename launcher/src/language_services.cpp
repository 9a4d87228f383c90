#include "vantrel/launcher/language_services.h"

#include <windows.h>

#include <exception>
#include <utility>

#include "vantrel/launcher/language.h"
#include "vantrel/launcher/language_window.h"
#include "vantrel/platform/file_io.h"
#include "vantrel/platform/unique_resource.h"

namespace vantrel::launcher {

namespace {

std::vector<std::string> ListFiles(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  const platform::UniqueFindHandle search(::FindFirstFileA(pattern.c_str(), &found));
  if (!search) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(found.cFileName);
  } while (::FindNextFileA(search.get(), &found));
  return names;
}

std::optional<std::string> ReadTextFile(const std::string& path) {
  try {
    return platform::ReadWholeFile(path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

LanguageServices WindowsLanguageServices(std::function<void(const TranslationLists&)> translationsLoaded) {
  LanguageServices services;
  services.listFiles = ListFiles;
  services.fileExists = [](const std::string& path) { return platform::FileExists(path); };
  services.readFile = ReadTextFile;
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
  services.userLanguageName = [] { return LanguageName(DefaultLanguageId(true, true)); };
  if (translationsLoaded) services.translationsLoaded = std::move(translationsLoaded);
  return services;
}

}  // namespace vantrel::launcher
