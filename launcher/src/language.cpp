/*
 * Reads the Windows locale settings to find the user's or system's language and turns it into a
 * display name. It then loads the process message table for that language, either from a file or
 * from data appended to the archive library. Windows gives locale ids as hexadecimal text. When
 * Windows knows a language the table lacks, the name falls back to the table through the
 * language's English name.
 */
#include "vantrel/launcher/language.h"

#include <windows.h>

#include <cstdlib>

#include "vantrel/launcher/appended_data.h"
#include "vantrel/launcher/language_table.h"
#include "vantrel/launcher/message_table.h"
#include "vantrel/platform/file_io.h"

namespace vantrel::launcher {

namespace {
std::string LocaleText(LCID locale, LCTYPE type) {
  char buffer[128] = {};
  // GetLocaleInfoA counts the terminating null in its length, hence length - 1. A zero (failure)
  // or a bare terminator gives an empty string.
  const int length = ::GetLocaleInfoA(locale, type, buffer, sizeof buffer);
  return length > 1 ? std::string(buffer, static_cast<std::size_t>(length - 1)) : std::string();
}
}  // namespace

int DefaultLanguageId(bool userDefault, bool defaultLanguage) noexcept {
  try {
    const std::string text = LocaleText(userDefault ? LOCALE_USER_DEFAULT : LOCALE_SYSTEM_DEFAULT,
                                        defaultLanguage ? LOCALE_IDEFAULTLANGUAGE : LOCALE_ILANGUAGE);
    if (text.empty()) return 0;
    char* end = nullptr;
    // The id arrives as hex digits, so "0409" parses to 1033. Trailing characters, or a value that
    // is not positive, give 0.
    const long value = std::strtol(text.c_str(), &end, 16);
    return end != nullptr && *end == '\0' && value > 0 ? static_cast<int>(value) : 0;
  } catch (...) {
    return 0;
  }
}

std::string LanguageName(int id) {
  return launcher::LanguageName(id, [](int unknownId) {
    // For an id the table lacks, Windows' English name for that language is mapped back through
    // the table by name.
    return LocaleText(MAKELCID(static_cast<LANGID>(unknownId), SORT_DEFAULT), LOCALE_SENGLANGUAGE);
  });
}

std::string UserLanguageName() { return LanguageName(DefaultLanguageId(true, false)); }

void LoadMessageTable(const std::string& path) {
  const std::string contents = platform::ReadWholeFile(path);
  LoadProcessMessages(contents, UserLanguageName());
}

bool LoadAppendedMessageTable(const std::string& archiveLibraryPath, const std::string& tempFolder) noexcept {
  try {
    const auto where = LocateAppendedData(archiveLibraryPath);
    // Nothing appended returns false and leaves the current message table untouched.
    if (!where || !where->Present()) return false;
    const std::string messages =
        platform::StageThroughFile(tempFolder + "lang.loc", ReadAppendedData(archiveLibraryPath, *where));
    LoadProcessMessages(messages, UserLanguageName());
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace vantrel::launcher
