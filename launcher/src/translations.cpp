/*
 * Splits a translation file into lines and looks up translated texts for script commands and
 * dialog controls in the parallel lists of TranslationLists. A command text is found by its key's
 * row plus a 1-based position, and a dialog text by dialog key and component name. Whenever a row
 * is missing, empty or out of date, the untranslated text is returned.
 */
#include "vantrel/launcher/translations.h"

#include <algorithm>

#include "vantrel/script/ascii.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::launcher {

namespace {

constexpr std::string_view kModeConstant = "#LOCMODE#";
constexpr std::string_view kVariableKeyStart = "DOVUZAVO$";
constexpr std::string_view kVariableKeyEnd = "$DOVUZAVO";

// The row's text, or nullptr when the list is too short to hold it: the builder keeps the lists
// parallel, but a hand-edited or truncated file must not take the engine down.
const std::string* Row(const std::vector<std::string>& list, std::size_t row) noexcept {
  return row < list.size() ? &list[row] : nullptr;
}

}  // namespace

// Splits on LF and drops one trailing CR per line. A final newline adds no empty line, but empty
// lines in the middle are kept: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> TranslationFileLines(std::string_view contents) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < contents.size()) {
    std::size_t end = contents.find('\n', pos);
    if (end == std::string_view::npos) end = contents.size();
    std::string_view line = contents.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    pos = end + 1;
  }
  return lines;
}

std::string TranslateCommandText(const TranslationLists& lists, std::string_view text, std::string_view key,
                                 std::size_t position, const script::TVariableManager& store) {
  // When no mode is set, expanding the bare constant yields the constant itself, so that case is
  // treated as NEWONLY.
  std::string mode = store.ExpandBuildConstants(kModeConstant);
  if (mode == kModeConstant) mode = "NEWONLY";
  if (script::IEquals(mode, "VARSONLY") &&
      (key.find(kVariableKeyStart) == std::string_view::npos || key.find(kVariableKeyEnd) == std::string_view::npos)) {
    return std::string(text);
  }
  // Position 0 is never translated; positions count from 1.
  if (position == 0) return std::string(text);

  std::size_t keyRow = 0;
  while (keyRow < lists.keys.size() && !script::IEquals(lists.keys[keyRow], key)) ++keyRow;
  if (keyRow == lists.keys.size()) return std::string(text);

  // The texts of one command sit in consecutive rows starting at its key's row: a key at row 4
  // with position 2 reads row 5.
  const std::size_t row = keyRow + position - 1;
  if (script::IEquals(mode, "NEWONLY")) {
    // A text the script changed since the translation was made stays as the script has it.
    const std::string* original = Row(lists.originals, row);
    if (original == nullptr || *original != text) return std::string(text);
  }
  const std::string* translated = Row(lists.texts, row);
  if (translated == nullptr || translated->empty()) return std::string(text);
  return store.ExpandBuildConstants(*translated);
}

std::string TranslateDialogText(const TranslationLists& lists, std::string_view dialogKey,
                                std::string_view componentName, std::string_view templateText) {
  const std::size_t rows = std::min(lists.map.size(), lists.keys.size());
  for (std::size_t row = 0; row < rows; ++row) {
    // Only the first row that matches both the dialog and the component counts: an empty
    // translation ends the search instead of trying later rows.
    if (!script::IEquals(lists.map[row], dialogKey) || !script::IEquals(lists.keys[row], componentName)) continue;
    const std::string* translated = Row(lists.texts, row);
    if (translated == nullptr || translated->empty()) break;
    return *translated;
  }
  return std::string(templateText);
}

}  // namespace vantrel::launcher
