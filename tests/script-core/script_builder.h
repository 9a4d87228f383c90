/*
 * Fills a CompiledScript's parallel per-command lists and one flat parameter list, in which each
 * command's parameters follow its identifier line, then indexes that list by the identifiers.
 */
#pragma once
// Builds compiled scripts in memory for tests: one entry per command, with its parameters.

#include <cstdio>
#include <string>
#include <vector>

#include "vantrel/script/compiled_script.h"

namespace vantrel::script::testing {

struct Command {
  std::string name;
  std::vector<std::string> parameters = {};
  bool disabled = false;
};

inline CompiledScript BuildScript(const std::vector<Command>& commands) {
  CompiledScript script;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    char id[48];
    // Each identifier holds the command index as eight hex digits in a fixed brace pattern, so
    // every command gets a distinct identifier; "C" marks a disabled command.
    std::snprintf(id, sizeof id, "{%08zX-0000-0000-0000-000000000000}", i);
    script.commandNames.push_back(commands[i].name);
    script.commandIds.push_back(id);
    script.disableFlags.push_back(commands[i].disabled ? "C" : "");
    script.pluginFolders.push_back("");
    lines.push_back(id);
    for (const auto& p : commands[i].parameters) lines.push_back(p);
  }
  script.parameters = ParameterList(std::move(lines));
  script.parameters.SetRecordIdentifiers(script.commandIds);
  return script;
}

}  // namespace vantrel::script::testing
