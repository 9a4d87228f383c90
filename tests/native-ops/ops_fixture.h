/*
 * RecordingHost stands in for the apply host. It keeps variables in a map whose keys compare
 * without ASCII case, stores each logged line, question and published position, and answers boxes
 * from a queue. OpsFixture builds a machine, a NativeState and a RecordingHost and joins them in
 * one ApplyContext. It also seeds a data folder, a cache folder, a progress maximum and the
 * NATIVE_ variables. Apply sets the context's operation and values and then calls the given apply
 * function, while the other helpers read back file bytes, undo records and progress.
 */
#pragma once
// A recording apply host and a fixture that applies one record at a time on a FakeMachine.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/native/apply_context.h"
#include "vantrel/native/native_state.h"
#include "vantrel/native/testing/fake_machine.h"
#include "vantrel/script/ascii.h"

namespace vantrel::native {

struct ILess {
  bool operator()(const std::string& a, const std::string& b) const {
    // Both sides are lowered before the comparison, so "native_error" and "NATIVE_ERROR" find the
    // same entry.
    return script::AsciiToLower(a) < script::AsciiToLower(b);
  }
};

class RecordingHost : public ApplyHost {
 public:
  struct Question {
    BoxKind kind;
    std::string text;
  };

  std::map<std::string, std::string, ILess> variables;
  std::vector<std::string> lines;
  std::vector<Question> questions;
  std::deque<BoxAnswer> answers;  // Cancel when empty
  std::vector<std::int64_t> positions;
  bool silent = true;
  bool stop = false;
  int stopAfterPublishes = -1;  // asks to stop once this many publishes were made

  std::string Get(std::string_view name) override {
    const auto it = variables.find(std::string(name));
    // An unknown name reads as an empty string rather than failing.
    return it == variables.end() ? std::string() : it->second;
  }
  // The third argument is ignored; only the name and value are stored, replacing any earlier
  // value.
  void Set(std::string_view name, std::string_view value, std::string_view) override {
    variables[std::string(name)] = std::string(value);
  }
  void Log(std::string_view line) override { lines.emplace_back(line); }
  // Only the position is kept, and StopRequested counts these entries.
  void Publish(std::string_view, std::int64_t, std::int64_t, std::int64_t position) override {
    positions.push_back(position);
  }
  bool StopRequested() override {
    // A value of -1 turns the count off. Otherwise stopping is asked once positions holds more
    // than stopAfterPublishes entries; with 2, that is after the third publish.
    return stop || (stopAfterPublishes >= 0 && positions.size() > static_cast<std::size_t>(stopAfterPublishes));
  }
  bool Silent() override { return silent; }
  // Every message number gives empty text.
  std::string Message(std::size_t) override { return {}; }
  BoxAnswer Ask(BoxKind kind, std::string_view text, std::string_view) override {
    // Each question is recorded before it is answered, so questions also counts boxes that ended
    // up answered Cancel.
    questions.push_back({kind, std::string(text)});
    if (answers.empty()) return BoxAnswer::kCancel;
    const BoxAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }

  bool Logged(std::string_view line) const {
    for (const auto& logged : lines) {
      // A line matches only in full, leading spaces included.
      if (logged == line) return true;
    }
    return false;
  }
};

template <class MachineType = testing::FakeMachine>
class OpsFixture : public ::testing::Test {
 protected:
  OpsFixture() {
    // The data folder is created on the machine, and state points at it with a trailing backslash.
    machine.AddFolder("C:\\Setup\\data");
    state.dataFolder = "C:\\Setup\\data\\";
    state.cacheFolder = "C:\\Cache\\{PRODUCT}\\";
    state.progressMaximum = 1000000;
    // Overwrite without questions and ignore errors unless a test says otherwise.
    host.variables["NATIVE_OVERWRITE"] = "ALWAYS";
    host.variables["NATIVE_OVERWRITE_OLDER"] = "TRUE";
    host.variables["NATIVE_ERROR"] = "IGNORE";
    host.variables["NATIVE_PROGRESS"] = "0";
  }

  // The operation and values are moved into the shared context, so each call replaces what the
  // previous one set. Other context fields, such as deferredRun, stay as the test left them.
  bool Apply(bool (*apply)(ApplyContext&), std::string operation, std::vector<std::string> values) {
    context.operation = std::move(operation);
    context.values = std::move(values);
    return apply(context);
  }

  std::string Bytes(std::string_view path) {
    const auto* file = machine.FindFile(path);
    // "<missing>" stands for an absent file, so tests can compare a single string.
    return file ? file->bytes : std::string("<missing>");
  }
  std::vector<std::string> UndoOperations() const {
    std::vector<std::string> operations;
    for (const auto& record : state.pendingUndo) operations.push_back(record.operation);
    return operations;
  }
  bool HasUndo(std::string_view operation, std::string_view data) const {
    for (const auto& record : state.pendingUndo) {
      if (record.operation == operation && record.data == data) return true;
    }
    return false;
  }
  // The value is read through the host, so an unset variable gives "".
  std::string Progress() { return host.Get("NATIVE_PROGRESS"); }

  MachineType machine;
  NativeState state;
  RecordingHost host;
  // This member is declared after machine, state and host, so those three are built before the
  // context takes references to them.
  ApplyContext context{host, state, machine};
};

}  // namespace vantrel::native
