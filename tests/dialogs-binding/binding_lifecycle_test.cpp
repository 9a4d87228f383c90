// Binding over a dialog's life: silent runs, binding again, unbinding, the scroll-to-end hook,
// the replay of list selections and the handlers a definition names itself.

#include "binding_fixture.h"
#include "vantrel/dialogs/form_object.h"

namespace vantrel::dialogs {
namespace {

// Wired only looks for these events, so any handler on an event missing from this list goes unseen
// by the checks below.
constexpr ComponentEvent kAllEvents[] = {
    ComponentEvent::kClick,        ComponentEvent::kChange,        ComponentEvent::kKeyUp,
    ComponentEvent::kMouseUp,      ComponentEvent::kClickCheck,    ComponentEvent::kFolderChanged,
    ComponentEvent::kHotSpotClick, ComponentEvent::kMetaRefresh,   ComponentEvent::kScrolledToEnd,
};

// Builds one property of a hand-written definition. Integer kinds carry their value in integer,
// and identifiers such as handler names carry it in text.
FormProperty Property(std::string name, FormValue::Kind kind, std::string text, std::int64_t integer = 0) {
  FormProperty property;
  property.name = std::move(name);
  property.value.kind = kind;
  property.value.text = std::move(text);
  property.value.integer = integer;
  return property;
}

// The result follows the order of kAllEvents, not the order of wiring. The expected vectors in
// EachClassGetsTheEventsOfItsRows are written in that order, because EXPECT_EQ compares them
// element by element.
std::vector<ComponentEvent> Wired(const FakeComponent& component) {
  std::vector<ComponentEvent> events;
  for (ComponentEvent event : kAllEvents) {
    if (component.HasHandler(event)) events.push_back(event);
  }
  return events;
}

// In a silent run, binding must leave templates unexpanded, attach no handlers and leave the form
// caption as written, without the product suffix a normal bind appends.
TEST_F(BindingTest, SilentRunBindsNothing) {
  fake_.environment.silent = true;
  Set("NAME", "World");
  Dialog({{"TEdit", "Edit1", {{"Hint", "name"}, {"Text", "$NAME$"}}}, {"TButton", "Next", {{"Tag", "1"}}}},
         {{"Caption", "Setup"}});
  Bind();
  EXPECT_EQ(Text("Edit1", "Text"), "$NAME$");
  EXPECT_TRUE(Wired((*this)["Edit1"]).empty());
  EXPECT_TRUE(Wired((*this)["Next"]).empty());
  EXPECT_EQ(dialog_->form().Property("Caption"), "Setup");
}

TEST_F(BindingTest, EachClassGetsTheEventsOfItsRows) {
  using E = ComponentEvent;
  struct Case {
    ComponentSpec component;
    std::vector<ComponentEvent> events;
  };
  // A Hint binds the control to a variable and makes it editable. Without a Hint, a TMemo is
  // read-only, and the first such memo gets the scroll-to-end hook instead of a change handler. A
  // Tag of 1 on a check list wires it like a bound one.
  const Case cases[] = {
      {{"TEdit", "A", {}}, {E::kChange}},
      {{"TMaskEdit", "A", {}}, {E::kChange, E::kKeyUp}},
      {{"TMemo", "A", {{"Hint", "v"}}}, {E::kChange}},
      {{"TMemo", "A", {}}, {E::kScrolledToEnd}},  // unbound: read-only, the first one is hooked
      {{"TRichEdit", "A", {{"Hint", "v"}}}, {E::kChange}},
      {{"TComboBox", "A", {}}, {E::kChange}},
      {{"TComboBox", "A", {{"Hint", "v"}}}, {E::kClick, E::kChange}},
      {{"TCheckListBox", "A", {}}, {E::kClick}},
      {{"TCheckListBox", "A", {{"Hint", "v"}}}, {E::kClick, E::kClickCheck}},
      {{"TCheckListBox", "A", {{"Tag", "1"}}}, {E::kClick, E::kClickCheck}},
      {{"TPTShellList", "A", {}}, {E::kChange, E::kFolderChanged}},
      {{"TShape", "A", {}}, {E::kMouseUp}},
      {{"TGlowLabel", "A", {}}, {}},
      {{"TPanel", "A", {}}, {}},
      {{"TProgressBar", "A", {}}, {}},
  };
  // Each case builds a fresh dialog, while fake_ and its variables carry over from case to case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component.className + " " + std::to_string(c.component.properties.size()));
    Dialog({c.component});
    Bind();
    EXPECT_EQ(Wired((*this)["A"]), c.events);
  }
}

// Binding again must re-expand from the definition's templates, not from the texts the first bind
// wrote. That is why Label1 follows TITLE from First to Second.
TEST_F(BindingTest, BindingAgainShowsCurrentValuesFromTheTemplates) {
  Set("TITLE", "First");
  Set("CHOICE", "one");
  Dialog({{"TLabel", "Label1", {{"Caption", "Install $TITLE$"}}},
          {"TEdit", "Edit1", {{"Hint", "choice"}}},
          {"TRzCheckBox", "Check1", {{"Hint", "flag"}}}},
         {{"Caption", "$TITLE$"}});
  // FLAG is set after Dialog but before Bind, which shows that values are read at bind time.
  Set("FLAG", "TRUE");
  Bind();
  EXPECT_EQ(Text("Label1", "Caption"), "Install First");

  Set("TITLE", "Second");
  Set("CHOICE", "two");
  Set("FLAG", "FALSE");
  Unbind();
  Bind();
  EXPECT_EQ(Text("Label1", "Caption"), "Install Second");
  EXPECT_EQ(Text("Edit1", "Text"), "two");
  EXPECT_EQ(Text("Check1", "Checked"), "False");
  // ZEPHLOGO is unset, so the caption gets the product suffix.
  EXPECT_EQ(dialog_->form().Property("Caption"), "Second - Vantrel Wizard");
}

// In C++ source, "C:\\\\Apps" is C:\\Apps. The edit shows it with the doubled backslash collapsed,
// but the variable must keep both backslashes.
TEST_F(BindingTest, BindingDoesNotWriteItsOwnValuesBack) {
  // The collapsed text the edit shows, and the unchecked box, must not reach the variables.
  Set("TARGET", "C:\\\\Apps");
  Set("FLAG", "-1");
  Dialog({{"TEdit", "Edit1", {{"Hint", "target"}}}, {"TRzCheckBox", "Check1", {{"Hint", "flag"}}}});
  Bind();
  EXPECT_EQ(Text("Edit1", "Text"), "C:\\Apps");
  EXPECT_EQ(Var("TARGET"), "C:\\\\Apps");
  EXPECT_EQ(Var("FLAG"), "-1");
  // Event suppression, if used while binding, must not outlive Bind.
  EXPECT_FALSE(EventsSuppressed());
}

// Hint "name" binds Edit1 to the variable NAME.
TEST_F(BindingTest, UnbindingDetachesEveryHandlerAndBindingAgainAttachesThem) {
  Dialog({{"TEdit", "Edit1", {{"Hint", "name"}}},
          {"TMemo", "Licence", {}},
          {"TButton", "Next", {{"Tag", "1"}}},
          {"TTreeView", "Tree1", {}}});
  Bind();
  Unbind();
  for (std::string_view name : {"Edit1", "Licence", "Next", "Tree1"}) {
    EXPECT_TRUE(Wired((*this)[name]).empty()) << name;
  }
  (*this)["Edit1"].UserSets("Text", "typed", ComponentEvent::kChange);
  EXPECT_EQ(Var("NAME"), "<undefined>");
  EXPECT_EQ(Text("Tree1", "ReadOnly"), "True");

  // Rebinding reattaches the edit's change handler and the licence memo's hook.
  Bind();
  (*this)["Edit1"].UserSets("Text", "again", ComponentEvent::kChange);
  EXPECT_EQ(Var("NAME"), "again");
  EXPECT_FALSE(Wired((*this)["Licence"]).empty());
}

// A silent run skips unbinding too, so handlers attached earlier stay in place.
TEST_F(BindingTest, UnbindingInASilentRunDoesNothing) {
  Dialog({{"TEdit", "Edit1", {{"Hint", "name"}}}});
  Bind();
  fake_.environment.silent = true;
  Unbind();
  EXPECT_FALSE(Wired((*this)["Edit1"]).empty());
}

// Notes is bound, so it is editable. Licence is the first read-only memo and Second is not the
// first, so only Licence is hooked. Rich is hooked as the first read-only rich edit.
TEST_F(BindingTest, FirstReadOnlyMemoAndRichEditReportScrollingToTheEnd) {
  dialog_ = std::make_unique<FakeDialog>(
      "licence.dfm",
      std::vector<ComponentSpec>{{"TMemo", "Notes", {{"Hint", "notes"}}},  // editable: never hooked
                                 {"TMemo", "Licence", {}},
                                 {"TMemo", "Second", {}},
                                 {"TRichEdit", "Rich", {}},
                                 {"TRzCheckBox", "Accept", {{"Enabled", "False"}}}});
  // The rule enables Accept only once Licence.MaxLength reaches 2147483647, the value the
  // scroll-to-end report brings.
  dialog_->rules = "if (Licence.MaxLength = 2147483647)  THEN  Accept.Enabled := True;";
  (*this)["Licence"].verticalScrollBar = true;
  Bind();
  EXPECT_FALSE((*this)["Notes"].HasHandler(ComponentEvent::kScrolledToEnd));
  EXPECT_TRUE((*this)["Licence"].HasHandler(ComponentEvent::kScrolledToEnd));
  EXPECT_FALSE((*this)["Second"].HasHandler(ComponentEvent::kScrolledToEnd));
  EXPECT_TRUE((*this)["Rich"].HasHandler(ComponentEvent::kScrolledToEnd));
  // Text that fits counts as read at once; the long licence waits for the user.
  EXPECT_EQ(Text("Rich", "MaxLength"), "2147483647");
  EXPECT_EQ(Text("Licence", "MaxLength"), "0");
  EXPECT_EQ(Text("Accept", "Enabled"), "False");

  // The toolkit raises the maximum length, then reports; the rules follow.
  (*this)["Licence"].UserSets("MaxLength", "2147483647", ComponentEvent::kScrolledToEnd);
  // The rules ran after the scroll-to-end event, so Accept is now enabled.
  EXPECT_EQ(Text("Accept", "Enabled"), "True");

  // Unbinding removes the hook, and binding again puts it back.
  Unbind();
  EXPECT_FALSE((*this)["Licence"].HasHandler(ComponentEvent::kScrolledToEnd));
  Bind();
  EXPECT_TRUE((*this)["Licence"].HasHandler(ComponentEvent::kScrolledToEnd));
}

// PARTS names "Gone", which is not an item, so after the selections are replayed the list writes
// back only "Core". The tree writes its preselected node to NODE. The unbound check list has no
// variable to write to.
TEST_F(BindingTest, ListSelectionsAreReplayedOnceHandlersMayRun) {
  Set("PARTS", "Core\r\nGone");
  Dialog({{"TCheckListBox", "Checks1", {{"Hint", "parts"}, {"Items", "Core\r\nDocs"}}},
          {"TTreeView", "Tree1", {{"Hint", "node"}, {"Selected", "Docs"}}},
          {"TCheckListBox", "Unbound", {{"Items", "A"}, {"CheckedItems", "A"}}}});
  Bind();
  // The list wrote what it really checked; the tree its selected node.
  EXPECT_EQ(Var("PARTS"), "Core");
  EXPECT_EQ(Var("NODE"), "Docs");
}

// A multi-select list stores its selection as lines joined by CRLF. A check list bound to the same
// variable reads those lines back as checked items and writes the same value again.
TEST_F(BindingTest, MultiSelectListRoundTripsIntoACheckList) {
  Dialog({{"TListBox", "List1", {{"Hint", "picked"}, {"Items", "Red\r\nGreen\r\nBlue"}, {"MultiSelect", "True"}}}});
  Bind();
  (*this)["List1"].UserSets("SelectedItems", "Red\r\nBlue", ComponentEvent::kClick);
  EXPECT_EQ(Var("PICKED"), "Red\r\nBlue");

  Dialog({{"TCheckListBox", "Checks1", {{"Hint", "picked"}, {"Items", "Red\r\nGreen\r\nBlue"}}}});
  Bind();
  EXPECT_EQ(Text("Checks1", "CheckedItems"), "Red\r\nBlue");
  EXPECT_EQ(Var("PICKED"), "Red\r\nBlue");
}

// Builds a definition tree by hand: a panel whose OnClick names an unknown handler, and inside it
// a glow label with Tag 1 whose OnClick names GlowLabel1Click.
TEST_F(BindingTest, DefinitionEventPropertiesWireTheNamedHandlers) {
  FormObject root;
  root.className = "TPoolTemplate";
  FormObject glow;
  glow.className = "TGlowLabel";
  glow.name = "NextLink";
  glow.properties.push_back(Property("Tag", FormValue::Kind::kInt8, "", 1));
  glow.properties.push_back(Property("OnClick", FormValue::Kind::kIdent, "GlowLabel1Click"));
  FormObject panel;
  panel.className = "TPanel";
  panel.name = "Panel1";
  panel.properties.push_back(Property("OnClick", FormValue::Kind::kIdent, "NoSuchHandler"));
  panel.children.push_back(glow);
  root.children.push_back(panel);

  dialog_ = std::make_unique<FakeDialog>("page.dfm", root);
  Bind();
  // An unknown handler name wires nothing.
  EXPECT_FALSE((*this)["Panel1"].HasHandler(ComponentEvent::kClick));
  (*this)["NextLink"].Fire(ComponentEvent::kClick);
  // The named handler runs role 1, which ends the dialog with result 6, the same result role 1
  // gives a button.
  EXPECT_EQ(dialog_->result, 6);
  Unbind();
  EXPECT_FALSE((*this)["NextLink"].HasHandler(ComponentEvent::kClick));
}

// A component named cmpFormDesigner is skipped entirely: its template is not expanded and it gets
// no handler.
TEST_F(BindingTest, DesignerComponentIsLeftAlone) {
  Set("NAME", "World");
  Dialog({{"TLabel", "cmpFormDesigner", {{"Caption", "$NAME$"}}}});
  Bind();
  EXPECT_EQ(Text("cmpFormDesigner", "Caption"), "$NAME$");
  EXPECT_FALSE((*this)["cmpFormDesigner"].HasHandler(ComponentEvent::kClick));
}

}  // namespace
}  // namespace vantrel::dialogs
