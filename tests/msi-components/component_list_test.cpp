// The component list's rules and the operations the component tree and check list call, on models
// of the two controls.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vantrel/msi/component_list.h"
#include "vantrel/msi/testing/model_component_views.h"

namespace vantrel::msi {
namespace {

using Lines = std::vector<std::string>;
using testing::ModelCheckList;
using testing::ModelTree;

// Each case acts on a fresh list, then checks it through the read-only interface.
struct RuleCase {
  const char* name;
  std::function<void(ComponentList&)> act;
  std::function<void(const ComponentList&)> check;
};

const RuleCase kRuleCases[] = {
    {"RedefiningADeletedComponentUndeletesItAndKeepsItsSelection",
     [](ComponentList& c) {
       c.Define("Docs", true, "old");
       c.Delete("docs");
       // Names match without regard to case. The redefinition keeps the first spelling and the
       // TRUE state, but takes the new description.
       c.Define("DOCS", false, "new");
     },
     [](const ComponentList& c) {
       EXPECT_FALSE(c.Deleted("Docs"));
       EXPECT_TRUE(c.Selected("Docs"));
       EXPECT_EQ(c.Description("docs"), "new");
       EXPECT_EQ(c.Contents().names, Lines{"Docs"});
     }},
    {"DeletedComponentIsNotSelectedThoughItsStateIsTrue",
     [](ComponentList& c) {
       c.Define("Docs", true, "");
       c.Delete("Docs");
       // Deleting twice still lists the name once in deleted.
       c.Delete("Docs");
     },
     [](const ComponentList& c) {
       EXPECT_FALSE(c.Selected("Docs"));
       // The stored state stays "TRUE"; Selected also looks at the deleted list.
       EXPECT_EQ(c.Contents().states, Lines{"TRUE"});
       EXPECT_EQ(c.Contents().deleted, Lines{"Docs"});
     }},
    {"UnknownNamesChangeNothing",
     [](ComponentList& c) {
       c.Delete("Ghost");
       c.SetSelected("Ghost", true);
       c.SetChoice("Ghost", false);
       c.SetVisibility("Ghost", false);
       // SetSize reports the unknown name by returning false; the other setters return nothing.
       EXPECT_FALSE(c.SetSize("Ghost", "5"));
     },
     [](const ComponentList& c) {
       EXPECT_FALSE(c.Exists("Ghost"));
       EXPECT_FALSE(c.Selected("Ghost"));
       EXPECT_EQ(c.Size("Ghost"), 0);
       EXPECT_TRUE(c.Contents().deleted.empty());
       EXPECT_TRUE(c.Contents().locked.empty());
       EXPECT_TRUE(c.Contents().hidden.empty());
     }},
    {"HiddenAndLockedReachDescendantsButDeletedDoesNot",
     [](ComponentList& c) {
       // A backslash in a name makes a hierarchy: App\Help is a child of App.
       for (const char* name : {"App", "App\\Help", "App\\Help\\Pdf"}) c.Define(name, true, "");
       c.SetVisibility("App", false);
       // The lock set on app\help reaches Pdf below it but not App above it.
       c.SetChoice("app\\help", false);
       c.Delete("App");
     },
     [](const ComponentList& c) {
       EXPECT_TRUE(c.Hidden("App\\Help\\Pdf"));
       EXPECT_TRUE(c.Locked("App\\Help\\Pdf"));
       EXPECT_FALSE(c.Locked("App"));
       EXPECT_TRUE(c.Deleted("App"));
       EXPECT_FALSE(c.Deleted("App\\Help"));
     }},
    {"ChoiceAndVisibilityListANameOnceAndRemoveItAgain",
     [](ComponentList& c) {
       c.Define("A", true, "");
       c.SetChoice("A", false);
       // A second lock on the same name in another case does not list it again.
       c.SetChoice("a", false);
       c.SetVisibility("A", false);
       // Making a component visible again removes it from the hidden list.
       c.SetVisibility("A", true);
     },
     [](const ComponentList& c) {
       EXPECT_EQ(c.Contents().locked, Lines{"A"});
       EXPECT_TRUE(c.Contents().hidden.empty());
     }},
    {"SizesComeFromTheTableAndOnlyValidSizesOfKnownComponentsAreStored",
     [](ComponentList& c) {
       c.Reset({"Core", "1000", "Extra", "20"});
       c.Define("core", true, "");
       c.Define("New", true, "");
       // Negative sizes are accepted.
       EXPECT_TRUE(c.SetSize("NEW", "-30"));
       // Text with units, and values too large for 64 bits, are both rejected and leave the table
       // unchanged.
       EXPECT_FALSE(c.SetSize("core", "12 MB"));
       EXPECT_FALSE(c.SetSize("core", "99999999999999999999"));
     },
     [](const ComponentList& c) {
       EXPECT_EQ(c.Size("CORE"), 1000);
       EXPECT_EQ(c.Size("Extra"), 20);  // sizes of names that are no component are kept and read
       EXPECT_EQ(c.Size("New"), -30);
       // New names are appended to the table as pairs. Core keeps the table's own spelling though
       // it was defined as "core".
       EXPECT_EQ(c.Contents().sizeTable, (Lines{"Core", "1000", "Extra", "20", "New", "-30"}));
     }},
    {"SelectedTotalCountsSelectedUndeletedComponentsMinusTheBaseline",
     [](ComponentList& c) {
       c.Reset({"A", "100", "B", "20", "C", "3", "D", "4000"});
       c.Define("A", true, "");
       c.Define("B", true, "");
       c.Define("C", false, "");
       c.Define("D", true, "");
       c.Delete("D");
       // A 100 plus B 20 are counted. C is unselected and D deleted, so the total is 120 - 500 =
       // -380.
       c.SetInstalledBaseline(500);
     },
     [](const ComponentList& c) { EXPECT_EQ(c.SelectedTotal(), 120 - 500); }},
    {"SelectedTotalWrapsPastSixtyFourBits",
     [](ComponentList& c) {
       // 2 × (2^63 − 1) is 2^64 − 2, which wraps to -2.
       c.Reset({"A", "9223372036854775807", "B", "9223372036854775807"});
       c.Define("A", true, "");
       c.Define("B", true, "");
     },
     [](const ComponentList& c) { EXPECT_EQ(c.SelectedTotal(), -2); }},
    {"TranslatedNameTakesOverTheSizeOfTheUntranslatedOne",
     [](ComponentList& c) {
       c.Reset({"Help", "700"});
       // The fourth argument is the untranslated name. Its size is copied to the new name, and an
       // unknown one gives a row of 0.
       c.Define("Hilfe", true, "", "Help");
       c.Define("Leer", true, "", "Unknown");
     },
     [](const ComponentList& c) {
       EXPECT_EQ(c.Size("Hilfe"), 700);
       EXPECT_EQ(c.Contents().sizeTable, (Lines{"Help", "700", "Hilfe", "700", "Leer", "0"}));
     }},
};

class ComponentRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ComponentRules, Hold) {
  ComponentList components;
  GetParam().act(components);
  GetParam().check(components);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComponentRules, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ComponentList, StatesShorterThanNamesAfterALoadReadAsUnselectedAndArePaddedOnWrite) {
  ComponentList components;
  // Sets a list whose states are shorter than its names, as a loaded file can be.
  components.MutableContents().names = {"A", "B"};
  components.MutableContents().states = {"TRUE"};
  EXPECT_FALSE(components.Selected("B"));
  // Define pads the missing state and description entries.
  components.Define("B", true, "");  // an empty state takes the definition's
  EXPECT_EQ(components.Contents().states, (Lines{"TRUE", "TRUE"}));
  EXPECT_EQ(components.Contents().descriptions, (Lines{"", ""}));
}

// Besides the predefined component, the list has a three-level branch, a path whose first level is
// not a component, and a deleted component.
ComponentList Product() {
  ComponentList components;
  components.Reset({});
  components.Define(kPredefinedComponent, true, "");
  components.Define("Program", true, "");
  components.Define("Program\\Help", false, "");
  components.Define("Program\\Help\\Pdf", true, "");
  components.Define("Tools\\Cli", true, "");  // "Tools" itself is no component
  components.Define("Removed", true, "");
  components.Delete("Removed");
  return components;
}

TEST(ComponentTreeFill, BuildsLevelsWithImagesAndComponentIndexesSkippingPredefinedAndDeleted) {
  const ComponentList components = Product();
  ModelTree tree;
  tree.AddNode(0, "stale");
  components.FillTree(tree);
  // Outline indents two spaces per level. [n] is the node image, 1 when the component is selected.
  // #n is the component's 1-based place in definition order, absent on levels that are only path
  // parts. The stale node is cleared, and the predefined and deleted components get no node.
  EXPECT_EQ(tree.Outline(), (Lines{"Program [1] #2", "  Help [0] #3", "    Pdf [1] #4", "Tools [0]", "  Cli [1] #5"}));
  EXPECT_EQ(components.ComponentOfNode(tree, tree.NodeAt({"Program", "Help"})), "Program\\Help");
  // A node that is only a path level maps to no component.
  EXPECT_EQ(components.ComponentOfNode(tree, tree.NodeAt({"Tools"})), std::nullopt);
}

TEST(ComponentTreeFill, HiddenParentHidesItsSubtree) {
  ComponentList components = Product();
  components.SetVisibility("Program", false);
  ModelTree tree;
  components.FillTree(tree);
  // Hiding Program removes Help and Pdf too, because hiding reaches descendants.
  EXPECT_EQ(tree.Outline(), (Lines{"Tools [0]", "  Cli [1] #5"}));
}

TEST(ComponentTreeFill, FirstLevelAttachesToTheFirstNodeOfThatTextAnywhere) {
  ComponentList components;
  components.Define("Suite\\Extras", true, "");
  components.Define("extras\\Fonts", false, "");
  components.Define("Suite", false, "");  // a later definition of an intermediate level marks its node
  ModelTree tree;
  components.FillTree(tree);
  // "extras\Fonts" attaches under the existing Extras node one level down, matched without regard
  // to case. The later Suite definition gives the Suite node the number 3 and image 0.
  EXPECT_EQ(tree.Outline(), (Lines{"Suite [0] #3", "  Extras [1] #1", "    Fonts [0] #2"}));
}

TEST(ComponentCheckList, ShowsTopLevelComponentsNotHiddenByExactName) {
  ComponentList components = Product();
  components.Define("Docs", false, "");
  components.Define("Docs\\Api", true, "");
  components.Define("Extra", true, "");
  components.SetVisibility("Extra", false);
  ModelCheckList list;
  list.AddItem("stale", true);
  components.FillCheckList(list);
  // Only top-level names get items, so Docs\Api and Tools\Cli get none. The predefined, deleted
  // and hidden components are left out, and the stale item is removed.
  EXPECT_EQ(list.Lines(), (Lines{"[x] Program", "[ ] Docs"}));
}

TEST(ComponentCheckList, ApplyReachesEveryNameWithTheItemsPrefixAndLockedComponentsSpringBack) {
  ComponentList components;
  for (const char* name : {"App", "App\\Help", "Apple", "Tools", "Base"}) components.Define(name, true, "");
  components.SetChoice("Tools", false);
  components.SetVisibility("Apple", false);  // no item of its own that would set it back
  ModelCheckList list;
  components.FillCheckList(list);
  list.SetItemChecked(0, false);  // App
  list.SetItemChecked(1, false);  // Tools
  components.ApplyCheckList(list);
  // Unchecking App clears App, App\Help and Apple, since the item reaches every name starting with
  // its text. Tools is locked, so it stays TRUE and its item is checked again.
  EXPECT_EQ(components.Contents().states, (Lines{"FALSE", "FALSE", "FALSE", "TRUE", "TRUE"}));
  EXPECT_EQ(list.Lines(), (Lines{"[ ] App", "[x] Tools", "[x] Base"}));
}

TEST(ComponentCheckList, ItemShowsTheLastPrefixMatchWhenOnlyAnUnlockedOneChanges) {
  ComponentList components;
  components.Define("Ab", false, "");
  components.Define("Abc", true, "");
  components.SetChoice("Abc", false);
  ModelCheckList list;
  components.FillCheckList(list);
  list.SetItemChecked(0, true);
  components.ApplyCheckList(list);
  // Checking Ab selects Abc too; it was already TRUE, so the lock changes nothing.
  EXPECT_TRUE(components.Selected("Ab"));
  EXPECT_TRUE(components.Selected("Abc"));
  list.SetItemChecked(0, false);
  components.ApplyCheckList(list);
  EXPECT_FALSE(components.Selected("Ab"));
  // After unchecking, Ab clears but the locked Abc stays TRUE. Both items show as checked, the Ab
  // item following Abc, its last prefix match.
  EXPECT_EQ(list.Lines(), (Lines{"[x] Ab", "[x] Abc"}));
}

struct MenuCase {
  const char* name;
  ComponentMenuItem item;
  std::vector<std::string> node;
  Lines states;  // Program, Program\Help, Program\Help\Pdf, Program\Help\Locked, Program\Help\Locked\Deep
};

// All states start FALSE. The Install and entire-feature cases leave Locked and Deep unselected,
// since the lock on Locked reaches Deep.
const MenuCase kMenuCases[] = {
    {"InstallSelectsTheNodeAndItsAncestorsOnly", ComponentMenuItem::kInstall, {"Program", "Help"},
     {"TRUE", "TRUE", "FALSE", "FALSE", "FALSE"}},
    {"EntireFeatureSelectsTheUnlockedSubtreeAndAncestors", ComponentMenuItem::kInstallEntireFeature,
     {"Program", "Help"}, {"TRUE", "TRUE", "TRUE", "FALSE", "FALSE"}},
    {"EntireUnavailableClearsTheUnlockedSubtree", ComponentMenuItem::kEntireUnavailable, {"Program"},
     {"FALSE", "FALSE", "FALSE", "FALSE", "FALSE"}},
    {"NotThisOnlyLeavesChildren", ComponentMenuItem::kNotThisOnly, {"Program"},
     {"FALSE", "FALSE", "FALSE", "FALSE", "FALSE"}},
    {"NoneChangesNothing", ComponentMenuItem::kNone, {"Program", "Help"}, {"FALSE", "FALSE", "FALSE", "FALSE", "FALSE"}},
};

class ComponentMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(ComponentMenu, SetsStatesAndImages) {
  ComponentList components;
  for (const char* name : {"Program", "Program\\Help", "Program\\Help\\Pdf", "Program\\Help\\Locked",
                           "Program\\Help\\Locked\\Deep"}) {
    components.Define(name, false, "");
  }
  components.SetChoice("Program\\Help\\Locked", false);
  ModelTree tree;
  components.FillTree(tree);
  components.ApplyMenuItem(tree, tree.NodeAt(GetParam().node), GetParam().item);
  EXPECT_EQ(components.Contents().states, GetParam().states);
  // Every node here is a component, so each image must match its component's selection after the
  // action.
  for (const TreeNode node : tree.AllNodes()) {
    EXPECT_EQ(tree.NodeImage(node), components.Selected(*components.ComponentOfNode(tree, node)) ? 1 : 0)
        << tree.NodeText(node);
  }
}

INSTANTIATE_TEST_SUITE_P(Items, ComponentMenu, ::testing::ValuesIn(kMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ComponentMenu, LockedChildKeepsItsSelectionWhenItsParentIsClearedWithSubComponents) {
  ComponentList components;
  components.Define("P", true, "");
  components.Define("P\\Locked", true, "");
  components.Define("P\\Free", true, "");
  components.SetChoice("P\\Locked", false);
  ModelTree tree;
  components.FillTree(tree);
  // P and Free are cleared; the locked child keeps both its selection and its image.
  components.SetNodeSelection(tree, tree.NodeAt({"P"}), true, false);
  EXPECT_EQ(tree.Outline(), (Lines{"P [0] #1", "  Locked [1] #2", "  Free [0] #3"}));
}

TEST(ComponentMenu, SubtreeSelectionPassesThroughIntermediateNodes) {
  ComponentList components;
  components.Define("Top", false, "");
  components.Define("Top\\Mid\\Leaf", false, "");
  ModelTree tree;
  components.FillTree(tree);
  components.ApplyMenuItem(tree, tree.NodeAt({"Top"}), ComponentMenuItem::kInstallEntireFeature);
  // Mid is only a path level, with image 0; the selection passes through it to Leaf.
  EXPECT_EQ(tree.Outline(), (Lines{"Top [1] #1", "  Mid [0]", "    Leaf [1] #2"}));
}

}  // namespace
}  // namespace vantrel::msi
