#pragma once
// Setup projects for the end-to-end tests of the interpreter and of plug-in commands. The test
// plug-in travels in the payload and writes the variables out, so a test can see the state a run
// ended with.

#include <map>
#include <string>
#include <vector>

#include "vantrel/e2e/e2e.h"

namespace vantrel::e2e {

inline constexpr const char* kPluginFile = "vantrel_test_plugin.dll";

// The test plug-in's bytes, for a project's payload or data folder.
inline std::string TestPluginBytes() {
  const auto bytes = ReadFileBytes(BinFolder() / kPluginFile);
  if (!bytes) throw std::runtime_error("the test plug-in is not built");
  return *bytes;
}

// Builds a setup whose payload holds the test plug-in (unless other files are given).
inline fs::path BuildWithPlugin(const ScratchFolder& scratch, const std::string& source,
                                std::map<std::string, std::string> files = {{"payload/vantrel_test_plugin.dll", ""}}) {
  for (auto& [path, bytes] : files) {
    if (path.find(kPluginFile) != std::string::npos && bytes.empty()) bytes = TestPluginBytes();
  }
  const fs::path project = WriteProject(scratch / "project", source, files);
  return BuildSetupFolder(project, scratch / "setup");
}

// The NAME=VALUE lines the test plug-in's "dump" wrote.
inline std::map<std::string, std::string> ReadDump(const fs::path& path) {
  std::map<std::string, std::string> variables;
  const auto text = ReadFileBytes(path);
  if (!text) return variables;
  std::size_t start = 0;
  while (start < text->size()) {
    std::size_t end = text->find("\r\n", start);
    if (end == std::string::npos) end = text->size();
    const std::string line = text->substr(start, end - start);
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) variables[line.substr(0, equals)] = line.substr(equals + 1);
    start = end + 2;
  }
  return variables;
}

}  // namespace vantrel::e2e
