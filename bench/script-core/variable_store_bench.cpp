// Variable store costs on the paths every command takes: expanding a parameter, and reading and
// writing variables while a worker thread does the same.

#include <benchmark/benchmark.h>

#include <string>

#include "vantrel/script/variable_manager.h"

namespace {

using vantrel::script::TVariableManager;

// A store the size of a real run: the predefined variables plus some of the script's own.
void Fill(TVariableManager& store) {
  for (int i = 0; i < 150; ++i) store.Set("SCRIPT_VARIABLE_" + std::to_string(i), "value " + std::to_string(i));
  store.Set("TARGETDIR", "C:\\Program Files\\Orbelle\\Product");
  store.Set("SUPPORTDIR", "C:\\Users\\user\\AppData\\Local\\Temp\\{5C3A9B1E}");
}

// Two references in an 80-character parameter, and a parameter of the same length without one.
constexpr std::string_view kTypical = "$TARGETDIR$\\bin\\helper.exe /install /log=\"$SUPPORTDIR$\\setup.log\" /norestart /qn";
constexpr std::string_view kNoReference = "C:\\Program Files\\Orbelle\\Product\\bin\\helper.exe /install /quiet /norestart /log";

void BM_ExpandTypicalParameter(benchmark::State& state) {
  TVariableManager store;
  Fill(store);
  for (auto _ : state) benchmark::DoNotOptimize(store.Expand(kTypical));
  state.SetLabel(std::to_string(kTypical.size()) + " chars, 2 references");
}
BENCHMARK(BM_ExpandTypicalParameter);

void BM_ExpandWithoutReference(benchmark::State& state) {
  TVariableManager store;
  Fill(store);
  for (auto _ : state) benchmark::DoNotOptimize(store.Expand(kNoReference));
  state.SetLabel(std::to_string(kNoReference.size()) + " chars, no reference");
}
BENCHMARK(BM_ExpandWithoutReference);

// One store shared by all benchmark threads; each call is one Set and one Get of the same name,
// the pattern of the progress variables that the interpreter and a worker both touch.
TVariableManager& SharedStore() {
  static TVariableManager store;
  static const bool filled = (Fill(store), true);
  (void)filled;
  return store;
}

void BM_SetGetContended(benchmark::State& state) {
  TVariableManager& store = SharedStore();
  const std::string value = "thread " + std::to_string(state.thread_index());
  for (auto _ : state) {
    store.Set("ZEPH_thProgress", value);
    benchmark::DoNotOptimize(store.Get("zeph_thprogress"));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_SetGetContended)->Threads(1)->Threads(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
