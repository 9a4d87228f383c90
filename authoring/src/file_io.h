#pragma once
// Whole-file reads and writes for the builder; failures throw BuildError naming the file.

#include <filesystem>
#include <string>
#include <string_view>

namespace vantrel::authoring::detail {

std::string ReadWholeFile(const std::filesystem::path& path, std::string_view what);
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes, std::string_view what);

// "'<path>'" for messages.
std::string Quoted(const std::filesystem::path& path);

}  // namespace vantrel::authoring::detail
