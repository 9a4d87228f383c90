#include "vantrel/script/commands/query_file_version.h"

#include "vantrel/script/condition.h"

namespace vantrel::script {

std::string FormatVersion(const FourPartVersion& version) {
  std::string text;
  for (std::size_t i = 0; i < version.parts.size(); ++i) {
    if (i != 0) text += '.';
    text += std::to_string(version.parts[i]);
  }
  return text;
}

FourPartVersion ReadVersionText(std::string_view text) noexcept { return FourPartVersion{VersionFields(text)}; }

}  // namespace vantrel::script
