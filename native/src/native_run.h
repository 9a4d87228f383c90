#pragma once
// What the native commands share inside the library: the run extension that holds the state, the
// machine set-up, and the source check of the file-bearing commands.

#include <memory>
#include <string>
#include <string_view>

#include "vantrel/native/native_commands.h"

namespace vantrel::native::detail {

// The run's native state in a run extension. The journal is committed when the run ends, on
// every way out of it (normal end, Terminate, run-time error): only a killed process leaves it
// for recovery.
struct NativeRun {
  std::shared_ptr<NativeState> state = std::make_shared<NativeState>();
  bool initialised = false;
  bool applied = false;  // an apply thread ran in this run
  NativeRun() = default;
  NativeRun(const NativeRun&) = delete;
  NativeRun& operator=(const NativeRun&) = delete;
  ~NativeRun();
};

NativeRun& RunExtension(script::ScriptRun& run);
// The product's cache folder (trailing backslash) from the cache root; empty without a root.
std::string CacheFolder(script::ScriptRun& run, const NativeServices& services);
// The machine (and journal) of the run, made on first need.
Machine& PrepareMachine(script::ScriptRun& run, const NativeServices& services);

// Where the sources of a file-bearing command are missing, lets the user point at them. Returns
// false when they stay missing; LASTERROR is then set with the given context.
[[nodiscard]] bool CheckSources(script::ScriptRun& run, std::string_view context);

}  // namespace vantrel::native::detail
