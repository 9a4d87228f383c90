#pragma once
// The two fixed language tables: language names as scripts and message files spell them, Windows
// language identifiers, and the display names the engine uses as language names.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::launcher {

inline constexpr int kEnglishLanguageId = 1033;

// Identifier of a language name (compared upper-cased; the misspellings "PORTUGESE (BRAZIL)" and
// "PORTUGESE (PORTUGAL)" are accepted); 1033 for a name that is not in the table.
int LanguageIdValue(std::string_view name);
// The same as decimal text, the form scripts and installer properties use.
std::string LanguageId(std::string_view name);

// Display name of an identifier when the table has it.
std::optional<std::string> LanguageNameFromTable(int id);

// The operating system's English language name of an identifier ("" when it has none).
using EnglishLanguageNameLookup = std::function<std::string(int id)>;

// Display name of an identifier. One that is not in the table is resolved through its English name
// from the operating system, so every regional variant ends as its base language ("English" for
// 2057) and an unknown language as "English".
std::string LanguageName(int id, const EnglishLanguageNameLookup& englishNameOf);

}  // namespace vantrel::launcher
