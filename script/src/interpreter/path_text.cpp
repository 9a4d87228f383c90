/*
 * Folds each pair of adjacent backslashes into one, so a\\b becomes a\b; a leading double
 * backslash is kept, so network paths survive.
 */
#include "vantrel/script/path_text.h"

namespace vantrel::script {

std::string CollapseBackslashes(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  if (text.substr(0, 2) == "\\\\") out += '\\';
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') ++i;
  }
  return out;
}

}  // namespace vantrel::script
