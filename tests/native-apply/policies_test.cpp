// The overwrite and error policies: the full overwrite table, the box answers and what "to all"
// writes back, the version and date comparison, and the retry loop built on the error question.

#include "vantrel/native/policies.h"

#include <gtest/gtest.h>

#include "apply_fixture.h"

namespace vantrel::native {
namespace {

using testing::FakeApplyHost;
using testing::FakeMachine;

// The paths every overwrite test uses; each case adds them to a fresh FakeMachine.
constexpr const char* kSource = "C:\\Data\\app.dll";
constexpr const char* kTarget = "C:\\App\\app.dll";
// kV2 is newer than kV1 in its first part. A case gives the source kV2 when the source should be
// newer.
constexpr FileVersion kV1{{1, 0, 0, 0}};
constexpr FileVersion kV2{{2, 0, 0, 0}};

// The three outcomes: write without asking, keep without asking, or show the box.
enum class Expect { kOverwrite, kKeep, kAsk };

// ALWAYS writes unless the source is not newer and NATIVE_OVERWRITE_OLDER is FALSE. NEVER always
// keeps. PROMPT asks except in that same not-newer, not-older case. Both variables are read
// without regard to case, and an empty policy asks for a newer source.
TEST(OverwritePolicy, FollowsTheTableForEveryVariableAndAgeAndAsksOnlyWhereItSays) {
  struct Case {
    const char* overwrite;
    bool newer;
    const char* older;
    Expect expect;
  };
  const Case cases[] = {
      {"ALWAYS", true, "FALSE", Expect::kOverwrite}, {"ALWAYS", false, "FALSE", Expect::kKeep},
      {"ALWAYS", false, "TRUE", Expect::kOverwrite}, {"ALWAYS", true, "TRUE", Expect::kOverwrite},
      {"NEVER", true, "FALSE", Expect::kKeep},       {"NEVER", false, "FALSE", Expect::kKeep},
      {"NEVER", false, "TRUE", Expect::kKeep},       {"NEVER", true, "TRUE", Expect::kKeep},
      {"PROMPT", true, "FALSE", Expect::kAsk},       {"PROMPT", false, "FALSE", Expect::kKeep},
      {"PROMPT", false, "TRUE", Expect::kAsk},       {"PROMPT", true, "TRUE", Expect::kAsk},
      {"always", true, "FALSE", Expect::kOverwrite}, {"never", true, "true", Expect::kKeep},
      {"", true, "FALSE", Expect::kAsk},
  };
  for (const Case& c : cases) {
    // Runs every table row twice, because a silent run must give the same decision without a box.
    for (const bool silent : {false, true}) {
      SCOPED_TRACE(std::string(c.overwrite) + (c.newer ? " newer " : " not newer ") + c.older +
                   (silent ? " silent" : ""));
      FakeMachine machine;
      machine.AddFile(kSource, "new", 0, c.newer ? kV2 : kV1);
      machine.AddFile(kTarget, "old", 0, kV1);
      FakeApplyHost host;
      host.silent = silent;
      host.variables["NATIVE_OVERWRITE"] = c.overwrite;
      host.variables["NATIVE_OVERWRITE_OLDER"] = c.older;
      // The box answers No, so a row that asks in a normal run ends with the target kept.
      host.answers = {BoxAnswer::kNo};

      const OverwriteAnswer answer = AskOverwrite(host, machine, kSource, kTarget);

      EXPECT_FALSE(answer.abort);
      // A silent run never shows the box: what it would have asked is answered Yes and logged.
      const bool asked = c.expect == Expect::kAsk && !silent;
      EXPECT_EQ(host.questions.size(), asked ? 1u : 0u);
      // PROMPT with a newer source in a silent run ends as overwrite, with the four silent log
      // lines below.
      const bool overwrite = c.expect == Expect::kOverwrite || (c.expect == Expect::kAsk && silent);
      EXPECT_EQ(answer.overwrite, overwrite);
      const std::vector<std::string> silentLines = {"        <NATIVE OVERWRITE>", std::string("          < ") + kTarget + " >",
                                                    "          < YES: silent run >", "        </NATIVE OVERWRITE>"};
      EXPECT_EQ(host.lines, c.expect == Expect::kAsk && silent ? silentLines : std::vector<std::string>{});
      // No row writes a variable back, because none of them gets a to-all answer.
      EXPECT_TRUE(host.assignments.empty());
    }
  }
}

// A missing target is written even under NEVER, and no box is shown.
TEST(OverwritePolicy, AMissingTargetIsWrittenWithoutAQuestionWhateverTheVariablesSay) {
  FakeMachine machine;
  machine.AddFile(kSource, "new", 0, kV1);
  FakeApplyHost host;
  host.variables["NATIVE_OVERWRITE"] = "NEVER";
  const OverwriteAnswer answer = AskOverwrite(host, machine, kSource, kTarget);
  EXPECT_TRUE(answer.overwrite);
  EXPECT_FALSE(answer.abort);
  EXPECT_TRUE(host.questions.empty());
}

// Yes and No decide one file only. Yes to all and No to all write ALWAYS or NEVER into
// NATIVE_OVERWRITE. Cancel aborts and sets ZEPH_IsCancelled, with the error processor named as the
// context.
TEST(OverwritePolicy, BoxAnswersAndTheToAllAnswersLastingForTheRun) {
  struct Case {
    BoxAnswer answer;
    bool overwrite;
    bool abort;
    std::vector<FakeApplyHost::Assignment> assignments;
  };
  const Case cases[] = {
      {BoxAnswer::kYes, true, false, {}},
      {BoxAnswer::kNo, false, false, {}},
      {BoxAnswer::kYesToAll, true, false, {{"NATIVE_OVERWRITE", "ALWAYS", "Native Overwrite Processor"}}},
      {BoxAnswer::kNoToAll, false, false, {{"NATIVE_OVERWRITE", "NEVER", "Native Overwrite Processor"}}},
      {BoxAnswer::kCancel, false, true, {{"ZEPH_IsCancelled", "TRUE", "Native Error Processor"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    FakeMachine machine;
    // The source is newer and no variables are set, so the first call always asks.
    machine.AddFile(kSource, "new", 0, kV2);
    machine.AddFile(kTarget, "old", 0, kV1);
    FakeApplyHost host;
    host.answers = {c.answer};
    const OverwriteAnswer answer = AskOverwrite(host, machine, kSource, kTarget);
    EXPECT_EQ(answer.overwrite, c.overwrite);
    EXPECT_EQ(answer.abort, c.abort);
    ASSERT_EQ(host.assignments.size(), c.assignments.size());
    for (std::size_t i = 0; i < c.assignments.size(); ++i) {
      EXPECT_EQ(host.assignments[i].name, c.assignments[i].name);
      EXPECT_EQ(host.assignments[i].value, c.assignments[i].value);
      EXPECT_EQ(host.assignments[i].context, c.assignments[i].context);
    }
    // The next file meets the answer in the variable and is not asked about.
    host.answers = {BoxAnswer::kCancel};
    // The second call answers Cancel if it asks. After a to-all answer it does not ask, so the
    // question count stays at 1 and the same overwrite choice comes back. After Yes or No it asks
    // again, giving 2.
    const OverwriteAnswer next = AskOverwrite(host, machine, kSource, kTarget);
    const bool toAll = c.answer == BoxAnswer::kYesToAll || c.answer == BoxAnswer::kNoToAll;
    EXPECT_EQ(host.questions.size(), toAll ? 1u : 2u);
    if (toAll) {
      EXPECT_EQ(next.overwrite, c.overwrite);
    }
  }
}

// The box text is the target path, the old then the new version and date in blocks separated by
// "\r\r", and finally the question from host.messages. The caption has no entry there, so it stays
// "Overwrite".
TEST(OverwritePolicy, TheBoxShowsBothFilesWithTheMessageTableTextsAndEnglishWhereTheTableHasNone) {
  FakeMachine machine;
  // Times are raw 64-bit file times formatted by the machine's FormatFileTime. The target has no
  // version, which shows as "<no version information>".
  machine.AddFile(kSource, "new", 200'000'000'000'000'000ULL, FileVersion{{1, 2, 3, 4}});
  machine.AddFile(kTarget, "old", 100'000'000'000'000'000ULL, std::nullopt);
  FakeApplyHost host;
  host.variables["NATIVE_OVERWRITE_OLDER"] = "TRUE";
  host.messages[kMsgOverwriteQuestion] = "Diese Datei ersetzen?";
  host.answers = {BoxAnswer::kYes};
  ASSERT_TRUE(AskOverwrite(host, machine, kSource, kTarget).overwrite);
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0].kind, BoxKind::kOverwrite);
  EXPECT_EQ(host.questions[0].caption, "Overwrite");
  EXPECT_EQ(host.questions[0].text, std::string(kTarget) + "\r\rOld file version: <no version information>\rOld file date: " +
                                        machine.FormatFileTime(100'000'000'000'000'000ULL) +
                                        "\r\rNew file version: 1.2.3.4\rNew file date: " +
                                        machine.FormatFileTime(200'000'000'000'000'000ULL) +
                                        "\r\rDiese Datei ersetzen?");
}

TEST(SourceIsNewer, ComparesVersionsPartByPartAndFallsBackToDatesOnlyWhenTheTargetHasNoVersion) {
  constexpr std::uint64_t kEarly = 1'000'000;
  constexpr std::uint64_t kLate = 2'000'000;
  struct Case {
    std::optional<FileVersion> source;
    std::uint64_t sourceTime;
    std::optional<FileVersion> target;
    std::uint64_t targetTime;
    bool newer;
  };
  const Case cases[] = {
      {FileVersion{{1, 2, 3, 4}}, kLate, FileVersion{{1, 2, 3, 4}}, kEarly, false},  // equal is not newer
      {FileVersion{{1, 2, 3, 5}}, kEarly, FileVersion{{1, 2, 3, 4}}, kLate, true},   // the build decides
      {FileVersion{{1, 3, 0, 0}}, kEarly, FileVersion{{1, 2, 9, 9}}, kLate, true},   // major to build order
      {FileVersion{{2, 0, 0, 0}}, kLate, FileVersion{{10, 0, 0, 0}}, kEarly, false},  // numbers, not texts
      {std::nullopt, kLate, FileVersion{{1, 0, 0, 0}}, kEarly, false},               // only the target has one
      {FileVersion{{1, 0, 0, 0}}, kLate, std::nullopt, kEarly, true},                // only the source: dates
      {FileVersion{{9, 0, 0, 0}}, kEarly, std::nullopt, kLate, false},
      {std::nullopt, kLate, std::nullopt, kEarly, true},                             // neither: dates
      {std::nullopt, kLate, std::nullopt, kLate, false},
      {FileVersion{{1, 0, 0, 0}}, kEarly, FileVersion{{0, 0, 0, 0}}, kLate, false},  // 0.0.0.0 is no version
  };
  for (const Case& c : cases) {
    // The case index comes from pointer subtraction on the array.
    SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
    FakeMachine machine;
    machine.AddFile(kSource, "s", c.sourceTime, c.source);
    machine.AddFile(kTarget, "t", c.targetTime, c.target);
    EXPECT_EQ(SourceIsNewer(machine, kSource, kTarget).newer, c.newer);
  }
}

// A missing target gets the version placeholder and "<unknown date>", and it does not make the
// source newer.
TEST(SourceIsNewer, DescribesVersionsAndDatesAndWhatCannotBeRead) {
  FakeMachine machine;
  machine.AddFile(kSource, "s", 5'000'000, FileVersion{{0, 0, 0, 0}});
  const NewerCheck check = SourceIsNewer(machine, kSource, "C:\\App\\missing.dll");
  EXPECT_EQ(check.source.version, "<no version information>");
  EXPECT_EQ(check.source.date, machine.FormatFileTime(5'000'000));
  EXPECT_EQ(check.target.version, "<no version information>");
  EXPECT_EQ(check.target.date, "<unknown date>");
  EXPECT_FALSE(check.newer);
}

// RETRY and IGNORE (in any case) answer without a box. ABORT aborts and sets ZEPH_IsCancelled,
// even in a silent run. PROMPT in a silent run ignores the error. Otherwise the box decides: Yes
// retries, No ignores, the to-all answers write RETRY or IGNORE back, and Cancel aborts. An empty
// policy asks.
TEST(ErrorPolicy, AnswersFromTheVariableTheSilentRunAndTheBox) {
  struct Case {
    const char* policy;
    bool silent;
    BoxAnswer box;
    bool retry;
    bool abort;
    bool asked;
    std::vector<FakeApplyHost::Assignment> assignments;
  };
  const FakeApplyHost::Assignment cancelled{"ZEPH_IsCancelled", "TRUE", "Native Error Processor"};
  const Case cases[] = {
      {"RETRY", false, BoxAnswer::kCancel, true, false, false, {}},
      {"ignore", false, BoxAnswer::kCancel, false, false, false, {}},
      {"ABORT", false, BoxAnswer::kYes, false, true, false, {cancelled}},
      {"ABORT", true, BoxAnswer::kYes, false, true, false, {cancelled}},
      {"PROMPT", true, BoxAnswer::kCancel, false, false, false, {}},
      {"PROMPT", false, BoxAnswer::kYes, true, false, true, {}},
      {"PROMPT", false, BoxAnswer::kNo, false, false, true, {}},
      {"PROMPT", false, BoxAnswer::kYesToAll, true, false, true, {{"NATIVE_ERROR", "RETRY", "Native Error Processor"}}},
      {"PROMPT", false, BoxAnswer::kNoToAll, false, false, true, {{"NATIVE_ERROR", "IGNORE", "Native Error Processor"}}},
      {"PROMPT", false, BoxAnswer::kCancel, false, true, true, {cancelled}},
      {"", false, BoxAnswer::kNo, false, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.policy << " silent " << c.silent << " box " << static_cast<int>(c.box));
    FakeApplyHost host;
    host.variables["NATIVE_ERROR"] = c.policy;
    host.silent = c.silent;
    host.answers = {c.box};
    // Code 5 is nonzero, so it counts as a failure. The box text adds "\r\rWould you like to try
    // again?" to the message.
    const auto answer = AskError(host, "Access is denied.\r\rC:\\App\\app.dll", 5);
    EXPECT_EQ(answer.retry, c.retry);
    EXPECT_EQ(answer.abort, c.abort);
    ASSERT_EQ(host.questions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(host.questions[0].kind, BoxKind::kError);
      EXPECT_EQ(host.questions[0].text, "Access is denied.\r\rC:\\App\\app.dll\r\rWould you like to try again?");
      EXPECT_EQ(host.questions[0].caption, "Error");
    }
    ASSERT_EQ(host.assignments.size(), c.assignments.size());
    for (std::size_t i = 0; i < c.assignments.size(); ++i) {
      EXPECT_EQ(host.assignments[i].name, c.assignments[i].name);
      EXPECT_EQ(host.assignments[i].value, c.assignments[i].value);
      EXPECT_EQ(host.assignments[i].context, c.assignments[i].context);
    }
    // Every failure is in the log; one that a silent run ignored says so.
    std::vector<std::string> lines = {"        <NATIVE ERROR>", "          < Access is denied.\r\rC:\\App\\app.dll >"};
    // Only a silent run that did not abort gets the IGNORED line. A silent ABORT logs just the
    // opening and closing lines.
    if (c.silent && !c.abort) lines.push_back("          < IGNORED: silent run >");
    lines.push_back("        </NATIVE ERROR>");
    EXPECT_EQ(host.lines, lines);
  }
}

// Code 0 returns neither retry nor abort, and leaves no log line and no question. Code -1 is asked
// about like any other failure.
TEST(ErrorPolicy, CodeZeroIsIgnoredWithoutATraceAndMinusOneIsAskedLikeAnyFailure) {
  FakeApplyHost host;
  host.answers = {BoxAnswer::kNo};
  const auto ignored = AskError(host, "unknown type", 0);
  EXPECT_FALSE(ignored.retry);
  EXPECT_FALSE(ignored.abort);
  EXPECT_TRUE(host.lines.empty());
  EXPECT_TRUE(host.questions.empty());
  (void)AskError(host, "Unable to create shortcut\r\rC:\\Links\\App.lnk", -1);
  EXPECT_EQ(host.questions.size(), 1u);
}

// Uses the host, state and machine members that ApplyFixture provides.
class RetryLoop : public ApplyFixture {};

// WithRetry repeats the step while the error answer is retry. Traces: two failures and Yes, Yes
// give 3 calls and success. Five failures with Yes then No give 2 calls and no success. Cancel
// gives 1 call and aborted. No failures give 1 call and no question.
TEST_F(RetryLoop, RepeatsWhileTheAnswerIsRetryAndStopsAtOnceOnAbort) {
  ApplyContext context(host, state, machine);
  struct Case {
    std::vector<BoxAnswer> answers;
    int failures;  // the change fails this many times before it works
    int calls;
    bool ok;
    bool aborted;
  };
  const Case cases[] = {
      {{BoxAnswer::kYes, BoxAnswer::kYes}, 2, 3, true, false},
      {{BoxAnswer::kYes, BoxAnswer::kNo}, 5, 2, false, false},
      {{BoxAnswer::kCancel}, 5, 1, false, true},
      {{}, 0, 1, true, false},
  };
  for (const Case& c : cases) {
    // The fixture's host is shared by all cases, so the answers and recorded questions are reset
    // each time.
    host.answers.assign(c.answers.begin(), c.answers.end());
    host.questions.clear();
    int calls = 0;
    const StepResult result = context.WithRetry(
        [&] { return ++calls > c.failures ? kOk : kErrorAccessDenied; }, std::string_view("C:\\App\\app.dll"));
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.aborted, c.aborted);
    if (!host.questions.empty()) {
      // The question uses the machine's text for the error code, followed by the path passed to
      // WithRetry.
      EXPECT_EQ(host.questions[0].text, machine.ErrorText(kErrorAccessDenied) +
                                            "\r\rC:\\App\\app.dll\r\rWould you like to try again?");
    }
  }
}

}  // namespace
}  // namespace vantrel::native
