/*
 * Builds a progress page in memory from FakeDialog component specs and seeds the variable store
 * with every value the display reads. The ProgressDisplay itself is built lazily, on the first
 * Display() call. taskbarSystem and marqueeStyle are copied into its services at that point, so a
 * test changes them before its first Display() call or resets display to rebuild. pageShown, by
 * contrast, is read on every call. Published writes a worker's four variables, and Poll marks a
 * worker running and ticks once. Text, Bar, Gauge and Var read properties and variables back as
 * strings for comparison.
 */
#pragma once
// A progress page (bar, gauge, percentage bar, status text, headings) in memory, the display over
// it and a taskbar that records what it was asked.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vantrel/dialogs/progress_display.h"
#include "vantrel/dialogs/testing/fake_dialog.h"
#include "vantrel/dialogs/testing/recording_taskbar.h"
#include "vantrel/script/progress_protocol.h"

namespace vantrel::dialogs {

using testing::ComponentSpec;
using testing::FakeDialog;
using testing::FakeEnvironment;
using testing::RecordingTaskbar;
using Lines = std::vector<std::string>;

class ProgressTest : public ::testing::Test {
 protected:
  // This is what taskbarWindow returns, hence the 7 in every line the recording taskbar takes.
  static constexpr std::intptr_t kWindow = 7;

  ProgressTest() {
    // Tags mark what a component shows: 1 on the bar, the gauge and the status text, and 100 with
    // a Hint naming a variable on Percent. Step, Heading and Next carry captions with $...$ names
    // for the binding tests.
    page = std::make_unique<FakeDialog>(
        "progress.dfm", std::vector<ComponentSpec>{
                            {"TProgressBar", "Bar", {{"Tag", "1"}}},
                            {"TGauge", "Gauge", {{"Tag", "1"}}},
                            {"TProgressBar", "Percent", {{"Tag", "100"}, {"Hint", "DOWNLOADED"}}},
                            {"TStaticText", "Status", {{"Tag", "1"}}},
                            {"TStaticText", "Step", {{"Caption", "Step $STEP$"}}},
                            {"TLabel", "Heading", {{"Caption", "Installing $PRODUCT$"}}},
                            {"TButton", "Next", {{"Caption", "Next"}, {"Enabled", "False"}}},
                        });
    // kThCancelled starts as "unchanged" so a test can tell whether the display wrote it at all.
    for (const auto& [name, value] : std::vector<std::pair<std::string_view, std::string_view>>{
             {script::kThProgress, "0"}, {script::kThMax, "100"}, {script::kThMin, "0"},
             {script::kThProgressText, ""}, {script::kThCancelled, "unchanged"}, {script::kIsCancelled, "FALSE"},
             {"PROGRESS", "0"}, {"PROGRESSTEXT", ""}, {"PROGRESSMODE", ""},
             {"CUSTOM_TASKBAR_PROGRESS_ENABLED", "FALSE"}, {"CUSTOM_TASKBAR_PROGRESS_PERCENT", "0"},
             {"CUSTOM_TASKBAR_PROGRESS_MAX", "100"}}) {
      fake.store.Set(name, value);
    }
  }

  ProgressDisplay& Display() {
    if (!display) {
      ProgressDisplayServices services;
      services.environment = &fake.environment;
      services.taskbar = &taskbar;
      // The lambda reads pageShown on each call, so a test can hide or show the page between
      // refreshes without rebuilding the display.
      services.currentDialog = [this]() -> DialogForm* { return pageShown ? page.get() : nullptr; };
      services.taskbarWindow = [] { return kWindow; };
      // It only counts calls, so BeforeCommand tests can check how many messages it handled.
      services.handleOneMessage = [this] { ++messagesHandled; };
      services.tickCount = [] { return 1234u; };
      // Both flags are copied here, once, when the display is first built.
      services.taskbarSystem = taskbarSystem;
      services.marqueeStyle = marqueeStyle;
      display = std::make_unique<ProgressDisplay>(std::move(services));
    }
    return *display;
  }

  // What a worker leaves in its variables (any text, numbers or not).
  void Published(std::string_view minimum, std::string_view maximum, std::string_view position,
                 std::string_view text = "") {
    fake.store.Set(script::kThMin, minimum);
    fake.store.Set(script::kThMax, maximum);
    fake.store.Set(script::kThProgress, position);
    fake.store.Set(script::kThProgressText, text);
  }
  // One tick of the page's poll timer while a worker runs.
  void Poll() {
    Display().SetWorkerRunning(true);
    Display().PollTick();
  }

  std::string Text(std::string_view component, std::string_view property) {
    return (*page)[component].Property(property).value_or("<none>");
  }
  // Min/Max/Position of a progress bar.
  std::string Bar(std::string_view component = "Bar") {
    return Text(component, "Min") + "/" + Text(component, "Max") + "/" + Text(component, "Position");
  }
  std::string Gauge() { return Text("Gauge", "MinValue") + "/" + Text("Gauge", "MaxValue") + "/" + Text("Gauge", "Progress"); }
  // A variable missing from the store reads as "<undefined>".
  std::string Var(std::string_view name) { return fake.store.TryGet(name).value_or("<undefined>"); }

  FakeEnvironment fake;
  RecordingTaskbar taskbar;
  std::unique_ptr<FakeDialog> page;
  bool pageShown = true;
  bool taskbarSystem = true;
  bool marqueeStyle = true;
  int messagesHandled = 0;
  std::unique_ptr<ProgressDisplay> display;
};

}  // namespace vantrel::dialogs
