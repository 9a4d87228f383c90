// A command that throws ends the run with the run-time error message naming its source line.

#include "interpreter_fixture.h"
#include "vantrel/script/script_error.h"

namespace vantrel::script::testing {
namespace {

using RuntimeError = InterpreterFixture;

// Each entry is a path and a line index joined by '*'. The expected texts show the source is the
// file name without its last extension, and the line number is the index plus one: "setup.vsc*12"
// gives setup and 13, "my.product.vsc*0" gives my.product and 1. No '*', an empty entry or a
// non-numeric index gives 0.
TEST(RuntimeErrorText, NamesTheSourceFileAndLine) {
  const struct {
    const char* entry;
    const char* text;
  } cases[] = {
      {"C:\\work\\product\\setup.vsc*12", "Heading\r\rSource File: setup\rLine Number: 13\r\rmessage"},
      {"/home/author/my.product.vsc*0", "Heading\r\rSource File: my.product\rLine Number: 1\r\rmessage"},
      {"C:\\work\\script.vsc", "Heading\r\rSource File: script\rLine Number: 0\r\rmessage"},
      {"", "Heading\r\rSource File: \rLine Number: 0\r\rmessage"},
      {"x.vsc*garbage", "Heading\r\rSource File: x\rLine Number: 0\r\rmessage"},
  };
  for (const auto& c : cases) EXPECT_EQ(RuntimeErrorText("Heading", c.entry, "message"), c.text) << c.entry;
}

TEST_F(RuntimeError, ThrowingCommandEndsTheRunWithTheMessage) {
  int rollbacks = 0;
  // Counts rollback calls, so the test can show that a run-time error ends the run without rolling
  // anything back.
  hooks.rollback = [&](ScriptRun&) { ++rollbacks; };
  std::vector<std::pair<bool, bool>> attention;
  // Records each taskbar attention call as an (on, error) pair. The expected sequence is on with
  // the error flag while the box shows, then off with it.
  hooks.setTaskbarAttention = [&](bool on, bool error) { attention.emplace_back(on, error); };
  bool freed = false;
  hooks.freeDialogs = [&](ScriptRun&) { freed = true; };
  // The thrown message ends the box text, after the source and line block, so "cannot open
  // C:\x.ini" comes last.
  commands.Register("Fail", [](CommandContext& c) { throw ScriptError("cannot open " + c.Raw(1)); });
  const RunOutcome outcome = Run({"Set Variable|A|1", "Comment", "Fail|C:\\x.ini", "Set Variable|A|2"});
  EXPECT_EQ(outcome.end, RunEnd::kRuntimeError);
  // A run-time error leaves the process running with exit code 0 rather than ending it at once.
  EXPECT_FALSE(EndsProcessAtOnce(outcome.end));
  EXPECT_EQ(outcome.exitCode, 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "Runtime error in setup script:\r\rSource File: setup\rLine Number: 13\r\rcannot open C:\\x.ini");
  EXPECT_EQ(host.boxes[0].caption, "Test Product - Vantrel Wizard");
  EXPECT_EQ(host.boxes[0].style, box::kOk | box::kIconError);
  EXPECT_EQ(outcome.errorText, host.boxes[0].text);
  EXPECT_EQ(attention, (std::vector<std::pair<bool, bool>>{{true, true}, {false, true}}));
  EXPECT_EQ(rollbacks, 0);
  EXPECT_TRUE(freed);
  // A stays 1 because the command after Fail never runs.
  ExpectVariables({{"A", "1"}});
}

TEST_F(RuntimeError, AnyStandardExceptionCounts) {
  commands.Register("Fail", [](CommandContext&) { throw std::out_of_range("index out of range"); });
  // With these two variables set, the box caption is the title alone instead of the product
  // caption the previous test expects.
  Run({"Set Variable|ZEPHLOGO|TRUE", "Set Variable|TITLE|Own", "Fail"});
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, "Own");
  EXPECT_NE(host.boxes[0].text.find("\r\rindex out of range"), std::string::npos);
}

TEST_F(RuntimeError, SilentRunShowsNothingAndUsesTheMessageTable) {
  environment.silent = true;
  // In a silent run the heading comes from the message hook, so it reads "slot" followed by
  // whatever number the interpreter asks for.
  hooks.message = [](std::size_t slot) { return "slot " + std::to_string(slot); };
  commands.Register("Fail", [](CommandContext&) { throw ScriptError("boom"); });
  const RunOutcome outcome = Run({"Fail"});
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(outcome.errorText, "slot 19\r\rSource File: setup\rLine Number: 11\r\rboom");
}

TEST_F(RuntimeError, SingleInstanceMarkerIsReleased) {
  const std::string marker = "C:\\temp\\{BBBBBBBB-0000-0000-0000-000000000002}.oru";
  commands.Register("Fail", [](CommandContext&) { throw ScriptError("boom"); });
  script = MakeScript({"Fail"});
  // With SINGLEINSTANCE set, the failing run must still end without the single-instance marker
  // left on the fake host.
  script.buildConstants = {"SINGLEINSTANCE", "TRUE"};
  const RunOutcome outcome = RunScript(script, store, host, commands, environment, hooks);
  EXPECT_EQ(outcome.end, RunEnd::kRuntimeError);
  EXPECT_FALSE(host.HasFile(marker));
}

}  // namespace
}  // namespace vantrel::script::testing
