#pragma once
// The translation files the setup builder puts into the payload, for the active language. Four
// line-parallel lists (row i of each belongs together):
//   "translations.Map"        dialog key of a dialog text row (empty for command rows)
//   title + ".mtx"            component name of a dialog text row, or the key of a command text row
//                             (a command identifier, or "DOVUZAVO$" + variable + "$DOVUZAVO" for
//                             "Localization Variable"); a command's texts follow its key row in
//                             position order
//   "translations." + language  the translated text of the row
//   "translations.Original"   the untranslated text of the row
// A row past the end of any list, or an empty translated row, leaves the text untranslated.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::script {
class TVariableManager;
}

namespace vantrel::launcher {

struct TranslationLists {
  std::vector<std::string> map;
  std::vector<std::string> keys;  // the ".mtx" file
  std::vector<std::string> texts;
  std::vector<std::string> originals;
};

// A translation file's lines (CR LF or LF); a missing file is an empty list.
std::vector<std::string> TranslationFileLines(std::string_view contents);

// A command parameter in the active language: #LOCMODE# (expanded through the store's build
// constants; "NEWONLY" when the setup defines none) decides whether "VARSONLY" skips plain command
// texts and whether "NEWONLY" keeps a text the script changed since it was translated. The result
// has its build constants expanded; variable references are left to the caller.
std::string TranslateCommandText(const TranslationLists& lists, std::string_view text, std::string_view key,
                                 std::size_t position, const script::TVariableManager& store);

// A dialog control's text: the first row naming both the dialog and the component (ignoring case),
// else templateText.
std::string TranslateDialogText(const TranslationLists& lists, std::string_view dialogKey,
                                std::string_view componentName, std::string_view templateText);

}  // namespace vantrel::launcher
