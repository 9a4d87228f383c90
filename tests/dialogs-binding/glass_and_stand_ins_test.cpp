// What a page designed on glass, with glowing labels, an HTML page or a Flash movie becomes on a
// system that draws it all, some of it, or none of it.

#include "binding_fixture.h"
#include "vantrel/dialogs/property_values.h"

namespace vantrel::dialogs {
namespace {

// SystemGlassFacts holds what the system can draw, in the order windows6OrLater, themesActive and
// compositionEnabled, followed by a value that scales the glass margins against 96. GlassForm
// gives a 400 by 300 form with an enabled glass frame whose margins are 4, the chosen top, 6 and
// 10. The parameterised cases bind that form under each system, then compare form properties and
// the decoration shape named kGlassShapeName. Further tests cover GlassActive, scaling that
// happens once across rebinding, a shape already in the definition, glow labels turned bold, and
// HTML and Flash controls that show the first matching support file or a hint.
constexpr SystemGlassFacts kComposition{true, true, true, 96};
constexpr SystemGlassFacts kThemesOnly{true, true, false, 96};
constexpr SystemGlassFacts kThemesOff{true, false, false, 96};
constexpr SystemGlassFacts kBefore6{false, true, false, 96};

// The top margin is the parameter because the cases turn on whether it is above zero, zero or
// negative.
Properties GlassForm(std::string top, std::string border = "bsSingle", std::string color = "clWhite") {
  return {{"GlassFrame.Enabled", "True"},
          {"GlassFrame.Left", "4"},
          {"GlassFrame.Top", std::move(top)},
          {"GlassFrame.Right", "6"},
          {"GlassFrame.Bottom", "10"},
          {"BorderStyle", std::move(border)},
          {"Color", std::move(color)},
          {"Width", "400"},
          {"Height", "300"}};
}

struct GlassCase {
  std::string label;
  SystemGlassFacts system;
  Properties form;
  std::optional<std::uint32_t> shapeColor;  // nullopt: no decoration shape
  Properties expected;                      // form property -> text after binding
};

class GlassRuleTest : public BindingTest, public ::testing::WithParamInterface<GlassCase> {};

TEST_P(GlassRuleTest, DialogFollowsWhatTheSystemDraws) {
  const GlassCase& c = GetParam();
  fake_.environment.system = c.system;
  Dialog({{"TLabel", "Label1", {}}}, c.form);
  Bind();
  for (const auto& [property, text] : c.expected) {
    EXPECT_EQ(dialog_->form().Property(property).value_or("<none>"), text) << property;
  }
  Component* shape = dialog_->FindComponent(kGlassShapeName);
  ASSERT_EQ(shape != nullptr, c.shapeColor.has_value());
  if (shape != nullptr) {
    EXPECT_TRUE(shape->Is("TShape"));
    EXPECT_EQ(ParseColor(shape->Property("Pen.Color").value_or("")), c.shapeColor);
    EXPECT_EQ(ParseColor(shape->Property("Brush.Color").value_or("")), c.shapeColor);
  }
}

// Worked numbers for the 120 case: margins scale by 120/96, so 4 becomes 5, 20 becomes 25 and 10
// becomes 12.5, which rounds to 13; the single border turns sizeable, and the form grows by 10 to
// 410 by 310. With composition on, or with themes off, a value of 144 leaves the top margin at 20;
// a white colour written as a number is replaced as well.
const GlassCase kGlassCases[] = {
    {"CompositionLeavesTheDialogAlone",
     {true, true, true, 144},
     GlassForm("20"),
     std::nullopt,
     {{"GlassFrame.Top", "20"}, {"BorderStyle", "bsSingle"}, {"Color", "clWhite"}, {"Width", "400"}}},
    {"ThemesWithoutCompositionGrowSizeableScaleAndDecorate",
     {true, true, false, 120},
     GlassForm("20"),
     14073769u,
     {{"BorderStyle", "bsSizeable"},
      {"Width", "410"},
      {"Height", "310"},
      {"GlassFrame.Left", "5"},
      {"GlassFrame.Top", "25"},
      {"GlassFrame.Right", "8"},  // 7.5 rounds away from zero
      {"GlassFrame.Bottom", "13"},
      {"Color", "clWhite"}}},
    {"ThemesWithoutCompositionKeepASizeableBorder",
     kThemesOnly,
     GlassForm("20", "bsSizeable"),
     14073769u,
     {{"BorderStyle", "bsSizeable"}, {"Width", "400"}, {"Height", "300"}}},
    {"NoTopMarginMeansNoGrowthAndNoShapeButScaling",
     {true, true, false, 192},
     GlassForm("0"),
     std::nullopt,
     {{"BorderStyle", "bsSingle"}, {"Width", "400"}, {"GlassFrame.Left", "8"}, {"GlassFrame.Top", "0"}}},
    {"NegativeTopMarginStillGetsTheShape",
     kThemesOnly,
     GlassForm("-1"),
     14073769u,
     {{"BorderStyle", "bsSingle"}, {"Width", "400"}}},
    {"ThemesOffTurnsWhiteIntoTheDialogFace",
     {true, false, false, 144},
     GlassForm("20", "bsSingle", "16777215"),
     14671839u,
     {{"Color", "clBtnFace"}, {"GlassFrame.Top", "20"}, {"BorderStyle", "bsSingle"}, {"Width", "400"}}},
    {"Before6OtherColoursStay", kBefore6, GlassForm("20", "bsSingle", "clYellow"), 14671839u, {{"Color", "clYellow"}}},
    {"ThemesOffWithoutTopMarginHasNoShape", kThemesOff, GlassForm("0"), std::nullopt, {{"Color", "clBtnFace"}}},
    {"DisabledGlassChangesNothing",
     kThemesOff,
     {{"GlassFrame.Enabled", "False"}, {"GlassFrame.Top", "20"}, {"Color", "clWhite"}},
     std::nullopt,
     {{"Color", "clWhite"}}},
    {"NoGlassFrameAtAll", kThemesOnly, {{"Color", "clWhite"}}, std::nullopt, {{"Color", "clWhite"}}},
};

INSTANTIATE_TEST_SUITE_P(Glass, GlassRuleTest, ::testing::ValuesIn(kGlassCases),
                         [](const auto& info) { return info.param.label; });

// Only the frame's Enabled flag and the three system flags decide. The fourth case shows that
// composition counts for nothing before Windows 6, and the last shows that themes being off does
// not block glass when composition is on.
TEST_F(BindingTest, GlassIsActiveOnlyWithCompositionOnWindows6AndAnEnabledFrame) {
  struct Case {
    SystemGlassFacts system;
    std::string enabled;
    bool active;
  };
  const Case cases[] = {{kComposition, "True", true},
                        {kComposition, "False", false},
                        {kThemesOnly, "True", false},
                        {{false, true, true, 96}, "True", false},
                        {{true, false, true, 96}, "True", true}};
  for (const Case& c : cases) {
    Dialog({}, {{"GlassFrame.Enabled", c.enabled}});
    EXPECT_EQ(GlassActive(*dialog_, c.system), c.active)
        << c.enabled << c.system.windows6OrLater << c.system.themesActive << c.system.compositionEnabled;
  }
}

// At 144 the top margin of 20 becomes 30 on the first binding; glassMarginsScaled keeps the second
// binding from scaling it again, and the existing shape is reused instead of a new one being
// added.
TEST_F(BindingTest, GlassMarginsScaleAndTheShapeIsMadeOnlyOnce) {
  fake_.environment.system = {true, true, false, 144};
  Dialog({}, GlassForm("20", "bsSizeable"));
  Bind();
  Unbind();
  Bind();
  EXPECT_EQ(dialog_->form().Property("GlassFrame.Top"), "30");
  EXPECT_TRUE(dialog_->glassMarginsScaled);
  std::size_t shapes = 0;
  for (Component* component : dialog_->Components()) shapes += component->Name() == kGlassShapeName ? 1 : 0;
  EXPECT_EQ(shapes, 1u);
}

// A TShape already named ZephSmartShape keeps its red brush, and no second component is added.
TEST_F(BindingTest, DefinitionShapeOfThatNameIsKeptAsTheDecoration) {
  fake_.environment.system = kThemesOff;
  Dialog({{"TShape", "ZephSmartShape", {{"Brush.Color", "clRed"}}}}, GlassForm("20"));
  Bind();
  EXPECT_EQ(Text("ZephSmartShape", "Brush.Color"), "clRed");
  EXPECT_EQ(dialog_->Components().size(), 1u);
}

// A positive GlowSize adds fsBold and keeps the other styles when themes are off or the system is
// before Windows 6; a glow size of 0, or themes being active, leaves the style alone. Both sides
// are compared as FontStylesText prints them, so the order inside the brackets does not matter.
TEST_F(BindingTest, GlowTheSystemCannotDrawBecomesBold) {
  struct Case {
    SystemGlassFacts system;
    std::string glowSize;
    std::string style;
    std::string expected;
  };
  const Case cases[] = {
      {kThemesOff, "8", "[fsItalic]", "[fsBold,fsItalic]"},
      {kBefore6, "1", "[]", "[fsBold]"},
      {kThemesOff, "8", "[fsBold]", "[fsBold]"},
      {kThemesOff, "0", "[]", "[]"},
      {kThemesOnly, "8", "[]", "[]"},
      {kComposition, "8", "[fsUnderline]", "[fsUnderline]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glowSize + " " + c.style);
    fake_.environment.system = c.system;
    Dialog({{"TGlowLabel", "Glow1", {{"GlowSize", c.glowSize}, {"Font.Style", c.style}}}});
    Bind();
    EXPECT_EQ(FontStylesText(ParseFontStyles(Text("Glow1", "Font.Style")).value_or(0xFF)),
              FontStylesText(ParseFontStyles(c.expected).value_or(0xFF)));
  }
}

struct StandInCase {
  std::string label;
  std::string className;
  std::string language;
  std::vector<std::string> files;  // in the support folder
  std::string text;
  std::string pathProperty;
  std::string path;
};

class StandInTest : public BindingTest, public ::testing::WithParamInterface<StandInCase> {};

// The role-1 box takes the language's file first, then the plain name matched without regard to
// case (INDEX.HTM is shown as index.htm), and otherwise shows what to add, with an empty path.
TEST_P(StandInTest, ShowsTheFirstExistingFileOrWhatToAdd) {
  const StandInCase& c = GetParam();
  fake_.environment.language = c.language;
  // Files are placed under the support folder, which the expected paths show as C:\SUPPORT\.
  for (const std::string& file : c.files) fake_.files[fake_.environment.supportFolder + file] = "x";
  Dialog({{c.className, "Box1", {{"Tag", "1"}}}, {c.className, "Box2", {}}});
  Bind();
  EXPECT_EQ(Text("Box1", "Text"), c.text);
  EXPECT_EQ(Text("Box1", c.pathProperty), c.path);
  // Without the role the control is left as it is.
  EXPECT_EQ(Text("Box2", "Text"), "");
  EXPECT_EQ(Text("Box2", c.pathProperty), "");
}

// index.html and another language's movie do not count, so those cases end with these texts.
const std::string kNoPage =
    "Add an index.htm file to your project to display it here, along with any other additional support/linked files.";
const std::string kNoMovie = "Add a movie.swf file to your project to display it here.";

const StandInCase kStandIns[] = {
    {"PageOfTheLanguageWins",
     "THTMLViewer",
     "German",
     {"index.htm", "index.German.htm"},
     "index.German.htm",
     "Document",
     "C:\\SUPPORT\\index.German.htm"},
    {"PageWithoutLanguage", "THTMLViewer", "German", {"INDEX.HTM"}, "index.htm", "Document", "C:\\SUPPORT\\index.htm"},
    {"NoPage", "THTMLViewer", "", {"index.html", "movie.swf"}, kNoPage, "Document", ""},
    {"MovieOfTheLanguageWins",
     "TFlashFrame",
     "French",
     {"movie.French.swf", "movie.swf"},
     "movie.French.swf",
     "Movie",
     "C:\\SUPPORT\\movie.French.swf"},
    {"MovieWithoutLanguage", "TFlashFrame", "", {"movie.swf"}, "movie.swf", "Movie", "C:\\SUPPORT\\movie.swf"},
    {"NoMovie", "TFlashFrame", "French", {"movie.German.swf"}, kNoMovie, "Movie", ""},
};

INSTANTIATE_TEST_SUITE_P(StandIns, StandInTest, ::testing::ValuesIn(kStandIns),
                         [](const auto& info) { return info.param.label; });

// The Flash frame gets its player path even without role 1.
TEST_F(BindingTest, FlashFrameKnowsItsPlayerInTheSupportFolder) {
  Dialog({{"TFlashFrame", "Flash1", {}}});
  Bind();
  EXPECT_EQ(Text("Flash1", "PlayerPath"), "C:\\SUPPORT\\flash.ocx");
}

}  // namespace
}  // namespace vantrel::dialogs
