// What binding puts into each class of control: texts from templates, values from the bound
// variable, and the role behaviours.

#include "binding_fixture.h"

namespace vantrel::dialogs {
namespace {

// One row of the parameterized table. The variables are set on top of NAME=World before the dialog
// is built, and each expected property is compared after Bind.
struct RowCase {
  std::string label;
  ComponentSpec component;
  Properties variables;
  Properties expected;  // property -> text after binding
};

class BindingRowTest : public BindingTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(BindingRowTest, ControlShowsWhatItsRowGives) {
  const RowCase& c = GetParam();
  // These are the folders the fake reports as existing. The directory, drive and shell rows depend
  // on them.
  fake_.folders = {"C:\\", "C:\\Apps", "D:\\"};
  Set("NAME", "World");
  for (const auto& [name, value] : c.variables) Set(name, value);
  Dialog({c.component});
  Bind();
  // Only the listed properties are checked. Any other property of the control is not compared.
  for (const auto& [property, text] : c.expected) {
    EXPECT_EQ(Text(c.component.name, property), text) << property;
  }
}

// A Hint names a variable, read in upper case ("target" reads TARGET), and a Tag picks a role.
// Backslashes are written doubled in C++ source, so "C:\\\\Apps\\\\New" is C:\\Apps\\New, and an
// edit shows it collapsed to C:\Apps\New while a mask edit keeps it as given. Role 2 edits fall
// back to TARGETDIR and role 3 to USERNAME, but only when their own variable is undefined or
// empty. Progress values are clamped to 0..100, and a value that is not a number shows 100. Role 1
// folder controls take the nearest existing folder: C:\Apps\Vendor\Product becomes C:\Apps.
const RowCase kRows[] = {
    {"LabelExpandsItsCaption", {"TLabel", "Label1", {{"Caption", "Hello $NAME$"}}}, {}, {{"Caption", "Hello World"}}},
    {"StaticTextRole1ShowsProgressText",
     {"TStaticText", "Static1", {{"Caption", "x"}, {"Tag", "1"}}},
     {{"PROGRESSTEXT", "Copying files"}},
     {{"Caption", "Copying files"}}},
    {"GlowLabelRole1ShowsProgressText",
     {"TGlowLabel", "Glow1", {{"Caption", "x"}, {"Tag", "1"}}},
     {{"PROGRESSTEXT", "Busy"}},
     {{"Caption", "Busy"}}},
    {"ButtonAndPanelCaptionsExpand",
     {"TBitBtn", "Next", {{"Caption", "&Next $NAME$"}}},
     {},
     {{"Caption", "&Next World"}}},
    {"EditTakesTheCollapsedValue",
     {"TEdit", "Edit1", {{"Hint", "target"}, {"Text", "ignored"}}},
     {{"TARGET", "C:\\\\Apps\\\\New"}},
     {{"Text", "C:\\Apps\\New"}}},
    {"EditKeepsItsTemplateUnexpandedWhenUndefined",
     {"TEdit", "Edit1", {{"Hint", "missing"}, {"Text", "$NAME$"}}},
     {},
     {{"Text", "$NAME$"}}},
    {"EditRoleDefaultWhenEmpty",
     {"TEdit", "Edit1", {{"Hint", "missing"}, {"Tag", "2"}}},
     {{"TARGETDIR", "C:\\\\Apps\\\\$NAME$"}},
     {{"Text", "C:\\Apps\\World"}}},
    {"EditRoleDefaultOnlyWhenEmpty",
     {"TEdit", "Edit1", {{"Hint", "user"}, {"Tag", "3"}}},
     {{"USER", "given"}, {"USERNAME", "login"}},
     {{"Text", "given"}}},
    {"MaskEditTakesTheValueAsItIs",
     {"TMaskEdit", "Mask1", {{"Hint", "serial"}}},
     {{"SERIAL", "12\\\\34"}},
     {{"Text", "12\\\\34"}}},
    {"MaskEditDefaultIsNotCollapsed",
     {"TMaskEdit", "Mask1", {{"Tag", "4"}}},
     {{"USERCOMPANY", "A\\\\B"}},
     {{"Text", "A\\\\B"}}},
    {"UnboundMemoIsReadOnlyWithLineBreaks",
     {"TMemo", "Memo1", {{"Text", "one$NEWLINE$two $NAME$"}}},
     {},
     {{"Text", "one\r\ntwo World"}, {"ReadOnly", "True"}}},
    {"BoundMemoIsEditableWithTheValue",
     {"TMemo", "Memo1", {{"Hint", "notes"}, {"Text", "template"}}},
     {{"NOTES", "a$NEWLINE$b"}},
     {{"Text", "a\r\nb"}, {"ReadOnly", "False"}}},
    {"RichEditGetsBothScrollBars",
     {"TRichEdit", "Rich1", {{"Hint", "notes"}}},
     {{"NOTES", "x"}},
     {{"ScrollBars", "ssBoth"}, {"ReadOnly", "False"}, {"Text", "x"}}},
    {"CheckBoxMinusOneIsChecked",
     {"TRzCheckBox", "Check1", {{"Hint", "flag"}}},
     {{"FLAG", "-1"}},
     {{"Checked", "True"}, {"WordWrap", "False"}}},
    {"CheckBoxTrueInAnyCaseIsChecked", {"TRzCheckBox", "Check1", {{"Hint", "flag"}}}, {{"FLAG", "tRuE"}},
     {{"Checked", "True"}}},
    {"CheckBoxYesIsNotChecked",
     {"TRzCheckBox", "Check1", {{"Hint", "flag"}, {"Checked", "True"}}},
     {{"FLAG", "yes"}},
     {{"Checked", "False"}}},
    {"RadioButtonFollowsItsValue", {"TRzRadioButton", "Radio1", {{"Hint", "pick"}}}, {{"PICK", "TRUE"}},
     {{"Checked", "True"}}},
    {"ListBoxDropsEmptyItemsAndSelectsIgnoringCase",
     {"TListBox", "List1", {{"Hint", "choice"}, {"Items", "Alpha\r\n\r\nBeta $NAME$"}}},
     {{"CHOICE", "beta world"}},
     {{"Items", "Alpha\r\nBeta World"}, {"ItemIndex", "1"}}},
    {"DropDownListSelectsTheItem",
     {"TComboBox", "Combo1", {{"Hint", "lang"}, {"Items", "English\r\nDeutsch"}, {"Style", "csDropDownList"}}},
     {{"LANG", "deutsch"}},
     {{"ItemIndex", "1"}, {"Text", ""}}},
    {"DropDownComboTakesTheText",
     {"TComboBox", "Combo1", {{"Hint", "lang"}, {"Items", "English"}}},
     {{"LANG", "Klingon"}},
     {{"Text", "Klingon"}, {"ItemIndex", "-1"}}},
    {"CheckListChecksTheLinesThatAreItems",
     {"TCheckListBox", "Checks1", {{"Hint", "parts"}, {"Items", "Docs\r\nCore\r\nSamples"}}},
     {{"PARTS", "samples\r\nExtra\r\nDocs"}},
     {{"CheckedItems", "Docs\r\nSamples"}}},
    {"TrackBarTakesAnInteger", {"TTrackBar", "Track1", {{"Hint", "level"}}}, {{"LEVEL", "7"}}, {{"Position", "7"}}},
    {"TrackBarKeepsItsPositionForAWord",
     {"TTrackBar", "Track1", {{"Hint", "level"}, {"Position", "3"}}},
     {{"LEVEL", "high"}},
     {{"Position", "3"}}},
    {"ProgressAbove100Shows100", {"TProgressBar", "Bar1", {{"Tag", "1"}}}, {{"PROGRESS", "150"}},
     {{"Position", "100"}}},
    {"ProgressBelowZeroShowsZero", {"TProgressBar", "Bar1", {{"Tag", "1"}}}, {{"PROGRESS", "-5"}},
     {{"Position", "0"}}},
    {"ProgressNotANumberShows100", {"TProgressBar", "Bar1", {{"Tag", "1"}}}, {{"PROGRESS", "half"}},
     {{"Position", "100"}}},
    {"ProgressWithoutRoleStays", {"TProgressBar", "Bar1", {}}, {{"PROGRESS", "40"}}, {{"Position", "0"}}},
    {"GaugeShowsProgress", {"TGauge", "Gauge1", {{"Tag", "1"}}}, {{"PROGRESS", "42"}}, {{"Progress", "42"}}},
    {"GaugeIgnoresUndefinedProgress", {"TGauge", "Gauge1", {{"Tag", "1"}, {"Progress", "5"}}}, {},
     {{"Progress", "5"}}},
    {"TreeViewIsReadOnlyWithExpandedNodes",
     {"TTreeView", "Tree1", {{"Items", "Root $NAME$\r\n\tLeaf"}}},
     {},
     {{"Items", "Root World\r\n\tLeaf"}, {"ReadOnly", "True"}, {"HideSelection", "False"}}},
    {"DirectoryListTakesAnExistingFolder",
     {"TDirectoryListBox", "Dirs1", {{"Hint", "dir"}}},
     {{"DIR", "C:\\Apps"}},
     {{"Directory", "C:\\Apps"}}},
    {"DirectoryListIgnoresAMissingFolder",
     {"TDirectoryListBox", "Dirs1", {{"Hint", "dir"}, {"Directory", "C:\\"}}},
     {{"DIR", "C:\\Nowhere"}},
     {{"Directory", "C:\\"}}},
    {"DirectoryListRole1ShowsTheNearestFolder",
     {"TDirectoryListBox", "Dirs1", {{"Tag", "1"}}},
     {{"TARGETDIR", "C:\\Apps\\Vendor\\Product"}},
     {{"Directory", "C:\\Apps"}}},
    {"FileListTakesTheFolderOfAFile",
     {"TFileListBox", "Files1", {{"Hint", "file"}}},
     {{"FILE", "C:\\Apps\\setup.ini"}},
     {{"Directory", "C:\\Apps"}}},
    {"DriveComboTakesAnExistingDrive", {"TDriveComboBox", "Drive1", {{"Hint", "drive"}}}, {{"DRIVE", "d:\\data"}},
     {{"Drive", "d"}}},
    {"DriveComboIgnoresAMissingDrive", {"TDriveComboBox", "Drive1", {{"Hint", "drive"}}}, {{"DRIVE", "Q:\\"}},
     {{"Drive", "C"}}},
    {"DriveComboRole1TakesTheNearestFoldersDrive",
     {"TDriveComboBox", "Drive1", {{"Tag", "1"}}},
     {{"TARGETDIR", "D:\\Games\\New"}},
     {{"Drive", "D"}}},
    {"ShellTreeSelectsAnExistingFolder",
     {"TPTShellTree", "Shell1", {{"Hint", "dir"}}},
     {{"DIR", "C:\\Apps"}},
     {{"Path", "C:\\Apps"}, {"HideSelection", "False"}}},
    {"ShellListRole1ShowsTheNearestFolder",
     {"TPTShellList", "Shell1", {{"Tag", "1"}}},
     {{"TARGETDIR", "C:\\Apps\\New"}},
     {{"Path", "C:\\Apps"}}},
    {"AnimationStartsPlaying", {"TAnimate", "Anim1", {}}, {}, {{"Active", "True"}}},
};

// Each label becomes a test name, so labels must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Classes, BindingRowTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return info.param.label; });

// The caption keeps exactly one product suffix, or none when ZEPHLOGO asks for none.
TEST_F(BindingTest, DialogCaptionGetsTheTitleSuffixRule) {
  struct Case {
    std::string caption;
    std::string zephLogo;
    std::string expected;
  };
  // The suffix is appended once, and never a second time. ZEPHLOGO equal to true in any case
  // removes it, while "FALSE" or an empty value keeps it. An empty caption becomes the bare
  // suffix.
  const Case cases[] = {
      {"Setup of $NAME$", "", "Setup of World - Vantrel Wizard"},
      {"Setup - Vantrel Wizard", "", "Setup - Vantrel Wizard"},
      {"Setup - Vantrel Wizard", "true", "Setup"},
      {"Setup", "TRUE", "Setup"},
      {"", "FALSE", " - Vantrel Wizard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption + " / " + c.zephLogo);
    // fake_ lives across the loop, so the template store is cleared and the variables are reset
    // before each case.
    fake_.templates.Clear();
    Set("NAME", "World");
    Set("ZEPHLOGO", c.zephLogo);
    Dialog({}, {{"Caption", c.caption}});
    Bind();
    EXPECT_EQ(dialog_->form().Property("Caption"), c.expected);
  }
}

// Only the exact value "russian_charset" gives charset 204. "RUSSIAN" and an empty value leave the
// default 1. The HTML viewer takes the value through its own CharSet property, the form font
// follows as well, and progress bars are untouched.
TEST_F(BindingTest, CharsetOverrideReachesTheFontsOfItsClasses) {
  struct Case {
    std::string value;
    std::string labelCharset;
  };
  const Case cases[] = {{"russian_charset", "204"}, {"RUSSIAN", "1"}, {"", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Set("CHARSET_OVERRIDE", c.value);
    Dialog({{"TLabel", "Label1", {}},
            {"TTabSheet", "Sheet1", {}},
            {"TEdit", "Edit1", {}},
            {"THTMLViewer", "Html1", {}},
            {"TPageControl", "Pages1", {}},
            {"TProgressBar", "Bar1", {}}});
    Bind();
    for (std::string_view name : {"Label1", "Edit1", "Pages1"}) {
      EXPECT_EQ(Text(name, "Font.Charset"), c.labelCharset) << name;
    }
    EXPECT_EQ(Text("Bar1", "Font.Charset"), "1");
    EXPECT_EQ(Text("Html1", "CharSet"), c.labelCharset);
    EXPECT_EQ(dialog_->form().Property("Font.Charset"), c.labelCharset);
    // A tab sheet only follows the glass, its text comes from the page control.
    EXPECT_EQ(Text("Sheet1", "Font.Charset"), "1");
  }
}

// glassActive is a callback, so each pass installs its own answer. Edits and tab sheets get
// doubleBuffered equal to it, while labels are never assigned one.
TEST_F(BindingTest, ControlsAreDoubleBufferedExactlyWhileTheGlassIsActive) {
  for (const bool glass : {false, true}) {
    fake_.environment.glassActive = [glass](DialogForm&) { return glass; };
    Dialog({{"TEdit", "Edit1", {}}, {"TTabSheet", "Sheet1", {}}, {"TLabel", "Label1", {}}});
    Bind();
    EXPECT_EQ((*this)["Edit1"].doubleBuffered, glass);
    EXPECT_EQ((*this)["Sheet1"].doubleBuffered, glass);
    EXPECT_FALSE((*this)["Label1"].doubleBuffered.has_value());
  }
}

// The third row of the table holds the translated texts that the assertions below expect for the
// label, the edit and the form caption.
TEST_F(BindingTest, TranslationsReplaceTemplatesWhileALanguageIsActive) {
  fake_.templates.SetTranslations({{"page.dfm", "page.dfm", "PAGE.DFM"},
                                   {"Label1", "Edit1", "page.dfm"},
                                   {"Hallo $NAME$", "$NAME$ hier", "Willkommen"}},
                                  true);
  Set("NAME", "Welt");
  // ZEPHLOGO is TRUE, so the translated caption appears without the product suffix.
  Set("ZEPHLOGO", "TRUE");
  Dialog({{"TLabel", "Label1", {{"Caption", "Hello"}}}, {"TEdit", "Edit1", {{"Text", "here"}}}},
         {{"Caption", "Welcome"}});
  Bind();
  EXPECT_EQ(Text("Label1", "Caption"), "Hallo Welt");
  // Edits show their translation as the user will edit it, not expanded.
  EXPECT_EQ(Text("Edit1", "Text"), "$NAME$ hier");
  EXPECT_EQ(dialog_->form().Property("Caption"), "Willkommen");
}

// One parameterized case: a read-only memo or rich edit with a role, whose text comes from the
// first support file found or else from a message naming the files searched for.
struct RoleFileCase {
  std::string label;
  std::string className;
  int role;
  std::string language;
  std::vector<std::string> files;  // in the support folder
  std::string expectedText;        // memo text, or the message
  std::string expectedRichFile;    // the rich-text file loaded, if any
};

class RoleFileTest : public BindingTest, public ::testing::WithParamInterface<RoleFileCase> {};

TEST_P(RoleFileTest, FirstExistingFileWinsElseTheMessage) {
  const RoleFileCase& c = GetParam();
  fake_.environment.language = c.language;
  // Only these files exist, each under C:\SUPPORT with its name in its content, so the expected
  // text shows which file won.
  for (const std::string& file : c.files) fake_.files["C:\\SUPPORT\\" + file] = "content of " + file;
  Dialog({{c.className, "Text1", {{"Tag", std::to_string(c.role)}, {"Text", "definition text"}}}});
  (*this)["Text1"].verticalScrollBar = true;  // long text: not read to its end at binding
  Bind();
  EXPECT_EQ((*this)["Text1"].richTextFile, c.expectedRichFile);
  // An empty expectedText means the rich-text case, where a file is loaded rather than text set,
  // so the text is not checked.
  if (!c.expectedText.empty()) {
    EXPECT_EQ(Text("Text1", "Text"), c.expectedText);
  }
  // Each case expects this MaxLength, whether a file or the message is shown.
  EXPECT_EQ(Text("Text1", "MaxLength"), "1048576");
}

// Role 1 is the readme and role 2 the licence. A language-specific file beats the plain one. A
// memo ignores .rtf files. A rich edit prefers any .rtf over any .txt, even a language-specific
// .txt. The message lists the names in that search order.
const RoleFileCase kRoleFiles[] = {
    {"MemoReadmeInTheLanguage", "TMemo", 1, "German", {"readme.txt", "readme.German.txt"},
     "content of readme.German.txt", ""},
    {"MemoLicenseFallsBack", "TMemo", 2, "German", {"license.txt", "readme.txt"}, "content of license.txt", ""},
    {"MemoWithoutFileShowsTheMessage", "TMemo", 2, "German", {"license.rtf"},
     "Add a license.German.txt or license.txt file to your project as a support file/creative to display it here.",
     ""},
    {"RichEditPrefersRichText", "TRichEdit", 1, "German", {"readme.German.txt", "readme.rtf"}, "",
     "C:\\SUPPORT\\readme.rtf"},
    {"RichEditFallsBackToText", "TRichEdit", 2, "", {"license.txt"}, "content of license.txt", ""},
    {"RichEditWithoutFileShowsTheMessage", "TRichEdit", 1, "French", {},
     "Add a readme.French.rtf or readme.rtf, or readme.French.txt or readme.txt file to your project as a support "
     "file/creative to display it here.",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Roles, RoleFileTest, ::testing::ValuesIn(kRoleFiles),
                         [](const auto& info) { return info.param.label; });

// Each image loads the picture named by the variable that matches its own component name, but only
// if that file exists. Unset has no variable at all.
TEST_F(BindingTest, ImageLoadsThePictureItsNameRefersTo) {
  fake_.files["C:\\SUPPORT\\banner.bmp"] = "";
  Set("Banner", "C:\\SUPPORT\\banner.bmp");
  Set("Missing", "C:\\SUPPORT\\none.bmp");
  Dialog({{"TImage", "Banner", {}}, {"TImage", "Missing", {}}, {"TImage", "Unset", {}}});
  Bind();
  EXPECT_EQ((*this)["Banner"].picture, "C:\\SUPPORT\\banner.bmp");
  EXPECT_EQ((*this)["Missing"].picture, "");
  EXPECT_EQ((*this)["Unset"].picture, "");
}

// TARGETDIR is expanded before its drive's free space is asked for. 2048 * 1024 bytes, that is
// 2,097,152, is shown as "2,048 KB". An unknown free space leaves the caption empty. Role 6 shows
// the same text while nothing is selected. Role 2 is cleared. A TLabel with Tag 5 is not treated
// as an information text.
TEST_F(BindingTest, InformationTextsShowTheTargetDrivesFreeSpace) {
  struct Case {
    std::string targetDir;
    std::optional<std::int64_t> free;
    std::string role5;
  };
  const Case cases[] = {
      {"C:\\Apps\\$NAME$", 2048 * 1024, "2,048 KB"},
      {"", 5, "-1 bytes"},
      {"C:\\Apps", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targetDir);
    // The list is cleared each case, so front() is the first drive asked for in this case.
    fake_.freeSpaceAsked.clear();
    fake_.freeBytes = c.free;
    Set("NAME", "World");
    Set("TARGETDIR", c.targetDir);
    Dialog({{"TStaticText", "Free", {{"Tag", "5"}}},
            {"TGlowLabel", "Left", {{"Tag", "6"}}},
            {"TStaticText", "Description", {{"Tag", "2"}, {"Caption", "old"}}},
            {"TLabel", "NotInfo", {{"Tag", "5"}, {"Caption", "kept"}}}});
    Bind();
    EXPECT_EQ(Text("Free", "Caption"), c.role5);
    EXPECT_EQ(Text("Left", "Caption"), c.role5);  // nothing selected yet
    EXPECT_EQ(Text("Description", "Caption"), "");
    EXPECT_EQ(Text("NotInfo", "Caption"), "kept");
    if (!c.targetDir.empty()) {
      ASSERT_FALSE(fake_.freeSpaceAsked.empty());
      // The drive: the target folder need not exist yet.
      EXPECT_EQ(fake_.freeSpaceAsked.front(), "C:\\");
    }
  }
}

}  // namespace
}  // namespace vantrel::dialogs
