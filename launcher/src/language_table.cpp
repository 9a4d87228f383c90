/*
 * Maps between upper-case English language names, Windows language ids and display names through
 * one fixed table, searched in order. A name missing from the table resolves to
 * kEnglishLanguageId, and LanguageName relies on that fallback to turn an unknown id into a
 * display name.
 */
#include "vantrel/launcher/language_table.h"

#include <array>

#include "vantrel/script/ascii.h"

namespace vantrel::launcher {

namespace {

// One row: the lookup key, the Windows id and the name shown to users. The key is kept upper case
// because LanguageIdValue compares it against an upper-cased name.
struct LanguageRow {
  std::string_view name;  // upper case
  int id;
  std::string_view displayName;
};

// Some ids appear in two rows under different keys. An id lookup stops at the first of them, and
// both rows carry the same display name.
constexpr std::array<LanguageRow, 37> kLanguages{{
    {"ARABIC", 1025, "Arabic"},
    {"CATALAN", 1027, "Catalan"},
    {"CHINESE (TAIWAN)", 1028, "Chinese (Taiwan)"},
    {"CHINESE (PRC)", 2052, "Chinese (PRC)"},
    {"CZECH", 1029, "Czech"},
    {"DANISH", 1030, "Danish"},
    {"GERMAN", 1031, "German"},
    {"GREEK", 1032, "Greek"},
    {"ENGLISH", 1033, "English"},
    {"SPANISH", 3082, "Spanish"},
    {"ESTONIAN", 1061, "Estonian"},
    {"FINNISH", 1035, "Finnish"},
    {"FRENCH", 1036, "French"},
    {"HEBREW", 1037, "Hebrew"},
    {"HUNGARIAN", 1038, "Hungarian"},
    {"ITALIAN", 1040, "Italian"},
    {"JAPANESE", 1041, "Japanese"},
    {"KOREAN", 1042, "Korean"},
    {"LITHUANIAN", 1063, "Lithuanian"},
    {"LATVIAN", 1062, "Latvian"},
    {"DUTCH", 1043, "Dutch"},
    {"NORWEGIAN", 1044, "Norwegian"},
    {"POLISH", 1045, "Polish"},
    {"PORTUGUESE (BRAZIL)", 1046, "Portuguese (Brazil)"},
    {"PORTUGESE (BRAZIL)", 1046, "Portuguese (Brazil)"},
    {"PORTUGUESE (PORTUGAL)", 2070, "Portuguese (Portugal)"},
    {"PORTUGESE (PORTUGAL)", 2070, "Portuguese (Portugal)"},
    {"ROMANIAN", 1048, "Romanian"},
    {"RUSSIAN", 1049, "Russian"},
    {"CROATIAN", 1050, "Croatian"},
    {"SLOVAK", 1051, "Slovak"},
    {"SWEDISH", 1053, "Swedish"},
    {"THAI", 1054, "Thai"},
    {"TURKISH", 1055, "Turkish"},
    {"SLOVENIAN", 1060, "Slovenian"},
    {"VIETNAMESE", 1066, "Vietnamese"},
    {"BASQUE", 1069, "Basque"},
}};

}  // namespace

int LanguageIdValue(std::string_view name) {
  // Only ASCII letters are upper-cased, so "german" and "German" both find 1031.
  const std::string upper = script::AsciiToUpper(name);
  for (const LanguageRow& row : kLanguages) {
    if (row.name == upper) return row.id;
  }
  // Any unlisted name, including an empty one, gives the English id.
  return kEnglishLanguageId;
}

// Returns decimal text, for example "1031" for German.
std::string LanguageId(std::string_view name) { return std::to_string(LanguageIdValue(name)); }

std::optional<std::string> LanguageNameFromTable(int id) {
  for (const LanguageRow& row : kLanguages) {
    if (row.id == id) return std::string(row.displayName);
  }
  return std::nullopt;
}

std::string LanguageName(int id, const EnglishLanguageNameLookup& englishNameOf) {
  if (auto name = LanguageNameFromTable(id)) return *name;
  // LanguageIdValue never leaves the table, so this always ends in a name.
  return *LanguageNameFromTable(LanguageIdValue(englishNameOf ? englishNameOf(id) : std::string()));
}

}  // namespace vantrel::launcher
