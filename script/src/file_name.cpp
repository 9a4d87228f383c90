/*
 * Accepts a file name of 1 to 255 bytes with no control characters and none of the listed
 * separator or wildcard characters.
 */
#include "vantrel/script/file_name.h"

namespace vantrel::script {

bool IsLegalFileName(std::string_view name) noexcept {
  if (name.empty() || name.size() > 255) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32) return false;
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace vantrel::script
