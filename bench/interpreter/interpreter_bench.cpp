// The interpreter's own cost per command, without Windows: the benchmark loop of
// run_benchmark.sh (While / Set Variable / If / Mathematics / Wend) through RunScript on the fake
// host. For profiling the portable hot path; the comparison with NSIS is run_benchmark.sh.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vantrel/script/command_context.h"
#include "vantrel/script/mscriptexec.h"
#include "vantrel/script/testing/fake_run_host.h"

namespace vantrel::script {
namespace {

CompiledScript LoopScript(int passes) {
  const std::vector<std::vector<std::string>> commands = {
      {"Set Variable", "I", "0"},
      {"While", "I", "2", std::to_string(passes - 1), "TRUE"},
      {"Set Variable", "X", "$I$"},
      {"If", "X", "0", "-1"},
      {"Set Variable", "X", "never"},
      {"End"},
      {"Mathematics", "$I$", "1", "0", "I"},
      {"Wend"},
  };
  CompiledScript script;
  std::vector<std::string> parameters;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    char id[48];
    std::snprintf(id, sizeof id, "{%08zX-0000-4000-8000-000000000000}", i);
    script.commandNames.push_back(commands[i][0]);
    script.commandIds.push_back(id);
    script.disableFlags.push_back("");
    script.pluginFolders.push_back("");
    parameters.push_back(id);
    parameters.insert(parameters.end(), commands[i].begin() + 1, commands[i].end());
  }
  script.parameters = ParameterList(std::move(parameters));
  script.parameters.SetRecordIdentifiers(script.commandIds);
  script.title = "Benchmark";
  return script;
}

void BM_ScriptLoop(benchmark::State& state) {
  const int passes = static_cast<int>(state.range(0));
  const CompiledScript script = LoopScript(passes);
  CommandTable commands;
  RegisterInterpreterCommands(commands);
  RunEnvironment environment;
  environment.silent = true;
  environment.launcherFolder = "C:\\media\\";
  for (auto _ : state) {
    TVariableManager store;
    testing::FakeRunHost host;
    host.AddFolder("C:\\media\\");
    const RunOutcome outcome = RunScript(script, store, host, commands, environment);
    benchmark::DoNotOptimize(outcome.exitCode);
  }
  // Five commands run per pass.
  state.SetItemsProcessed(state.iterations() * passes * 5);
}
BENCHMARK(BM_ScriptLoop)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel::script

BENCHMARK_MAIN();
