#pragma once
// A script run with the native commands registered over the in-memory machine and a stub apply
// thread: every request the commands start is written down (with the change set it saw) and
// answered by onApply, which runs on the apply thread as the real one would.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantrel/native/native_commands.h"
#include "vantrel/native/testing/fake_machine.h"
#include "vantrel/script/testing/command_run.h"
#include "vantrel/script/testing/fake_run_host.h"
#include "vantrel/script/testing/test_script.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::native::testing {

// The in-memory machine, writing down each listing with the bitness mode it was made in (the
// in-memory file system has no redirection to show it).
class ListingMachine : public FakeMachine {
 public:
  std::vector<std::string> listings;  // "C:\src *.dat recurse x64"
  std::vector<FoundFile> ListFiles(std::string_view folder, std::string_view mask, bool recurse) override {
    listings.push_back(std::string(folder) + " " + std::string(mask) + (recurse ? " recurse " : " flat ") + bitness);
    return FakeMachine::ListFiles(folder, mask, recurse);
  }
};

struct SeenRequest {
  ApplyRequest request;
  std::size_t changeSetSize = 0;
  std::uint64_t deferredWeight = 0;
};

class NativeRunFixture : public ::testing::Test {
 protected:
  NativeRunFixture() {
    store.Set("NATIVE_ENGINE", "TRUE");
    environment.dataFolder = "C:\\media\\data\\";
    services.makeMachine = [this] { return machine; };
    services.runApply = [this](ApplyHost& host, NativeState& state, Machine&, const ApplyRequest& request) {
      seen.push_back({request, state.changeSet.size(), state.deferredWeightTotal});
      return onApply ? onApply(host, state, request) : kOutcomeDone;
    };
  }

  // Builds the run from test-script lines; headers fills section 22.
  script::testing::CommandRun& Start(const std::vector<std::string>& lines,
                                     const std::vector<std::string>& headers = {}) {
    return Start(script::testing::MakeScript(lines), headers);
  }
  // Commands as lists of parts, for parameters that hold a "|".
  script::testing::CommandRun& StartParts(const std::vector<std::vector<std::string>>& commands,
                                          const std::vector<std::string>& headers = {}) {
    return Start(script::testing::MakeScript(commands), headers);
  }
  script::testing::CommandRun& Start(script::CompiledScript compiled, const std::vector<std::string>& headers) {
    compiled.commandHeaders = headers;
    script::RunHooks runHooks = hooks;
    AddNativeHooks(runHooks, services);
    run.reset();
    run.emplace(
        std::move(compiled), store, host,
        [this](script::CommandTable& table) { RegisterNativeCommands(table, services); }, environment,
        std::move(runHooks));
    return *run;
  }

  NativeState& State() { return RunNativeState(run->Run()); }
  std::vector<std::string> SeenOperations() const {
    std::vector<std::string> operations;
    for (const SeenRequest& s : seen) operations.push_back(s.request.operation);
    return operations;
  }

  script::TVariableManager store;
  script::testing::FakeRunHost host;
  script::RunEnvironment environment;
  script::RunHooks hooks;
  std::shared_ptr<ListingMachine> machine = std::make_shared<ListingMachine>();
  NativeServices services;
  std::function<int(ApplyHost&, NativeState&, const ApplyRequest&)> onApply;
  std::vector<SeenRequest> seen;
  std::optional<script::testing::CommandRun> run;
};

}  // namespace vantrel::native::testing
