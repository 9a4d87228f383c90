// "Write Registry": every value type in both registry views, the multi-string join, the integer
// that is not one, the undo record, the log line and the progress step; and the nested writes
// other commands make.

#include <gtest/gtest.h>

#include "apply_fixture.h"
#include "vantrel/native/undo_log.h"

namespace vantrel::native {
namespace {

using namespace std::string_literals;

constexpr const char* kKey = "Software\\Vantrel";

// The fields are: the no-undo flag, the root, key, name, data and type. The root text "2" is read
// as the local machine root, which is where the tests below look.
std::vector<std::string> Values(std::string name, std::string data, std::string type, std::string noUndo = "FALSE") {
  return {std::move(noUndo), "2", kKey, std::move(name), std::move(data), std::move(type)};
}

class WriteRegistry : public ApplyFixture {};

// INTEGER is stored as four little-endian bytes, so 42 gives 2a 00 00 00 and -1 gives four ff
// bytes. BINARY reads hex pairs in either case.
TEST_F(WriteRegistry, WritesEveryTypeIntoTheViewOfTheRecordsBitnessOnly) {
  struct Case {
    const char* type;
    const char* data;
    RegistryData expected;
  };
  const Case cases[] = {
      {"STRING", "hello", {regtype::kString, "hello\0"s}},
      {"STRING", "", {regtype::kString, "\0"s}},
      {"EXPANDSTRING", "%TEMP%\\x", {regtype::kExpandString, "%TEMP%\\x\0"s}},
      {"INTEGER", "42", {regtype::kDword, "\x2a\0\0\0"s}},
      {"INTEGER", "-1", {regtype::kDword, "\xff\xff\xff\xff"s}},
      {"INTEGER", "2147483647", {regtype::kDword, "\xff\xff\xff\x7f"s}},
      {"BINARY", "0aFF10", {regtype::kBinary, "\x0a\xff\x10"s}},
      {"BINARY", "0a1", {regtype::kBinary, "\x0a"s}},        // a lone digit is dropped
      {"BINARY", "0azz10", {regtype::kBinary, "\x0a"s}},     // the conversion stops at a non-digit
      {"APPEND", "b", {regtype::kMultiString, "b\0\0"s}},   // no value yet: the data alone
      {"PREPEND", "b", {regtype::kMultiString, "b\0\0"s}},
  };
  for (const char* bitness : {"Win32", "x64"}) {
    const bool view64 = std::string_view(bitness) == "x64";
    for (const Case& c : cases) {
      // Each name carries the case index and bitness, so no case can see a value left by another.
      const std::string name = std::string(c.type) + "." + std::to_string(&c - cases) + "." + bitness;
      SCOPED_TRACE(name);
      ASSERT_EQ(Immediate("Write Registry", Values(name, c.data, c.type), bitness), kOutcomeDone);
      EXPECT_EQ(Value(kKey, name, view64, RegistryRoot::kLocalMachine), c.expected);
      // The value must be absent from the other view, so a write never lands in both.
      EXPECT_EQ(Value(kKey, name, !view64, RegistryRoot::kLocalMachine), std::nullopt);
    }
  }
  // None of these valid writes may raise a question box.
  EXPECT_TRUE(host.questions.empty());
}

TEST_F(WriteRegistry, AppendAndPrependJoinAnExistingMultiStringItemByItem) {
  struct Case {
    RegistryData existing;
    const char* type;
    RegistryData expected;
  };
  // Existing lists end in one or two NULs. Either form is split into items, and the new item is
  // added as one more item.
  const Case cases[] = {
      {{regtype::kMultiString, "a\0\0"s}, "APPEND", {regtype::kMultiString, "a\0b\0\0"s}},
      {{regtype::kMultiString, "a\0\0"s}, "PREPEND", {regtype::kMultiString, "b\0a\0\0"s}},
      {{regtype::kMultiString, "a\0c\0\0"s}, "APPEND", {regtype::kMultiString, "a\0c\0b\0\0"s}},
      {{regtype::kMultiString, "a\0"s}, "APPEND", {regtype::kMultiString, "a\0b\0\0"s}},  // one terminator only
      {{regtype::kMultiString, "\0"s}, "APPEND", {regtype::kMultiString, "b\0\0"s}},      // empty list: no empty item
      {{regtype::kString, "a\0"s}, "APPEND", {regtype::kMultiString, "b\0\0"s}},          // not a list: replaced
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
    // The same "List" value is reset before each case, so each case starts only from its own
    // existing data.
    ASSERT_EQ(machine.WriteValue(RegistryRoot::kLocalMachine, kKey, "List", c.existing), kOk);
    ASSERT_EQ(Immediate("Write Registry", Values("List", "b", c.type)), kOutcomeDone);
    EXPECT_EQ(Value(kKey, "List", false, RegistryRoot::kLocalMachine), c.expected);
  }
}

TEST_F(WriteRegistry, AnIntegerThatIsNotOneAsksWithError1700AndAnIgnoredFailureDropsItsUndoRecord) {
  // Yes retries the failed write and asks again; No then ignores the failure. The record is still
  // Done, but nothing is written.
  host.answers = {BoxAnswer::kYes, BoxAnswer::kNo};
  EXPECT_EQ(Immediate("Write Registry", Values("Count", "12a", "INTEGER")), kOutcomeDone);
  ASSERT_EQ(host.questions.size(), 2u);  // asked again after the retry
  // The box text is the error text, two CRs, the path with name and data joined by backslashes,
  // two CRs, then the retry question.
  EXPECT_EQ(host.questions[0].text, machine.ErrorText(kErrorInvalidNumber) +
                                        "\r\rHKEY_LOCAL_MACHINE\\Software\\Vantrel\\Count\\12a"
                                        "\r\rWould you like to try again?");
  EXPECT_EQ(Value(kKey, "Count", false, RegistryRoot::kLocalMachine), std::nullopt);
  EXPECT_TRUE(state.pendingUndo.empty());
  EXPECT_EQ(host.lines.back(), "      </NATIVE INSTALL>");
}

TEST_F(WriteRegistry, CancelInTheErrorBoxFailsTheRecordWithoutItsClosingLine) {
  // FailNext makes the next write under kKey fail with access denied.
  machine.FailNext(kKey, kErrorAccessDenied);
  host.answers = {BoxAnswer::kCancel};
  EXPECT_EQ(Immediate("Write Registry", Values("Name", "data", "STRING")), kOutcomeFailed);
  EXPECT_EQ(host.variables["ZEPH_IsCancelled"], "TRUE");
  // The error block is logged, but "</Write Registry>" is missing; the outer INSTALL lines still
  // open and close.
  EXPECT_EQ(host.lines, (std::vector<std::string>{"      <NATIVE INSTALL>", "        <Write Registry>",
                                                  "        <NATIVE ERROR>",
                                                  "          < " + machine.ErrorText(kErrorAccessDenied) +
                                                      "\r\rHKEY_LOCAL_MACHINE\\Software\\Vantrel\\Name\\data >",
                                                  "        </NATIVE ERROR>", "      </NATIVE INSTALL>"}));
}

TEST_F(WriteRegistry, AnUnknownTypeWritesNothingLeavesNoUndoRecordAndAsksNothing) {
  // An unknown type is skipped before the key is opened, so even the key is never created.
  EXPECT_EQ(Immediate("Write Registry", Values("Name", "1", "QWORD")), kOutcomeDone);
  EXPECT_EQ(Value(kKey, "Name", false, RegistryRoot::kLocalMachine), std::nullopt);
  EXPECT_FALSE(machine.HasKey(RegistryRoot::kLocalMachine, kKey, false));
  EXPECT_TRUE(state.pendingUndo.empty());
  EXPECT_TRUE(host.questions.empty());
}

TEST_F(WriteRegistry, LogsTheChangeWithItsIndentationAndCountsItsWeight) {
  host.variables["NATIVE_PROGRESS"] = "100";
  state.progressMaximum = 10000;
  // The root "1" is read as HKEY_CURRENT_USER. The key keeps its trailing backslash.
  ASSERT_EQ(Immediate("Write Registry", {"FALSE", "1", "Software\\Vantrel\\", "Path", "C:\\App", "STRING"}),
            kOutcomeDone);
  EXPECT_EQ(host.lines, (std::vector<std::string>{"      <NATIVE INSTALL>", "        <Write Registry>",
                                                  "        < HKEY_CURRENT_USER\\Software\\Vantrel\\PathC:\\App >",
                                                  "        </Write Registry>", "      </NATIVE INSTALL>"}));
  ASSERT_EQ(host.published.size(), 1u);
  // The published text joins with backslashes but does not double the key's trailing one.
  EXPECT_EQ(host.published[0].text, "HKEY_CURRENT_USER\\Software\\Vantrel\\Path\\C:\\App");
  EXPECT_EQ(host.published[0].minimum, 1);
  EXPECT_EQ(host.published[0].maximum, 10000);
  // The write adds a weight of 512 to the NATIVE_PROGRESS it read: 100 + 512 = 612.
  EXPECT_EQ(host.published[0].position, 612);
  EXPECT_EQ(host.variables["NATIVE_PROGRESS"], "612");

  host.variables["NATIVE_PROGRESS"] = "not a number";
  ASSERT_EQ(Immediate("Write Registry", {"FALSE", "1", "Software\\Vantrel", "", "x", "STRING"}), kOutcomeDone);
  EXPECT_EQ(host.published.back().text, "HKEY_CURRENT_USER\\Software\\Vantrel\\x");  // no value name, no "\"
  // A NATIVE_PROGRESS that does not parse counts from 0, so the result is 0 + 512 = 512.
  EXPECT_EQ(host.variables["NATIVE_PROGRESS"], "512");
}

TEST_F(WriteRegistry, AStopRequestFailsTheRecordBeforeAnythingIsWritten) {
  host.stop = [] { return true; };
  EXPECT_EQ(Immediate("Write Registry", Values("Name", "data", "STRING")), kOutcomeFailed);
  EXPECT_FALSE(machine.HasKey(RegistryRoot::kLocalMachine, kKey, false));
  EXPECT_TRUE(state.pendingUndo.empty());
}

TEST_F(WriteRegistry, AddsItsUndoRecordUnlessTheRecordOrTheLoggingSwitchSaysNot) {
  ASSERT_EQ(Immediate("Write Registry", Values("A", "1", "STRING"), "x64"), kOutcomeDone);
  ASSERT_EQ(state.pendingUndo.size(), 1u);
  // The undo of a write is a "Delete Registry" record in the writing record's bitness. Its comma
  // text starts with the root handle text, the key and the name.
  EXPECT_EQ(state.pendingUndo[0].operation, "Delete Registry");
  EXPECT_EQ(state.pendingUndo[0].bitness, "x64");
  const auto items = script::ParseCommaText(state.pendingUndo[0].data);
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 3),
            (std::vector<std::string>{RootHandleText(RegistryRoot::kLocalMachine), kKey, "A"}));

  // This record's no-undo flag is TRUE, so it adds no undo record.
  ASSERT_EQ(Immediate("Write Registry", Values("B", "1", "STRING", "TRUE")), kOutcomeDone);
  // The lower-case "false" also turns off undo records, but the value itself is still written.
  host.variables["NATIVE_LOGGING"] = "false";
  ASSERT_EQ(Immediate("Write Registry", Values("C", "1", "STRING")), kOutcomeDone);
  EXPECT_EQ(state.pendingUndo.size(), 1u);
  EXPECT_TRUE(Value(kKey, "C", false, RegistryRoot::kLocalMachine).has_value());
}

TEST_F(WriteRegistry, NestedWritesCountNoProgressAndGiveTheCallerItsRecordBack) {
  ApplyContext context(host, state, machine);
  context.operation = "Create File Type";
  context.values = {"App.Document", "C:\\App\\app.exe"};
  // The last argument false keeps undo for this write; the integer below passes true and so leaves
  // none.
  ASSERT_TRUE(WriteRegistryString(context, RegistryRoot::kClassesRoot, "App.Document", "", "App Document", false));
  ASSERT_TRUE(WriteRegistryInteger(context, RegistryRoot::kLocalMachine, kKey, "UsageCount", 3, true));
  EXPECT_EQ(machine.Value(RegistryRoot::kClassesRoot, "App.Document", "", false), Sz("App Document"));
  EXPECT_EQ(Value(kKey, "UsageCount", false, RegistryRoot::kLocalMachine),
            (RegistryData{regtype::kDword, "\x03\0\0\0"s}));
  // Nested writes publish no progress, so NATIVE_PROGRESS stays "0".
  EXPECT_EQ(host.variables["NATIVE_PROGRESS"], "0");
  EXPECT_EQ(state.pendingUndo.size(), 1u);  // the integer was written without undo
  // The nested writes must give back the caller's operation, values and nested flag as they found
  // them.
  EXPECT_EQ(context.operation, "Create File Type");
  EXPECT_EQ(context.values, (std::vector<std::string>{"App.Document", "C:\\App\\app.exe"}));
  EXPECT_FALSE(context.nested);
  // The caller's own progress still counts after the nested writes.
  ASSERT_TRUE(context.ReportProgress("App.Document", 5120));
  EXPECT_EQ(host.variables["NATIVE_PROGRESS"], "5120");
}

}  // namespace
}  // namespace vantrel::native
