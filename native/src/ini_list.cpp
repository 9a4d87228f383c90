/*
 * Helps with comma-separated lists kept in INI values: it clips a value to the INI length limit,
 * and it takes one item out of a list, matching it case-insensitively.
 */
#include "vantrel/native/ini_list.h"

#include <array>

#include "vantrel/script/ascii.h"

namespace vantrel::native {

std::string CutIniValue(std::string value) {
  if (value.size() > kIniValueLimit) value.resize(kIniValueLimit);
  return value;
}

IniListRemoval RemoveFromIniList(std::string_view current, std::string_view item) {
  IniListRemoval result;
  // Nothing to remove, so the result keeps its default kind.
  if (item.empty() || script::IFind(current, item) == std::string_view::npos) return result;
  const std::string text(item);
  // The separator forms are tried in this order, so the item takes the comma after it, or the
  // comma before it when it comes last. Removing b from "a, b, c" matches "b, " and gives "a, c";
  // from "a, b" it matches ", b" and gives "a".
  const std::array<std::string, 4> forms = {text + ", ", text + ",", ", " + text, "," + text};
  for (const std::string& form : forms) {
    const std::size_t at = script::IFind(current, form);
    if (at == std::string_view::npos) continue;
    result.kind = IniListRemoval::Kind::kChanged;
    result.value = std::string(current.substr(0, at)) + std::string(current.substr(at + form.size()));
    return result;
  }
  // No separator matched. Only a value that is the item alone, apart from surrounding whitespace,
  // deletes the key; otherwise nothing changes.
  std::string_view trimmed = current;
  while (!trimmed.empty() && static_cast<unsigned char>(trimmed.front()) <= ' ') trimmed.remove_prefix(1);
  while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= ' ') trimmed.remove_suffix(1);
  if (script::IEquals(trimmed, item)) result.kind = IniListRemoval::Kind::kDeleteKey;
  return result;
}

}  // namespace vantrel::native
