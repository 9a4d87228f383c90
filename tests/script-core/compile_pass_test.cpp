/*
 * Checks the script compile pass. Each test builds a script from Command values, runs
 * CompileScript over it with a variable store, and inspects the CompileResult: the index in
 * result, the message, the execution states and the collected labels. The rejections form one
 * table run as a parameterised suite, named after each case's description. The pass runs its
 * checks in a fixed order and stops at the first failure: block nesting, End/Wend/Until/Next
 * counts, labels, per-command checks, then wizard-loop content. Later tests also cover the
 * predefined variables the pass puts into the store and the file-name rule.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "script_builder.h"
#include "vantrel/script/compile_pass.h"
#include "vantrel/script/file_name.h"

namespace vantrel::script {
namespace {

using ::testing::ElementsAre;
using testing::BuildScript;
using testing::Command;

// Conditions on a predefined variable pass the per-command check, so block tests see only blocks.
const std::vector<std::string> kCond = {"TARGETDIR", "0", "", ""};
// Commands without parameters, or with kCond, so that a block test can only fail on its block
// structure.
const Command kIf{"If", kCond};
const Command kEnd{"End"};
const Command kWhile{"While", kCond};
const Command kWend{"Wend"};
const Command kRepeat{"Repeat"};
const Command kUntil{"Until", kCond};
const Command kNext{"Next"};
// The loop variable comes first, then "," as the separator and "a,b" as the list, so the variable
// is declared while the loop is open.
Command ForEach(std::string variable) { return {"For Each", {std::move(variable), ",", "a,b"}}; }
// The third field marks the command disabled, which the label tests use to show that disabled
// labels still register.
Command Label(std::string name, bool disabled = false) { return {"Label", {std::move(name)}, disabled}; }
// Read Registry's first parameter is a result variable, so Read declares the name and Use, through
// Convert Path, must find it defined.
Command Read(std::string variable) { return {"Read Registry", {std::move(variable), "HKLM", "key", "value"}}; }
Command Use(std::string variable) { return {"Convert Path", {std::move(variable)}}; }

// Each call builds a fresh script. The one-argument overload also brings a fresh store, and the
// two-argument one lets a test look at the store afterwards.
CompileResult Compile(const std::vector<Command>& commands, TVariableManager& store) {
  return CompileScript(BuildScript(commands), store);
}
CompileResult Compile(const std::vector<Command>& commands) {
  TVariableManager store;
  return Compile(commands, store);
}

// index is the position of the failing command, counted from 0, or kCompileCountMismatch when a
// count check fails. In that case no single command is to blame.
struct RejectCase {
  std::string what;
  std::vector<Command> commands;
  std::int64_t index;
  std::string message;
};

// Makes gtest print only the description when a case fails, instead of the bytes of the struct.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.what; }

class Rejected : public ::testing::TestWithParam<RejectCase> {};

TEST_P(Rejected, IndexAndMessage) {
  const RejectCase& c = GetParam();
  const CompileResult r = Compile(c.commands);
  EXPECT_FALSE(r.Accepted());
  EXPECT_EQ(r.result, c.index);
  // result carries the index on rejection, so both the place and the text of the error are pinned.
  EXPECT_EQ(r.message, c.message);
}

const std::string kSyntaxMessage =
    "Syntax error in expression. Please review the help topic \"Evaluate Expression\" for the correct syntax.";
// The two sentences are joined by a bare CR, not CR LF, and the comparison is exact.
const std::string kTargetMessage =
    "A target folder must be specified for files that are being installed.\r"
    "The value $TARGETDIR$ represents the destination folder chosen by the user.";

INSTANTIATE_TEST_SUITE_P(
    Messages, Rejected,
    ::testing::Values(
        // Block check.
        RejectCase{"second End pops an empty If stack", {kIf, kEnd, kEnd}, 2,
                   "IF conditional closed outside of IF conditional scope"},
        RejectCase{"End crosses a While", {kIf, kWhile, kEnd, kWend}, 2, "IF conditional closed outside of LOOP scope"},
        RejectCase{"Wend crosses an If", {kWhile, kIf, kWend, kEnd}, 2,
                   "WHILE loop closed outside of CONDITIONAL or REPEAT or FOR EACH loop scope"},
        RejectCase{"Wend without While", {kWend}, 0, "WHILE loop closed outside of WHILE loop scope"},
        RejectCase{"Until crosses a For Each", {kRepeat, ForEach("I"), kUntil, kNext}, 2,
                   "REPEAT loop closed outside of CONDITIONAL or WHILE or FOR EACH loop scope"},
        RejectCase{"Until without Repeat", {kUntil}, 0, "REPEAT loop closed outside of REPEAT loop scope"},
        RejectCase{"Next crosses a Repeat", {ForEach("I"), kRepeat, kNext, kUntil}, 2,
                   "FOR EACH loop closed outside of CONDITIONAL or REPEAT or WHILE loop scope"},
        RejectCase{"Next without For Each", {kNext}, 0, "FOR EACH loop closed outside of FOR EACH loop scope"},
        RejectCase{"nested For Each reuses its variable", {ForEach("I"), ForEach("i"), kNext, kNext}, 1,
                   "FOR EACH variable re-used inside nested FOR EACH loop"},
        RejectCase{"Break after a complete loop", {kWhile, kWend, {"Break"}}, 2,
                   "Break not allowed outside of LOOP scope"},
        RejectCase{"Continue inside an If only", {kIf, {"Continue"}, kEnd}, 1,
                   "Continue not allowed outside of LOOP scope"},
        RejectCase{"Label inside an If", {kIf, Label("A"), kEnd}, 1,
                   "LABEL statements cannot be nested inside loops/conditionals"},
        RejectCase{"Label inside a wizard loop", {{"Wizard Loop"}, Label("A"), kEnd}, 1,
                   "LABEL statements cannot be nested inside loops/conditionals"},
        // Count check.
        RejectCase{"If without End", {kIf}, kCompileCountMismatch, "Insufficient END statements"},
        RejectCase{"wizard flag lets a second End through", {{"Wizard Loop"}, kEnd, kEnd}, kCompileCountMismatch,
                   "Too many END statements"},
        RejectCase{"If counts before While", {kWhile, kIf}, kCompileCountMismatch, "Insufficient END statements"},
        RejectCase{"While without Wend", {kWhile}, kCompileCountMismatch, "Insufficient WEND statements"},
        RejectCase{"Repeat without Until", {kRepeat}, kCompileCountMismatch, "Insufficient UNTIL statements"},
        RejectCase{"For Each without Next", {ForEach("I")}, kCompileCountMismatch, "Insufficient NEXT statements"},
        // Labels.
        RejectCase{"Label defined twice in any case", {Label("Start"), Label("START")}, 1, "LABEL re-defined: START"},
        RejectCase{"disabled Label still registers", {Label("a", true), Label("A")}, 1, "LABEL re-defined: A"},
        RejectCase{"GoTo an undefined label", {Label("Here"), {"GoTo Label", {"There"}}}, 1, "LABEL undefined: There"},
        // Per-command checks.
        RejectCase{"result variable missing", {Read("")}, 0, "Variable required"},
        RejectCase{"read before the declaring command", {Use("MINE"), Read("MINE")}, 0, "Variable not defined: MINE"},
        RejectCase{"Known takes the text as written", {Use("$TARGETDIR$")}, 0, "Variable not defined: $TARGETDIR$"},
        RejectCase{"For Each over an existing variable", {ForEach("TARGETDIR"), kNext}, 0,
                   "FOR EACH variable previously defined outside FOR EACH loop"},
        RejectCase{"For Each variable is gone after Next", {ForEach("ITEM"), Use("ITEM"), kNext, Use("ITEM")}, 3,
                   "Variable not defined: ITEM"},
        RejectCase{"For Each without variable", {ForEach(""), kNext}, 0, "Variable required"},
        RejectCase{"expression syntax", {{"Evaluate Expression", {"$A$ == $B$", "R"}}}, 0, kSyntaxMessage},
        RejectCase{"expression result variable checked first", {{"Evaluate Expression", {"$A$ == $B$", ""}}}, 0,
                   "Variable required"},
        RejectCase{"Display Dialog without name", {{"Display Dialog", {"", "BUTTON"}}}, 0, "Dialog name not specified"},
        RejectCase{"Display Dialog reads an undefined variable", {{"Display Dialog", {"Welcome", "", "", "$NOPE$"}}},
                   0, "Variable not defined: $NOPE$"},
        RejectCase{"Delete Files without mode", {{"Delete Files", {"*.tmp", "$TARGETDIR$", "FALSE", "yes"}}}, 0,
                   "At least one delete mode must be selected"},
        RejectCase{"Install Files without target", {{"Install Files", {"a.txt", "src", ""}}}, 0, kTargetMessage},
        RejectCase{"Web Media Block with an illegal name", {{"Web Media Block", {"disk:1", "http://x/"}}}, 0,
                   "Web Media Block name must be a legal file name"},
        RejectCase{"Web Media Block without name", {{"Web Media Block", {"", ""}}}, 0,
                   "Web Media Block name must be a legal file name"},
        RejectCase{"Web Media Block without URL", {{"Web Media Block", {"disk1", ""}}}, 0,
                   "Web Media Block must have at least one download URL"},
        RejectCase{"Web Media Block URL message wins", {{"Web Media Block", {"disk|1", ""}}}, 0,
                   "Web Media Block must have at least one download URL"},
        RejectCase{"Mathematics without result", {{"Mathematics", {"1", "2", "0", ""}}}, 0, "Variable required"},
        RejectCase{"Parse String without results", {{"Parse String", {"a,b", ",", "", ""}}}, 0, "Variable required"},
        RejectCase{"Set Variable without name", {{"Set Variable", {"$ZEPH$ZEPH$TRUE", "1"}}}, 0, "Variable required"},
        RejectCase{"System Restore on without result", {{"System Restore", {"true", "Install", ""}}}, 0,
                   "Variable required"},
        RejectCase{"If without variable", {{"If", {"", "5", "", ""}}, kEnd}, 0, "Variable required"},
        RejectCase{"If on an undefined variable", {{"If", {"$NOPE$", "0", "x", ""}}, kEnd}, 0,
                   "Variable not defined: $NOPE$"},
        RejectCase{"If names parameter 3 when both fail", {{"If", {"NOPE", "0", "$NADA$", ""}}, kEnd}, 0,
                   "Variable not defined: $NADA$"},
        RejectCase{"Until checks its condition", {kRepeat, {"Until", {"NOPE", "1", "", ""}}}, 1,
                   "Variable not defined: NOPE"},
        RejectCase{"Else If checks its condition", {kIf, {"Else If", {"NOPE", "1", "", ""}}, kEnd}, 1,
                   "Variable not defined: NOPE"},
        // Wizard loop content.
        RejectCase{"Set Variable inside a wizard loop",
                   {{"Wizard Loop"}, {"Display Dialog", {"Welcome"}}, {"Set Variable", {"X", "1"}}, kEnd}, 2,
                   "Statements other than DISPLAY DIALOG not allowed inside WIZARD LOOP"}),
    [](const auto& info) {
      std::string name;
      // Any character that is not a letter or digit becomes an underscore, turning each
      // description into a valid test name. The descriptions must therefore stay unique after that
      // change.
      for (char c : info.param.what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Each pair of checks gets a script that breaks both of them, so only the order decides which
// message wins. For example, {Read(""), kWend} gives index 1: the block check finds the Wend
// before the missing name at index 0 is checked.
TEST(CompilePass, ChecksRunInOrderAndStopAtTheFirstError) {
  // The block check sees the Wend before the per-command check sees the earlier missing name.
  EXPECT_EQ(Compile({Read(""), kWend}).result, 1);
  // Counts come before labels and per-command checks.
  EXPECT_EQ(Compile({Read(""), Label("A"), Label("A"), kIf}).message, "Insufficient END statements");
  // Labels come before per-command checks, even later ones.
  EXPECT_EQ(Compile({Read(""), Label("A"), Label("A")}).message, "LABEL re-defined: A");
  // Per-command checks come before the wizard-loop content check.
  const CompileResult r = Compile({{"Wizard Loop"}, Read(""), kEnd});
  // The wizard loop holds a Read Registry, which the content check would also reject, but the
  // per-command failure at index 1 is reported first.
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.message, "Variable required");
  // Among commands, the first one fails.
  EXPECT_EQ(Compile({Use("A"), Read("")}).result, 0);
}

// Each script must be accepted with the success message. The trailing comments explain the less
// obvious ones: a finished loop frees its variable, the GoTo is checked only after all labels are
// collected, code 5 tests whether a variable exists, and an unparsable expression passes without
// an error.
TEST(CompilePass, AcceptsWellFormedScripts) {
  const std::vector<std::vector<Command>> scripts = {
      {},
      {{"Wizard Loop"}, {"Display Dialog", {"Welcome", "BUTTON"}}, {"Comment"}, {"Ignore"}, kEnd, Use("BUTTON")},
      {kIf, {"Else If", {"TARGETDIR", "5", "", ""}}, {"Else"}, kEnd},
      {kWhile, kRepeat, ForEach("I"), {"Break"}, {"Continue"}, Use("I"), kNext, kUntil, kWend},
      {ForEach("I"), kNext, ForEach("I"), kNext},  // a finished loop frees its variable
      {{"GoTo Label", {"end"}}, Label("End")},      // labels are collected before the GoTo is checked
      {{"If", {"UNDEFINED", "5", "", ""}}, kEnd},   // existence test of an undefined variable
      {{"If", {"$TARGETDIR$", "0", "$SUPPORTDIR$", ""}}, kEnd},
      {{"If", {"TARGETDIR", "0", "not $A$ reference", ""}}, kEnd},
      {kIf, {"Wizard Loop"}, {"Display Dialog", {"D"}}, kEnd, kEnd},  // the wizard flag absorbs the If's End
      {{"Mathematics", {"7", "", "14", ""}}, {"Mathematics", {"1", "2", "13", ""}}},
      {{"Mathematics", {"1", "2", "0", "$SUM$"}}, Use("SUM")},
      {{"Parse String", {"a,b", ",", "", "$RIGHT$"}}, Use("RIGHT")},
      {{"System Restore", {"FALSE", "Install", ""}}},
      {{"Evaluate Expression", {"$A$ = $B$ and", "R"}}, Use("R")},  // empty result, not ERROR
      {{"Web Media Block", {"disk 1.part", "http://x/"}}},
      {{"Delete Files", {"*.tmp", "$TARGETDIR$", "", "-1"}}},
      {{"Set Variable", {"$NEWVAR$", "1"}}, Use("NEWVAR")},
      {Read("$lower$"), Use("LOWER"), Use("lower")},
      // Disabled commands are left out of every check but the label collection.
      {kIf, {"End", {}, true}, kEnd},
      {{"Read Registry", {""}, true}, {"Wend", {}, true}},
  };
  // The failure message shows the script's index in the list, plus the index and message the pass
  // returned.
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    const CompileResult r = Compile(scripts[i]);
    EXPECT_TRUE(r.Accepted()) << "script " << i << ": " << r.result << " " << r.message;
    EXPECT_EQ(r.message, "Script compiled successfully");
  }
}

TEST(CompilePass, PersistedVariablesAreKnownEverywhere) {
  // A Set Variable name ending in $ZEPH$ZEPH$TRUE makes the variable known everywhere, even before
  // that command. This holds with the name in any case, wrapped in dollar signs, or with the
  // command disabled. The same ending with FALSE does not.
  EXPECT_TRUE(Compile({Use("KEEP"), {"Set Variable", {"keep$ZEPH$ZEPH$TRUE", "1"}}}).Accepted());
  EXPECT_TRUE(Compile({Use("KEEP"), {"Set Variable", {"$KEEP$$ZEPH$ZEPH$TRUE", "1"}, true}}).Accepted());
  EXPECT_EQ(Compile({Use("KEEP"), {"Set Variable", {"KEEP$ZEPH$ZEPH$FALSE", "1"}}}).message,
            "Variable not defined: KEEP");
}

TEST(CompilePass, ExecutionStatesAndLabels) {
  const CompileResult r = Compile({
      {"Install Files", {"a.txt", "src", "$TARGETDIR$"}},
      {"Comment"},
      {"Write Registry", {}, true},
      {"Create Folder", {"$TARGETDIR$\\x"}},
      {"Delete Files", {"*.tmp", "$TARGETDIR$", "TRUE", ""}},
      Label("first"),
      Label("Second", true),
  });
  ASSERT_TRUE(r.Accepted()) << r.message;
  // Enabled commands that do something start as "FALSE". Comments, disabled commands and labels
  // get "SKIP", with one state per command in script order.
  EXPECT_THAT(r.executionStates, ElementsAre("FALSE", "SKIP", "SKIP", "FALSE", "FALSE", "SKIP", "SKIP"));
  // Labels are kept upper-cased, and the disabled one is collected too.
  EXPECT_THAT(r.labels, ElementsAre("FIRST", "SECOND"));
}

// A name left in the store from before is not known to the pass, so the store is cleared first.
// The pass then seeds all 78 predefined names. Some get default values, and TARGETDIR exists with
// the empty value.
TEST(CompilePass, StartsFromAClearedStoreWithThePredefinedNames) {
  TVariableManager store;
  store.Set("LEFTOVER", "1");
  EXPECT_EQ(Compile({Use("LEFTOVER")}, store).message, "Variable not defined: LEFTOVER");

  std::vector<Command> useAll;
  for (const auto& d : CompilePredefinedVariables()) useAll.push_back(Use(std::string(d.name)));
  EXPECT_EQ(useAll.size(), 78u);
  ASSERT_TRUE(Compile(useAll, store).Accepted());
  EXPECT_EQ(store.Get("NATIVE_ROLLBACK"), "TRUE");
  EXPECT_EQ(store.Get("NATIVE_ERROR"), "PROMPT");
  EXPECT_EQ(store.Get("NATIVE_PROGRESS"), "0");
  EXPECT_EQ(store.Get("SETUPPATH"), "FALSE");
  EXPECT_TRUE(store.Exists("TARGETDIR"));
  EXPECT_EQ(store.Get("TARGETDIR"), "");
}

// Rejects the empty name, path separators, colon, wildcards, quote, angle brackets, pipe and
// control characters including tab and NUL. Dollar signs, blanks, dots and a trailing dot are
// allowed. 255 characters is the longest accepted, so 256 fails.
TEST(LegalFileName, Table) {
  struct {
    std::string_view name;
    bool legal;
  } cases[] = {{"disk1", true},       {"disk 1.part", true}, {"$MEDIA$", true},  {"name.", true},
               {"", false},           {"a/b", false},        {"a\\b", false},  {"c:", false},
               {"a*", false},         {"a?", false},         {"\"a\"", false}, {"<a>", false},
               {"a|b", false},        {"tab\there", false},  {std::string_view("nul\0", 4), false}};
  for (const auto& c : cases) EXPECT_EQ(IsLegalFileName(c.name), c.legal) << c.name;
  EXPECT_TRUE(IsLegalFileName(std::string(255, 'a')));
  EXPECT_FALSE(IsLegalFileName(std::string(256, 'a')));
}

}  // namespace
}  // namespace vantrel::script
