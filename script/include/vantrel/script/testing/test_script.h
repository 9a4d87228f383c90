#pragma once
// Compiled scripts for tests, written one command per line:
//
//   "Set Variable|X|1"      command name, then its parameters, separated by "|"
//   "#End"                  a leading "#" disables the command
//
// or, where a parameter holds a "|", as lists of parts (name first, never disabled).

#include <cstdio>
#include <string>
#include <vector>

#include "vantrel/script/compiled_script.h"

namespace vantrel::script::testing {

inline std::vector<std::string> SplitBar(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = line.find('|', start);
    parts.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return parts;
    start = bar + 1;
  }
}

// Each command gets its own identifier, a parameter record, and a source-map entry naming line
// 10 + its index of "C:\work\product\setup.vsc".
inline CompiledScript MakeScript(const std::vector<std::vector<std::string>>& commands,
                                 const std::vector<bool>& disabled = {}) {
  CompiledScript script;
  std::vector<std::string> parameters;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::vector<std::string>& parts = commands[i];
    char id[48];
    std::snprintf(id, sizeof id, "{%08zX-1111-2222-3333-444444444444}", i);
    script.commandNames.push_back(parts.empty() ? std::string() : parts.front());
    script.commandIds.push_back(id);
    script.disableFlags.push_back(i < disabled.size() && disabled[i] ? "C" : "");
    script.pluginFolders.push_back("");
    script.sourceMap.push_back("C:\\work\\product\\setup.vsc*" + std::to_string(i + 10));
    parameters.push_back(id);
    if (!parts.empty()) parameters.insert(parameters.end(), parts.begin() + 1, parts.end());
  }
  script.parameters = ParameterList(std::move(parameters));
  script.parameters.SetRecordIdentifiers(script.commandIds);
  script.title = "Test Product";
  script.company = "Test Company";
  script.version = "1.2.3";
  script.productCode = "{AAAAAAAA-0000-0000-0000-000000000001}";
  script.revisionCode = "{BBBBBBBB-0000-0000-0000-000000000002}";
  script.buildKind = "0";
  return script;
}

inline CompiledScript MakeScript(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> commands;
  std::vector<bool> disabled;
  for (const std::string& line : lines) {
    const bool off = !line.empty() && line.front() == '#';
    commands.push_back(SplitBar(off ? line.substr(1) : line));
    disabled.push_back(off);
  }
  return MakeScript(commands, disabled);
}

}  // namespace vantrel::script::testing
