/*
 * Finds the bytes a build appended after a Windows executable's image and reads the setup script
 * from them.
 */
#include "vantrel/authoring/setup_reader.h"

#include <cstdint>
#include <span>

#include "file_io.h"
#include "vantrel/authoring/source_error.h"
#include "vantrel/script/pe_overlay.h"

namespace vantrel::authoring {

std::string_view AppendedData(std::string_view fileBytes, std::string_view what) {
  const auto end =
      script::PeImageEnd(std::span(reinterpret_cast<const std::uint8_t*>(fileBytes.data()), fileBytes.size()));
  // A file whose image end cannot be found is not treated as an executable.
  if (!end) throw BuildError(std::string(what) + " is not a Windows executable");
  // An image end past the file's size means the file is truncated.
  if (*end > fileBytes.size()) {
    throw BuildError(std::string(what) + " is cut short: its image ends at byte " + std::to_string(*end) +
                     " but the file has " + std::to_string(fileBytes.size()));
  }
  return fileBytes.substr(static_cast<std::size_t>(*end));
}

script::CompiledScript ReadSetupScript(const std::filesystem::path& setupExe) {
  const std::string bytes = detail::ReadWholeFile(setupExe, "setup");
  const std::string what = "setup " + detail::Quoted(setupExe);
  const std::string_view payload = AppendedData(bytes, what);
  // A setup with nothing appended has no script to read.
  if (payload.empty()) throw BuildError(what + " carries no script");
  return script::ReadCompiledScript(payload);
}

}  // namespace vantrel::authoring
