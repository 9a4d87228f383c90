// Button roles end a modal display through the dialog's result code, ask before cancelling, and
// browse for folders.

#include "binding_fixture.h"

namespace vantrel::dialogs {
namespace {

// Each of these classes runs its role on the listed event; a TShape reacts to MouseUp rather than
// Click. Role 2 ends with result 7.
TEST_F(BindingTest, EveryButtonLikeClassRunsItsRole) {
  struct Case {
    std::string className;
    ComponentEvent event;
  };
  const Case cases[] = {
      {"TLabel", ComponentEvent::kClick},       {"TButton", ComponentEvent::kClick},
      {"TBitBtn", ComponentEvent::kClick},      {"TAeroButton", ComponentEvent::kClick},
      {"TAeroBackButton", ComponentEvent::kClick}, {"TAeroPngButton", ComponentEvent::kClick},
      {"TRzBmpButton", ComponentEvent::kClick}, {"TSpeedButton", ComponentEvent::kClick},
      {"TImage", ComponentEvent::kClick},       {"TShape", ComponentEvent::kMouseUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    Dialog({{c.className, "Back", {{"Tag", "2"}}}});
    Bind();
    (*this)["Back"].Fire(c.event);
    EXPECT_EQ(dialog_->result, 7);
  }
}

TEST_F(BindingTest, RolesSetTheResultCode) {
  struct Case {
    std::string tag;
    bool cancelAnswer;
    int result;
    std::string customResult;
    std::string isCancelled;
    std::string enabled;
  };
  // Role 1 gives 6 and role 2 gives 7. Role 3 asks first: No leaves -1, while Yes gives 2, sets
  // ZEPH_IsCancelled to TRUE and disables the button. Role 5 gives 8 and stores the button's name
  // as the custom result. Roles 0 and 7 reset the result to -1.
  const Case cases[] = {
      {"0", false, -1, "", "FALSE", "True"},
      {"1", false, 6, "", "FALSE", "True"},
      {"2", false, 7, "", "FALSE", "True"},
      {"3", false, -1, "", "FALSE", "True"},
      {"3", true, 2, "", "TRUE", "False"},
      {"5", false, 8, "MyButton", "FALSE", "True"},
      {"7", false, -1, "", "FALSE", "True"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("role " + c.tag);
    // State in fake_ is reset each case, because it outlives the dialog.
    Set("ZEPH_IsCancelled", "FALSE");
    fake_.cancelAnswer = c.cancelAnswer;
    fake_.cancelQuestions = 0;
    Dialog({{"TButton", "MyButton", {{"Tag", c.tag}}}});
    Bind();
    dialog_->result = 6;  // a click without a role still ends nothing
    (*this)["MyButton"].Fire(ComponentEvent::kClick);
    EXPECT_EQ(dialog_->result, c.result);
    EXPECT_EQ(dialog_->customResult, c.customResult);
    EXPECT_EQ(Var("ZEPH_IsCancelled"), c.isCancelled);
    EXPECT_EQ(Text("MyButton", "Enabled"), c.enabled);
    // Only role 3 asks a question, and it asks exactly one per click.
    EXPECT_EQ(fake_.cancelQuestions, c.tag == "3" ? 1 : 0);
  }
}

// A No keeps the button working; a Yes disables only the button it was pressed on, and a page
// shown again after that (the script goes on after a cancel) has a working Cancel again, while a
// button its definition disables stays disabled.
TEST_F(BindingTest, CancelButtonWorksAgainWhenThePageIsShownAgain) {
  Set("ZEPH_IsCancelled", "FALSE");
  Dialog({{"TButton", "Cancel", {{"Tag", "3"}}},
          {"TButton", "Other", {{"Tag", "3"}}},
          {"TButton", "Never", {{"Tag", "3"}, {"Enabled", "False"}}}});
  Bind();
  fake_.cancelAnswer = false;
  (*this)["Cancel"].Fire(ComponentEvent::kClick);
  (*this)["Cancel"].Fire(ComponentEvent::kClick);
  EXPECT_EQ(fake_.cancelQuestions, 2);
  EXPECT_EQ(Text("Cancel", "Enabled"), "True");
  EXPECT_EQ(dialog_->result, -1);

  fake_.cancelAnswer = true;
  (*this)["Cancel"].Fire(ComponentEvent::kClick);
  EXPECT_EQ(dialog_->result, 2);
  EXPECT_EQ(Text("Cancel", "Enabled"), "False");
  EXPECT_EQ(Text("Other", "Enabled"), "True");

  // Unbinding does not re-enable the button. A new Bind with ZEPH_IsCancelled back at FALSE does,
  // but it leaves a button its definition disables as it was.
  Unbind();
  EXPECT_EQ(Text("Cancel", "Enabled"), "False");
  Set("ZEPH_IsCancelled", "FALSE");
  Bind();
  EXPECT_EQ(Text("Cancel", "Enabled"), "True");
  EXPECT_EQ(Text("Never", "Enabled"), "False");
  fake_.cancelQuestions = 0;
  dialog_->result = -1;
  fake_.cancelAnswer = false;
  (*this)["Cancel"].Fire(ComponentEvent::kClick);
  EXPECT_EQ(fake_.cancelQuestions, 1);
  EXPECT_EQ(Var("ZEPH_IsCancelled"), "FALSE");
}

// The rule only fires if the role has already disabled Cancel, so the order of role and rules is
// what this test checks.
TEST_F(BindingTest, RulesRunAfterTheRole) {
  fake_.cancelAnswer = true;
  Dialog({{"TButton", "Cancel", {{"Tag", "3"}}}, {"TLabel", "Status", {{"Caption", "running"}}}});
  dialog_->rules = "if (Cancel.Enabled = False)  THEN  Status.Caption := cancelled;";
  Bind();
  (*this)["Cancel"].Fire(ComponentEvent::kClick);
  EXPECT_EQ(Text("Status", "Caption"), "cancelled");
}

// The result is the chosen folder plus the part of TARGETDIR below its nearest existing folder.
// With C:\Apps existing, Vendor\Product is appended: D:\Tools becomes D:\Tools\Vendor\Product, and
// a trailing backslash is not doubled. A choice lying on the target's path, matched ignoring case,
// keeps the target. An empty choice means browsing was cancelled.
TEST_F(BindingTest, BrowseButtonFillsTheTargetFolderEdits) {
  struct Case {
    std::string targetDir;
    std::string chosen;
    std::string expected;  // text of the role-2 edits; "<kept>" when browsing was cancelled
  };
  const Case cases[] = {
      {"C:\\Apps\\Vendor\\Product", "D:\\Tools", "D:\\Tools\\Vendor\\Product"},
      {"C:\\Apps\\Vendor\\Product", "D:\\Tools\\", "D:\\Tools\\Vendor\\Product"},
      {"C:\\Apps\\Vendor\\Product", "c:\\apps\\vendor", "C:\\Apps\\Vendor\\Product"},  // on the way
      {"C:\\\\Apps\\\\New", "E:\\", "E:\\New"},
      {"C:\\Apps", "D:\\Tools", "D:\\Tools\\"},  // exists: nothing below it is new
      {"", "D:\\Tools", "D:\\Tools"},
      {"C:\\Apps\\New", "", "<kept>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targetDir + " <- " + c.chosen);
    fake_.folders = {"C:\\", "C:\\Apps", "D:\\", "D:\\Tools", "E:\\"};
    fake_.browseAnswer = c.chosen;
    Set("TARGETDIR", c.targetDir);
    fake_.store.Remove("DEST");
    Dialog({{"TButton", "Browse", {{"Tag", "4"}}},
            {"TEdit", "Target", {{"Tag", "2"}, {"Hint", "dest"}, {"Text", "<kept>"}}},
            {"TEdit", "Second", {{"Tag", "2"}, {"Text", "<kept>"}}},
            {"TMaskEdit", "Masked", {{"Tag", "2"}, {"Text", "<kept>"}}}});
    Bind();
    // The target folder is remembered after Bind and before the click, because the browse result
    // is worked out from it.
    RememberTargetFolder(*dialog_, fake_.environment);
    (*this)["Browse"].Fire(ComponentEvent::kClick);
    EXPECT_EQ(Text("Target", "Text"), c.expected);
    EXPECT_EQ(Text("Second", "Text"), c.expected);
    // Mask edits with role 2 are never filled by browsing.
    EXPECT_EQ(Text("Masked", "Text"), "<kept>");
    if (!c.chosen.empty()) {
      EXPECT_EQ(Var("DEST"), c.expected);
    }
    EXPECT_EQ(dialog_->result, -1);
  }
}

// Role 6 stores the chosen folder, with a trailing backslash, under the button's name in upper
// case, and the edit bound to that variable shows it. A cancelled browse keeps the stored value,
// but it still counts as a browse.
TEST_F(BindingTest, CustomDirectoryButtonStoresTheFolderUnderItsName) {
  fake_.browseAnswer = "D:\\Data";
  Set("DATADIR", "$DATADIR$");
  Dialog({{"TSpeedButton", "DataDir", {{"Tag", "6"}}},
          {"TEdit", "Shown", {{"Tag", "100"}, {"Hint", "datadir"}}}});
  Bind();
  (*this)["DataDir"].Fire(ComponentEvent::kClick);
  EXPECT_EQ(Var("DATADIR"), "D:\\Data\\");
  EXPECT_EQ(Text("Shown", "Text"), "D:\\Data\\");

  fake_.browseAnswer.clear();
  (*this)["DataDir"].Fire(ComponentEvent::kClick);
  EXPECT_EQ(Var("DATADIR"), "D:\\Data\\");
  EXPECT_EQ(fake_.browses, 2);
}

}  // namespace
}  // namespace vantrel::dialogs
