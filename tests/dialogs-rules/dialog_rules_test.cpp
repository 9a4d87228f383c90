/*
 * Tests the parser that cuts a rule line into fields, the evaluator that applies rules to a
 * dialog's components, and the helpers that join rule lines into one text and split it back.
 * LicencePage builds a form and ModelComponent children from name and property tables, and hands
 * them out through the DialogForm overrides. Each evaluation case starts from a fresh page,
 * applies its "before" writes, stores the joined lines in page.rules, calls EvaluateDialogRules
 * once and reads properties back by name. ClickingCheckBox calls the evaluator again from inside
 * an assignment, which exercises the nesting limit.
 */
#include "vantrel/dialogs/dialog_rules.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vantrel/dialogs/model_component.h"

namespace vantrel::dialogs {
namespace {

// One property write to prepare a page, or one expected read afterwards: component name, property
// name and the property's text.
struct Assignment {
  std::string component;
  std::string property;
  std::string value;
};

// A licence page: a check box gating Next, an edit, a label and the licence memo.
class LicencePage : public DialogForm {
 public:
  // The form is a separate ModelComponent that is never put in components_, so Components never
  // returns it. The "dialog itself is not among the components" case depends on this:
  // PoolTemplate.Caption reads as empty rather than "Licence", and no rule can assign to it.
  LicencePage() : form_("TPoolTemplate", "PoolTemplate") {
    form_.DefineProperty("Caption", "Licence");
    // Starting values the cases rely on. The check box is unchecked, Next is disabled and Edit1's
    // text is empty. With no writes beforehand, "Edit1.Text = " matches and "Edit1.Text <> " does
    // not. Memo1's MaxLength of "0" keeps the 2147483647 comparison false unless a case sets it.
    Add("TRzCheckBox", "CheckBox1", {{"Checked", "False"}, {"Enabled", "True"}});
    Add("TButton", "Button1", {{"Caption", "&Next"}, {"Enabled", "False"}});
    Add("TEdit", "Edit1", {{"Text", ""}});
    Add("TLabel", "Label1", {{"Caption", "x"}, {"Font.Style", "[]"}});
    Add("TMemo", "Memo1", {{"MaxLength", "0"}, {"Text", "terms"}});
    key = "licence.dfm";
  }

  Component& Form() override { return form_; }
  // Returns a fresh vector of raw pointers on each call. The pointees belong to components_, whose
  // unique_ptrs do not move them when later components are added.
  std::vector<Component*> Components() override {
    std::vector<Component*> all;
    for (const auto& component : components_) all.push_back(component.get());
    return all;
  }

  std::string Get(const std::string& name, const std::string& property) {
    Component* component = FindComponent(name);
    return component ? component->Property(property).value_or("<none>") : "<no component>";
  }
  // SetProperty must report success, so a before-list can only write properties that the page
  // defined. A failed write fails the test.
  void Set(const Assignment& assignment) {
    ASSERT_TRUE(FindComponent(assignment.component)->SetProperty(assignment.property, assignment.value));
  }
  template <typename T>
  T& Add(std::unique_ptr<T> component) {
    T& added = *component;
    components_.push_back(std::move(component));
    return added;
  }

 private:
  // Defines the given properties in list order on a new ModelComponent of the given class and
  // name.
  void Add(const char* className, const char* name, std::vector<std::pair<std::string, std::string>> properties) {
    auto component = std::make_unique<ModelComponent>(className, name);
    for (const auto& [property, value] : properties) component->DefineProperty(property, value);
    components_.push_back(std::move(component));
  }

  ModelComponent form_;
  std::vector<std::unique_ptr<ModelComponent>> components_;
};

// The cases show that parsing uses fixed separators rather than a grammar. Four leading characters
// are skipped. The source component runs to the first ".", the source property to " = " (or to "
// <> " when negated), and the compare value to ")  THEN  " with two blanks on each side. The
// target component runs to the next ".", the target property to " := ", and the new value to ";".
TEST(DialogRules, ParsesEachPiece) {
  struct Case {
    std::string line;
    DialogRule expected;
  };
  // Worked example from the single-blank THEN case. The source component is "CheckBox1" and the
  // property is "Checked". ")  THEN  " is then not found, so the compare value stays empty. The
  // leftover "True) THEN Button1.Enabled := True;" gives a target component of "True) THEN
  // Button1".
  const Case cases[] = {
      {"if (CheckBox1.Checked = True)  THEN  Button1.Enabled := True;",
       {false, "CheckBox1", "Checked", "True", "Button1", "Enabled", "True"}},
      {"if (Edit1.Text <> )  THEN  Button1.Enabled := True;",
       {true, "Edit1", "Text", "", "Button1", "Enabled", "True"}},
      // Only the first four characters are skipped, whatever they are.
      {"IF  Edit1.Text = a b)  THEN  Label1.Caption := c;", {false, "Edit1", "Text", "a b", "Label1", "Caption", "c"}},
      // Values keep their blanks, full stops and everything after the first ";" is dropped.
      {"if (Memo1.MaxLength = 2147483647)  THEN  Label1.Font.Style := [fsBold]; extra",
       {false, "Memo1", "MaxLength", "2147483647", "Label1", "Font.Style", "[fsBold]"}},
      {"if (Edit1.Text = Label1.Caption)  THEN  Label1.Caption := Edit1.Text;",
       {false, "Edit1", "Text", "Label1.Caption", "Label1", "Caption", "Edit1.Text"}},
      {"if (Edit1.Text =  )  THEN  Label1.Caption :=  spaced ;",
       {false, "Edit1", "Text", " ", "Label1", "Caption", " spaced "}},
      // " <> " anywhere negates, and then splits the source property there.
      {"if (CheckBox1.Checked = True)  THEN  Label1.Caption := a <> b;",
       {true, "CheckBox1", "Checked = True)  THEN  Label1.Caption := a", "", "", "", "b"}},
      // Missing pieces stay empty; the text after them is left for the later pieces.
      {"", {}},
      {"if (", {}},
      {"if (CheckBox1.Checked = True)  THEN  Button1.Enabled := True",
       {false, "CheckBox1", "Checked", "True", "Button1", "Enabled", ""}},
      {"if (CheckBox1.Checked = True) THEN Button1.Enabled := True;",
       {false, "CheckBox1", "Checked", "", "True) THEN Button1", "Enabled", "True"}},
      {"if (CheckBox1 = True)  THEN  Button1.Enabled := True;",
       {false, "CheckBox1 = True)  THEN  Button1", "", "", "", "Enabled", "True"}},
  };
  // Each field is checked on its own, with the line as the message, so a failure names both the
  // field and the case.
  for (const Case& c : cases) {
    const DialogRule rule = ParseDialogRule(c.line);
    EXPECT_EQ(rule.negated, c.expected.negated) << c.line;
    EXPECT_EQ(rule.sourceComponent, c.expected.sourceComponent) << c.line;
    EXPECT_EQ(rule.sourceProperty, c.expected.sourceProperty) << c.line;
    EXPECT_EQ(rule.compareValue, c.expected.compareValue) << c.line;
    EXPECT_EQ(rule.targetComponent, c.expected.targetComponent) << c.line;
    EXPECT_EQ(rule.targetProperty, c.expected.targetProperty) << c.line;
    EXPECT_EQ(rule.newValue, c.expected.newValue) << c.line;
  }
}

// The cases show the evaluation rules. A missing source reads as empty text. Values compare
// case-sensitively, while component and property names match ignoring case. A compare value or new
// value that names an existing component.property is replaced by that property's text. Rules run
// in order within one pass, so a later rule sees and can undo earlier assignments. A missing
// target skips only that rule.
TEST(DialogRules, Evaluation) {
  struct Case {
    const char* what;
    std::vector<std::string> rules;
    std::vector<Assignment> before;
    std::vector<Assignment> expected;
  };
  const Case cases[] = {
      {"equal value assigns",
       {"if (CheckBox1.Checked = True)  THEN  Button1.Enabled := True;"},
       {{"CheckBox1", "Checked", "True"}},
       {{"Button1", "Enabled", "True"}}},
      {"comparison is case-sensitive",
       {"if (CheckBox1.Checked = TRUE)  THEN  Button1.Enabled := True;"},
       {{"CheckBox1", "Checked", "True"}},
       {{"Button1", "Enabled", "False"}}},
      {"negated rule assigns when the values differ",
       {"if (Edit1.Text <> )  THEN  Button1.Enabled := True;"},
       {{"Edit1", "Text", "C:\\App"}},
       {{"Button1", "Enabled", "True"}}},
      {"negated rule keeps still when they are equal",
       {"if (Edit1.Text <> )  THEN  Button1.Enabled := True;"},
       {},
       {{"Button1", "Enabled", "False"}}},
      {"names compare ignoring case",
       {"if (checkbox1.CHECKED = True)  THEN  BUTTON1.enabled := True;"},
       {{"CheckBox1", "Checked", "True"}},
       {{"Button1", "Enabled", "True"}}},
      {"a later rule undoes an earlier one in the same pass",
       {"if (CheckBox1.Checked = True)  THEN  Button1.Enabled := True;",
        "if (Edit1.Text = )  THEN  Button1.Enabled := False;"},
       {{"CheckBox1", "Checked", "True"}},
       {{"Button1", "Enabled", "False"}}},
      {"a later rule sees what an earlier one assigned",
       {"if (CheckBox1.Checked = True)  THEN  Edit1.Text := agreed;",
        "if (Edit1.Text = agreed)  THEN  Label1.Caption := ready;"},
       {{"CheckBox1", "Checked", "True"}},
       {{"Edit1", "Text", "agreed"}, {"Label1", "Caption", "ready"}}},
      {"compare value names a property",
       {"if (Edit1.Text = Label1.Caption)  THEN  Button1.Enabled := True;"},
       {{"Edit1", "Text", "same"}, {"Label1", "Caption", "same"}},
       {{"Button1", "Enabled", "True"}}},
      {"new value names a property, ignoring case",
       {"if (CheckBox1.Checked = False)  THEN  Label1.Caption := edit1.TEXT;"},
       {{"Edit1", "Text", "C:\\Program Files\\App"}},
       {{"Label1", "Caption", "C:\\Program Files\\App"}}},
      {"a reference to a missing property or component stays literal",
       {"if (CheckBox1.Checked = False)  THEN  Label1.Caption := Edit1.Nothing;",
        "if (CheckBox1.Checked = False)  THEN  Edit1.Text := version 1.5;"},
       {},
       {{"Label1", "Caption", "Edit1.Nothing"}, {"Edit1", "Text", "version 1.5"}}},
      {"a property read through a reference keeps its full text",
       {"if (Label1.Font.Style = [fsBold])  THEN  Edit1.Text := Label1.Font.Style;"},
       {{"Label1", "Font.Style", "[fsBold]"}},
       {{"Edit1", "Text", "[fsBold]"}}},
      {"a missing target is skipped and the next rule still runs",
       {"if (CheckBox1.Checked = False)  THEN  Ghost.Enabled := True;",
        "if (CheckBox1.Checked = False)  THEN  Button1.Nothing := True;",
        "if (CheckBox1.Checked = False)  THEN  Button1.Enabled := True;"},
       {},
       {{"Button1", "Enabled", "True"}, {"Button1", "Nothing", "<none>"}}},
      {"a missing source reads as empty text",
       {"if (Ghost.Text = )  THEN  Label1.Caption := from nothing;",
        "if (Edit1.Nothing = )  THEN  Button1.Caption := also;"},
       {},
       {{"Label1", "Caption", "from nothing"}, {"Button1", "Caption", "also"}}},
      {"the dialog itself is not among the components",
       {"if (PoolTemplate.Caption = Licence)  THEN  Label1.Caption := seen;",
        "if (CheckBox1.Checked = False)  THEN  PoolTemplate.Caption := changed;",
        "if (CheckBox1.Checked = False)  THEN  Edit1.Text := PoolTemplate.Caption;"},
       {},
       {{"Label1", "Caption", "x"}, {"Edit1", "Text", "PoolTemplate.Caption"}}},
      {"the licence memo scrolled to its end enables the check box",
       {"if (Memo1.MaxLength = 2147483647)  THEN  CheckBox1.Enabled := True;",
        "if (Memo1.MaxLength <> 2147483647)  THEN  CheckBox1.Enabled := False;"},
       {{"Memo1", "MaxLength", "2147483647"}, {"CheckBox1", "Enabled", "False"}},
       {{"CheckBox1", "Enabled", "True"}}},
      {"a value holding a comma stays one rule",
       {"if (CheckBox1.Checked = False)  THEN  Label1.Caption := Hello, world;",
        "if (Edit1.Text = a,b)  THEN  Button1.Enabled := True;"},
       {{"Edit1", "Text", "a,b"}},
       {{"Label1", "Caption", "Hello, world"}, {"Button1", "Enabled", "True"}}},
      {"malformed and empty lines change nothing",
       {"", "if (", "garbage", "if (CheckBox1.Checked = False) THEN Button1.Enabled := True;"},
       {},
       {{"Button1", "Enabled", "False"}, {"Label1", "Caption", "x"}}},
  };
  // Every case builds its own page, so assignments made by one case never leak into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LicencePage page;
    for (const Assignment& assignment : c.before) page.Set(assignment);
    // JoinRuleLines protects commas inside a line, so "Hello, world" and "a,b" each stay one rule.
    // The next test shows what a bare comma does.
    page.rules = JoinRuleLines(c.rules);
    // Called once, so each expectation reflects a single pass in which later rules see what
    // earlier ones assigned.
    EvaluateDialogRules(page);
    for (const Assignment& expected : c.expected) {
      EXPECT_EQ(page.Get(expected.component, expected.property), expected.value)
          << expected.component << "." << expected.property;
    }
  }
}

TEST(DialogRules, PlainlyJoinedTextSplitsAtEveryComma) {
  // What a caller that joins lines itself gets: the comma ends the rule, whose missing ";" leaves
  // no new value, and the rest is a rule of its own that finds no target.
  LicencePage page;
  // Walk-through: splitting at the comma in "Hello, world" gives a first rule ending in ":= Hello"
  // with no ";". Checked is "False", so that rule still fires, with an empty new value.
  page.rules =
      "if (CheckBox1.Checked = False)  THEN  Label1.Caption := Hello, world;,"
      "if (CheckBox1.Checked = False)  THEN  Button1.Enabled := True;";
  EvaluateDialogRules(page);
  // The caption becomes empty rather than staying "x", because the truncated rule matched and
  // assigned its empty new value.
  EXPECT_EQ(page.Get("Label1", "Caption"), "");
  EXPECT_EQ(page.Get("Button1", "Enabled"), "True");
}

TEST(DialogRules, JoinAndSplitGiveBackTheLines) {
  // The empty list must come back as no lines at all. The list with empty first and last lines
  // checks that empty lines at either end survive the round trip.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"plain"},
      {"if (A.B = 1)  THEN  C.D := E;", "if (A.B <> 1)  THEN  C.D := F;"},
      {"with, comma", "with \"quotes\"", "\"leading quote", "trailing quote\"", "\"\""},
      {"", "between empty lines", ""},
      {"tab\there", "cr\rin line"},
  };
  for (const auto& lines : cases) {
    const std::string joined = JoinRuleLines(lines);
    EXPECT_EQ(SplitRuleLines(joined), lines) << joined;
  }
  // Lines without anything to quote are joined with a bare comma.
  EXPECT_EQ(JoinRuleLines({"a", "b.c", "d;"}), "a,b.c,d;");
  // Text that never went through JoinRuleLines.
  using Lines = std::vector<std::string>;
  // Empty fields are kept, and a trailing comma adds a final empty line, which gives four lines
  // here.
  EXPECT_EQ(SplitRuleLines("a,,b,"), (Lines{"a", "", "b", ""}));
  // A quote that does not open a field is literal text.
  EXPECT_EQ(SplitRuleLines("x\"y,z"), (Lines{"x\"y", "z"}));
  // An unterminated quote runs to the end of the text, so its comma does not split.
  EXPECT_EQ(SplitRuleLines("\"unterminated, still one"), (Lines{"unterminated, still one"}));
  // A quoted part and the unquoted text after it join into one line.
  EXPECT_EQ(SplitRuleLines("\"ab\"cd,e"), (Lines{"abcd", "e"}));
}

// A check box whose assignment runs its click handler, as real controls do; the handler
// evaluates the rules again.
class ClickingCheckBox : public ModelComponent {
 public:
  // The box is named "Flip" and starts unchecked, so the first rule of the flipping test fires at
  // once.
  ClickingCheckBox(DialogForm& dialog, int& evaluations)
      : ModelComponent("TRzCheckBox", "Flip"), dialog_(dialog), evaluations_(evaluations) {
    DefineProperty("Checked", "False");
  }
  // Writes the property, counts the call, then runs the rules again from inside the evaluation
  // that made the write. It returns the base class's result, so the evaluator sees an ordinary
  // assignment.
  bool SetProperty(std::string_view name, std::string_view text) override {
    const bool set = ModelComponent::SetProperty(name, text);
    ++evaluations_;
    EvaluateDialogRules(dialog_);
    return set;
  }

 private:
  // Both references must outlive the box. In the test they are locals that outlive the page.
  DialogForm& dialog_;
  int& evaluations_;
};

// Each rule undoes the other, and every write re-enters EvaluateDialogRules, so this recursion
// ends only through the evaluator's nesting limit. The upper bound allows two handler calls per
// permitted level, one for each rule that can write the box.
TEST(DialogRules, RulesThatFlipEachOtherThroughHandlersEnd) {
  LicencePage page;
  int evaluations = 0;
  // The box is added to a page that is already fully built, so its reference to the page points at
  // a complete object.
  page.Add(std::make_unique<ClickingCheckBox>(page, evaluations));
  page.rules = JoinRuleLines({"if (Flip.Checked = False)  THEN  Flip.Checked := True;",
                              "if (Flip.Checked = True)  THEN  Flip.Checked := False;"});
  EvaluateDialogRules(page);
  EXPECT_GT(evaluations, 0);
  EXPECT_LE(evaluations, 2 * kMaxNestedRuleEvaluations);
  // The guard is released: a later evaluation runs again.
  const int before = evaluations;
  // This is a second top-level call. The count rising again shows that the nesting limit did not
  // stay exhausted after the first call returned.
  EvaluateDialogRules(page);
  EXPECT_GT(evaluations, before);
}

}  // namespace
}  // namespace vantrel::dialogs
