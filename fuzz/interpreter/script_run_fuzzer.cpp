// Scripts of flow-control commands in any order and nesting, run through the interpreter on the
// fake host. Most orders are rejected by the compilation pass; the accepted ones must run without
// a fault, whatever their jumps. Runs are cut off after a number of steps (a loop may be endless).
//
// Input: one byte per command picks it from the vocabulary below; the byte after it picks a
// variable and a value for its parameters.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vantrel/script/command_context.h"
#include "vantrel/script/mscriptexec.h"
#include "vantrel/script/testing/fake_run_host.h"

namespace {

using namespace vantrel::script;

const char* const kNames[] = {"If",     "Else If",  "Else",  "End",        "While",      "Wend",
                              "Repeat", "Until",    "For Each", "Next",    "Break",      "Continue",
                              "Label",  "GoTo Label", "Set Variable", "Mathematics", "Wizard Loop", "Comment",
                              "Ignore", "Terminate Install"};
const char* const kVariables[] = {"A", "B", "C"};

std::vector<std::string> Parameters(const std::string& name, std::uint8_t pick) {
  const std::string variable = kVariables[pick % 3];
  const std::string value = std::to_string(pick % 4);
  if (name == "If" || name == "Else If" || name == "While" || name == "Until") {
    return {variable, std::to_string(pick % 7), value, (pick & 0x80) ? "TRUE" : ""};
  }
  if (name == "For Each") return {std::string("F") + variable, ",", "1,,2," + value};
  if (name == "Label" || name == "GoTo Label") return {std::string("L") + value};
  if (name == "Set Variable") return {variable, value};
  if (name == "Mathematics") return {"$" + variable + "$", "1", std::to_string(pick % 16), variable};
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 200) return 0;
  CompiledScript script;
  std::vector<std::string> lines;
  // Declared first, so that conditions on them pass the compilation pass.
  std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
      {"Set Variable", {"A", "0"}}, {"Set Variable", {"B", "1"}}, {"Set Variable", {"C", "2"}}};
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const std::string name = kNames[data[i] % (sizeof kNames / sizeof *kNames)];
    commands.emplace_back(name, Parameters(name, data[i + 1]));
  }
  for (std::size_t i = 0; i < commands.size(); ++i) {
    char id[48];
    std::snprintf(id, sizeof id, "{%08zX-0000-4000-8000-000000000000}", i);
    script.commandNames.push_back(commands[i].first);
    script.commandIds.push_back(id);
    script.disableFlags.push_back((i > 2 && i % 11 == 0) ? "C" : "");
    script.pluginFolders.push_back("");
    lines.push_back(id);
    lines.insert(lines.end(), commands[i].second.begin(), commands[i].second.end());
  }
  script.parameters = ParameterList(std::move(lines));
  script.parameters.SetRecordIdentifiers(script.commandIds);

  TVariableManager store;
  testing::FakeRunHost host;
  CommandTable table;
  RegisterInterpreterCommands(table);
  RunEnvironment environment;
  environment.silent = true;
  std::size_t steps = 0;
  RunScript(script, store, host, table, environment, {}, [&](std::size_t) { return ++steps < 5000; });
  return 0;
}
