// Role-1 component trees and check lists: filled from the run's components, the user's ticks and
// menu choices go back into the components, and the information texts follow.

#include "binding_fixture.h"
#include "vantrel/dialogs/testing/fake_component_views.h"

namespace vantrel::dialogs {
namespace {

using testing::FakeComponentCheckList;
using testing::FakeComponentTree;
using MenuItem = msi::ComponentMenuItem;

// The fixture fills a component list with Program, Program\Help, Tools and Extras\Fonts, their
// sizes and descriptions, and points the dialog environment at it. Each component menu request is
// answered with menuAnswer_ and counted in menus_. Page builds a dialog with the five information
// texts under tags 2 to 6 and adds a component control named Parts with the given tag, which Bind
// fills only for tag 1. Tests act through the fake tree and check list and read the captions back
// with InfoTexts.
class ComponentControlsTest : public BindingTest {
 protected:
  ComponentControlsTest() {
    // The list is emptied first; each Define gives a key, the flag the outline shows as [1] or
    // [0], and a description.
    components_.Reset({});
    components_.Define("Program", true, "The program$NEWLINE$itself");
    components_.Define("Program\\Help", false, "Help files");
    components_.Define("Tools", false, "");
    components_.Define("Extras\\Fonts", false, "Fonts");
    // SetSize must accept each text; 1,048,576 bytes are shown as 1,024 KB, while 2,048 bytes stay
    // in bytes.
    EXPECT_TRUE(components_.SetSize("Program", "1048576"));
    EXPECT_TRUE(components_.SetSize("Program\\Help", "2048"));
    EXPECT_TRUE(components_.SetSize("Tools", "1048576"));
    fake_.environment.components = &components_;
    fake_.environment.componentMenu = [this](DialogForm&, Component&) {
      ++menus_;
      return menuAnswer_;
    };
    // Free reads 4,096 KB, and Left subtracts the selected total: 4,096 - 1,024 = 3,072 KB.
    fake_.freeBytes = 4 * 1048576;
    Set("TARGETDIR", "C:\\Apps");
  }

  // A page with the five information texts and a component control of role `tag`.
  template <class Control>
  Control& Page(std::string_view tag = "1") {
    Dialog({{"TStaticText", "Description", {{"Tag", "2"}}},
            {"TStaticText", "Size", {{"Tag", "3"}}},
            {"TGlowLabel", "Total", {{"Tag", "4"}}},
            {"TStaticText", "Free", {{"Tag", "5"}}},
            {"TStaticText", "Left", {{"Tag", "6"}}}});
    Control& control = dialog_->Add(std::make_unique<Control>("Parts"));
    // Only tag 1 makes Bind fill the control from the run's components.
    control.DefineProperty("Tag", tag);
    return control;
  }

  std::vector<std::string> InfoTexts() {
    std::vector<std::string> texts;
    for (std::string_view name : {"Description", "Size", "Total", "Free", "Left"}) texts.push_back(Text(name, "Caption"));
    return texts;
  }

  msi::ComponentList components_;
  MenuItem menuAnswer_ = MenuItem::kNone;
  int menus_ = 0;
};

TEST_F(ComponentControlsTest, Role1TreeShowsTheComponentsAndDescribesTheSelectedNode) {
  FakeComponentTree& tree = Page<FakeComponentTree>();
  Bind();
  // Extras has no number because it exists only as the level above Extras\Fonts; the four
  // components are numbered in the order they were defined.
  EXPECT_EQ(tree.model.Outline(),
            (std::vector<std::string>{"Program [1] #1", "  Help [0] #2", "Tools [0] #3", "Extras [0]", "  Fonts [0] #4"}));
  EXPECT_TRUE(tree.model.Expanded());
  // Program is current after binding, so the first text is its description with $NEWLINE$ turned
  // into a real line break, followed by its size and the selected total of 1,024 KB.
  EXPECT_EQ(InfoTexts(),
            (std::vector<std::string>{"The program\r\nitself", "1,024 KB", "1,024 KB", "4,096 KB", "3,072 KB"}));

  tree.UserSelects({"Program", "Help"});
  EXPECT_EQ(dialog_->currentComponentKey, "Program\\Help");
  EXPECT_EQ(InfoTexts(), (std::vector<std::string>{"Help files", "2,048 bytes", "1,024 KB", "4,096 KB", "3,072 KB"}));
  // A node made only as a level of deeper names describes nothing.
  tree.UserSelects({"Extras"});
  EXPECT_EQ(InfoTexts()[0], "");
  EXPECT_EQ(InfoTexts()[1], "0 bytes");
}

TEST_F(ComponentControlsTest, OtherTreesAndListsKeepTheirOwnItems) {
  FakeComponentTree& tree = Page<FakeComponentTree>("0");
  Bind();
  EXPECT_TRUE(tree.model.Outline().empty());
  EXPECT_FALSE(tree.HasHandler(ComponentEvent::kComponentMenu));

  FakeComponentCheckList& list = Page<FakeComponentCheckList>("2");
  Bind();
  EXPECT_TRUE(list.model.Lines().empty());
}

// Slots 5, 6 and 7 supply the byte, KB and MB words: 2,147,483,648 bytes show as 2,048 Mo, and the
// free 4,194,304 bytes as 4,096 Ko.
TEST_F(ComponentControlsTest, SizeUnitsComeFromTheMessageTable) {
  fake_.environment.message = [](std::size_t slot) -> std::string {
    return slot == 5 ? "octets" : slot == 6 ? "Ko" : slot == 7 ? "Mo" : "?";
  };
  EXPECT_TRUE(components_.SetSize("Program", "2147483648"));
  FakeComponentTree& tree = Page<FakeComponentTree>();
  Bind();
  EXPECT_EQ(InfoTexts()[1], "2,048 Mo");
  tree.UserSelects({"Program", "Help"});
  EXPECT_EQ(InfoTexts()[1], "2,048 octets");
  EXPECT_EQ(InfoTexts()[3], "4,096 Ko");
}

// An entire-feature choice, or an install on Help, selects Help as well and lifts the total to
// 1,024 + 2 = 1,026 KB; unavailable clears Program and Help; no answer changes nothing. A locked
// parent or level opens no menu at all, and the tree repaints only after a real answer.
TEST_F(ComponentControlsTest, MenuChoiceChangesTheNodeAndItsTextsUnlessLocked) {
  struct Case {
    std::string label;
    std::vector<std::string> node;
    MenuItem answer;
    std::string locked;
    int menus;
    std::vector<std::string> outline;
    std::string total;
  };
  const Case cases[] = {
      {"EntireFeature", {"Program"}, MenuItem::kInstallEntireFeature, "", 1,
       {"Program [1] #1", "  Help [1] #2", "Tools [0] #3", "Extras [0]", "  Fonts [0] #4"}, "1,026 KB"},
      {"ChildWithAncestors", {"Program", "Help"}, MenuItem::kInstall, "", 1,
       {"Program [1] #1", "  Help [1] #2", "Tools [0] #3", "Extras [0]", "  Fonts [0] #4"}, "1,026 KB"},
      {"Unavailable", {"Program"}, MenuItem::kEntireUnavailable, "", 1,
       {"Program [0] #1", "  Help [0] #2", "Tools [0] #3", "Extras [0]", "  Fonts [0] #4"}, "0 bytes"},
      {"ClosedWithoutChoice", {"Tools"}, MenuItem::kNone, "", 1,
       {"Program [1] #1", "  Help [0] #2", "Tools [0] #3", "Extras [0]", "  Fonts [0] #4"}, "1,024 KB"},
      {"LockedParentLocksTheChild", {"Program", "Help"}, MenuItem::kInstall, "Program", 0,
       {"Program [1] #1", "  Help [0] #2", "Tools [0] #3", "Extras [0]", "  Fonts [0] #4"}, "1,024 KB"},
      {"LockedLevelWithoutComponent", {"Extras"}, MenuItem::kInstallEntireFeature, "Extras", 0,
       {"Program [1] #1", "  Help [0] #2", "Tools [0] #3", "Extras [0]", "  Fonts [0] #4"}, "1,024 KB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    components_.SetSelected("Program", true);
    components_.SetSelected("Program\\Help", false);
    components_.SetChoice("Program", true);
    components_.SetChoice("Extras", true);
    // A level made only for deeper names can still be locked by its name.
    if (c.locked == "Extras") components_.MutableContents().locked.push_back("Extras");
    // SetChoice false on Program is how this case locks Program, and through it Help.
    if (c.locked == "Program") components_.SetChoice("Program", false);
    menus_ = 0;
    menuAnswer_ = c.answer;
    FakeComponentTree& tree = Page<FakeComponentTree>();
    Bind();
    tree.UserSelects(c.node);
    // Repaints are counted from after the selection, so only the menu's own effect is measured.
    const int repaints = tree.model.Repaints();
    tree.UserAsksForMenu();
    EXPECT_EQ(menus_, c.menus);
    EXPECT_EQ(tree.model.Outline(), c.outline);
    EXPECT_EQ(Text("Total", "Caption"), c.total);
    EXPECT_EQ(tree.model.Repaints() > repaints, c.menus == 1 && c.answer != MenuItem::kNone);
    // The locked list outlives the round, so it is emptied before the next case.
    components_.MutableContents().locked.clear();
  }
}

// After Unbind the tree has no menu handler, so the request opens nothing.
TEST_F(ComponentControlsTest, UnboundTreeOpensNoMenu) {
  FakeComponentTree& tree = Page<FakeComponentTree>();
  Bind();
  Unbind();
  tree.UserAsksForMenu();
  EXPECT_EQ(menus_, 0);
  EXPECT_FALSE(tree.HasHandler(ComponentEvent::kComponentMenu));
}

// Tools is locked from the start; Extras, made only as a level, does not appear in the list.
TEST_F(ComponentControlsTest, Role1CheckListTicksTheTopLevelComponents) {
  components_.SetChoice("Tools", false);
  FakeComponentCheckList& list = Page<FakeComponentCheckList>();
  Bind();
  EXPECT_EQ(list.model.Lines(), (std::vector<std::string>{"[x] Program", "[ ] Tools"}));
  // Showing the list changes no selection: a deselected sub-component stays deselected.
  EXPECT_FALSE(components_.Selected("Program\\Help"));

  // A locked component springs back.
  list.UserChecks(1, true);
  // Ticking the locked Tools is undone at once.
  EXPECT_EQ(list.model.Lines(), (std::vector<std::string>{"[x] Program", "[ ] Tools"}));
  EXPECT_FALSE(components_.Selected("Tools"));

  // Unticking Program deselects it, so the total falls to 0 bytes and Left shows the whole 4,096
  // KB as free.
  list.UserChecks(0, false);
  EXPECT_FALSE(components_.Selected("Program"));
  EXPECT_EQ(Text("Total", "Caption"), "0 bytes");
  EXPECT_EQ(Text("Left", "Caption"), "4,096 KB");
  EXPECT_EQ(Var("PARTS"), "<undefined>");

  // ItemIndex is set without an event and Click is fired separately, which makes item 1, Tools,
  // current and shows its 1,024 KB size.
  list.DefineProperty("ItemIndex", "1");
  list.Fire(ComponentEvent::kClick);
  EXPECT_EQ(dialog_->currentComponentKey, "Tools");
  EXPECT_EQ(InfoTexts()[1], "1,024 KB");
}

}  // namespace
}  // namespace vantrel::dialogs
