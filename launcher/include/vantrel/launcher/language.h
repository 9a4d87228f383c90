#pragma once
// The Windows side of the language tables and the message table: the user's and the system's
// default language, display names of identifiers the table lacks, and message files on disk.

#include <string>

namespace vantrel::launcher {

// GetLocaleInfoA for the user (userDefault) or the system default locale, with
// LOCALE_IDEFAULTLANGUAGE (defaultLanguage) or LOCALE_ILANGUAGE; the hexadecimal answer as an
// integer, 0 on any failure.
int DefaultLanguageId(bool userDefault, bool defaultLanguage) noexcept;

// Display name of a language identifier, through the system's English language name for
// identifiers the table lacks.
std::string LanguageName(int id);

// The name LoadMessageTable picks language blocks by: the user's default language.
std::string UserLanguageName();

// Reads a message file into the process-wide message table. Throws platform::Win32Error when the
// file cannot be read (the table is then unchanged).
void LoadMessageTable(const std::string& path);

// Launcher start: when the archive library carries a message file appended after its image, the
// file goes through the temporary folder as "lang.loc" into the message table. Answers whether a
// message file was loaded; every failure leaves the defaults in place.
bool LoadAppendedMessageTable(const std::string& archiveLibraryPath, const std::string& tempFolder) noexcept;

}  // namespace vantrel::launcher
