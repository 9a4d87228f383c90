/*
 * Sets up a test with an in-memory machine, a recording host and the native run state. Tests drive
 * RunApply through two helpers: Immediate carries an operation with its values, and Request
 * carries a bare request name with no values. Record fills the change set that a deferred request
 * later walks. Value and Sz shorten registry lookups and expected string data.
 */
#pragma once
// One run of the native engine on the in-memory machine: the machine, the recording host, the run
// state, and shorthands for requests and the registry values the tests look at.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantrel/native/apply_operations.h"
#include "vantrel/native/testing/fake_apply_host.h"
#include "vantrel/native/testing/fake_machine.h"
#include "vantrel/script/comma_text.h"

namespace vantrel::native {

class ApplyFixture : public ::testing::Test {
 protected:
  ApplyFixture() {
    // The cache folder is set in the state and also created on the machine, so every request
    // starts with it in place.
    state.cacheFolder = "C:\\Cache\\Rev1\\";
    host.variables["PRODUCTCODE"] = "{PRODUCT}";
    machine.AddFolder("C:\\Cache\\Rev1");
  }

  int Immediate(std::string operation, std::vector<std::string> values, std::string bitness = "Win32") {
    return RunApply(host, state, machine, {std::move(operation), std::move(values), 1, std::move(bitness)});
  }
  // A bare request such as "DELAYEDINSTALL" or "ROLLBACK" carries no values and always runs as
  // Win32.
  int Request(std::string request) { return RunApply(host, state, machine, {std::move(request), {}, 0, "Win32"}); }
  void Record(std::string name, const std::vector<std::string>& values, std::uint64_t weight,
              std::string bitness = "Win32") {
    // The second field is the record's 1-based position as text. Values are joined as comma text,
    // as the real change set stores them.
    state.changeSet.push_back({std::move(name), std::to_string(state.changeSet.size() + 1),
                               script::ToCommaText(values), std::move(bitness)});
    // The weights add up to the deferred total. For example, two records of 512 give 1024, which
    // the deferred tests expect as the bar's maximum.
    state.deferredWeightTotal += weight;
  }
  std::optional<RegistryData> Value(std::string_view key, std::string_view name, bool view64 = false,
                                    RegistryRoot root = RegistryRoot::kCurrentUser) {
    return machine.Value(root, key, name, view64);
  }

  testing::FakeMachine machine;
  testing::FakeApplyHost host;
  NativeState state;
};

// String data keeps its terminating NUL, so expected values compare byte for byte with what is
// written.
inline RegistryData Sz(std::string text) { return {regtype::kString, text + '\0'}; }

}  // namespace vantrel::native
