// One page built from a definition and shown modeless: what a person, a test or an accessibility
// tool finds on screen, and what the engine hears when the page is used.
#include <windows.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_page.h"
#include "vantrel/dialogs/win/dialog_layer.h"
#include "vantrel/testing/box_answerer.h"

namespace vantrel::dialogs::win {
namespace {

using namespace test_page;  // NOLINT: the page builders
using ::testing::ContainerEq;
using ::testing::ElementsAre;

// Each test starts with page "12" built from TestPage, loaded under this process's caption and
// shown modeless. A fatal assertion in SetUp skips the test body, so no test runs against a page
// that failed to load or show.
class ShownPage : public ::testing::Test {
 protected:
  // The order is fixed: the page must be loaded before ShowDialog can show it, and the DialogForm
  // pointer is taken only after a modeless show that reports code 0 for the same window.
  void SetUp() override {
    layer = DialogLayer::Create("C:\\");
    window = layer->LoadDefinition("12", TestPage(caption), "page.dfm", {});
    ASSERT_NE(window, nullptr);
    const ShowOutcome outcome = layer->ShowDialog("12", false);
    ASSERT_EQ(outcome.code, 0);
    ASSERT_EQ(outcome.window, reinterpret_cast<std::intptr_t>(window));
    dialog = layer->FindDialog("12");
    ASSERT_NE(dialog, nullptr);
  }

  // Returns null for an unknown name and for a component without a window, which lets the first
  // test check that the bevel has no control.
  HWND Control(const char* name) {
    Component* component = dialog->FindComponent(name);
    return component == nullptr ? nullptr : reinterpret_cast<HWND>(component->NativeHandle());
  }

  // Tests run side by side in several processes: each finds its own page.
  const std::string caption = "Vantrel Test Page " + std::to_string(::GetCurrentProcessId());
  // Owns the loaded pages and their windows, which go when the fixture is destroyed.
  std::unique_ptr<DialogLayer> layer;
  HWND window = nullptr;
  DialogForm* dialog = nullptr;
};

// Outside tools depend on these checks: the class and caption, a taskbar button through
// WS_EX_APPWINDOW, no sizing frame or maximise box, a client area scaled from 400 by 300, and a
// centred first page.
TEST_F(ShownPage, IsANativeDialogFoundByClassCaptionAndControlIds) {
  EXPECT_EQ(::FindWindowA("VantrelDialog", caption.c_str()), window);
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_NE(::GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
  EXPECT_EQ(::GetWindowLongPtrA(window, GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);

  // Expected pixels are written at 96 pixels per inch and scaled with MulDiv(v, dpi, 96); at 144
  // the 400-pixel client width becomes 600.
  const int dpi = ScreenDpi();
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, ::MulDiv(400, dpi, 96));
  EXPECT_EQ(client.bottom, ::MulDiv(300, dpi, 96));
  RECT frame{};
  ::GetWindowRect(window, &frame);
  // Allows one pixel of slack, because halving an odd width or screen size rounds down on each
  // side.
  EXPECT_NEAR((frame.left + frame.right) / 2, ::GetSystemMetrics(SM_CXSCREEN) / 2, 1) << "first page is centred";
  EXPECT_NEAR((frame.top + frame.bottom) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 1);

  // Ids follow the definition's order (the designer's own component is no control); containers
  // hold their children; bounds are the definition's at 96 pixels per inch, scaled.
  const struct Expected {
    const char* name;
    int id;
    const char* windowClass;
    const char* parent;  // nullptr: the page
    RECT bounds;         // at 96 pixels per inch, in the parent
  } expected[] = {
      {"lblTitle", 1000, "Static", nullptr, {16, 12, 216, 28}},
      {"edtFolder", 1001, "Edit", nullptr, {16, 40, 256, 61}},
      {"chkAccept", 1002, "Button", nullptr, {16, 70, 216, 87}},
      {"grpChoice", 1003, "Button", nullptr, {16, 96, 216, 176}},
      {"radA", 1004, "Button", "grpChoice", {8, 20, 108, 37}},
      {"radB", 1005, "Button", "grpChoice", {8, 44, 108, 61}},
      {"radC", 1006, "Button", nullptr, {240, 96, 340, 113}},
      {"pnlButtons", 1009, "VantrelPanel", nullptr, {0, 250, 400, 300}},
      {"btnNext", 1010, "Button", "pnlButtons", {230, 12, 305, 37}},
      {"btnCancel", 1011, "Button", "pnlButtons", {315, 12, 390, 37}},
  };
  // Ids advance in component order, and windowless components use up a number too: radC is 1006,
  // bvlLine and imgLogo take 1007 and 1008, and pnlButtons is 1009. Bounds are mapped into the
  // parent's coordinates, so radA's left of 8 inside grpChoice is MulDiv(8, 120, 96) = 10 at 120
  // pixels per inch.
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    HWND control = Control(e.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(::GetDlgCtrlID(control), e.id);
    // Compared without case, since the class name a window reports can differ in case from the
    // registered one.
    EXPECT_STRCASEEQ(ClassOf(control).c_str(), e.windowClass);
    HWND parent = e.parent == nullptr ? window : Control(e.parent);
    EXPECT_EQ(::GetParent(control), parent);
    EXPECT_EQ(::GetDlgItem(parent, e.id), control);
    RECT bounds{};
    ::GetWindowRect(control, &bounds);
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&bounds), 2);
    EXPECT_EQ(bounds.left, ::MulDiv(e.bounds.left, dpi, 96));
    EXPECT_EQ(bounds.top, ::MulDiv(e.bounds.top, dpi, 96));
    EXPECT_EQ(bounds.right, ::MulDiv(e.bounds.right, dpi, 96));
    EXPECT_EQ(bounds.bottom, ::MulDiv(e.bounds.bottom, dpi, 96));
  }
  // Components lists all fifteen components in definition order, including the windowless bevel
  // and image and the three labels the auto-size test uses.
  std::vector<std::string> names;
  for (Component* component : dialog->Components()) names.push_back(component->Name());
  EXPECT_THAT(names, ElementsAre("lblTitle", "edtFolder", "chkAccept", "grpChoice", "radA", "radB", "radC", "bvlLine",
                                 "imgLogo", "pnlButtons", "btnNext", "btnCancel", "lblFit", "lblRight", "lblWrap"));
  EXPECT_EQ(Control("bvlLine"), nullptr) << "a bevel is drawn on the page, not a window";

  // The old default face of definitions is the system's dialog face, 8 points for this screen;
  // a control that asks for bold gets its own bold font.
  const struct FontCase {
    const char* name;
    LONG weight;
  } fonts[] = {{"edtFolder", FW_NORMAL}, {"btnNext", FW_NORMAL}, {"radA", FW_NORMAL}, {"lblTitle", FW_BOLD}};
  // A negative lfHeight is a character height; 8 points at 96 pixels per inch is -11, and at 120
  // MulDiv gives -14. Only lblTitle asks for bold, so only its weight differs.
  for (const FontCase& f : fonts) {
    SCOPED_TRACE(f.name);
    auto font = reinterpret_cast<HFONT>(::SendMessageA(Control(f.name), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTA logFont{};
    ASSERT_NE(::GetObjectA(font, sizeof logFont, &logFont), 0);
    EXPECT_STREQ(logFont.lfFaceName, "MS Shell Dlg 2");
    EXPECT_EQ(logFont.lfHeight, ::MulDiv(-11, dpi, 96));
    EXPECT_EQ(logFont.lfWeight, f.weight);
  }

  // The texts of the definition, live on the controls.
  EXPECT_EQ(WindowText(Control("edtFolder")), "C:\\Program Files\\Product");
  EXPECT_EQ(WindowText(Control("btnNext")), "&Next >");
  // BS_TYPEMASK isolates the button type, a value rather than flags, so comparing to
  // BS_DEFPUSHBUTTON checks that Next is the default button.
  EXPECT_EQ(::GetWindowLongPtrA(Control("btnNext"), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(dialog->Form().Property("Caption"), caption);
}

TEST_F(ShownPage, SystemMenuGreysCloseAndOffersTheInformationBox) {
  HMENU menu = ::GetSystemMenu(window, FALSE);
  ASSERT_NE(menu, nullptr);
  // The system rebuilds the menu's states when it opens; Close must stay grey then too.
  ::SendMessageA(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
  EXPECT_NE(::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  char item[64] = {};
  // 1025 is the page's own command; GetMenuStringA returns 0 if no item has it.
  ASSERT_GT(::GetMenuStringA(menu, 1025, item, sizeof item, MF_BYCOMMAND), 0);
  EXPECT_STREQ(item, "About Vantrel Wizard...");

  // The item shows the information box, owned by the page; a driver closes it.
  vantrel::testing::BoxAnswerer answerer("Vantrel Wizard", IDOK);
  ::SendMessageA(window, WM_SYSCOMMAND, 1025, 0);
  // Waits for the answerer thread to find the box and press OK, because the box runs modally
  // inside SendMessageA.
  answerer.Join();
  EXPECT_NE(answerer.Box(), nullptr);
  EXPECT_EQ(answerer.Owner(), window);
}

// Resizing is tried through both SetWindowPos and MoveWindow, and closing through both WM_CLOSE
// and SC_CLOSE. Each must be refused, and the layer must still report the page as its visible
// window.
TEST_F(ShownPage, RefusesToCloseOrChangeSize) {
  RECT before{};
  ::GetWindowRect(window, &before);
  ::SetWindowPos(window, nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
  ::MoveWindow(window, before.left, before.top, 100, 80, TRUE);
  RECT after{};
  ::GetWindowRect(window, &after);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);

  ::SendMessageA(window, WM_CLOSE, 0, 0);
  ::SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(::IsWindow(window));
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_EQ(layer->VisibleWindow(), window);
}

TEST_F(ShownPage, UserActionsReachTheEngineAsEvents) {
  std::map<std::string, int> fired;
  const auto count = [&](const char* name, ComponentEvent event) {
    // Each handler counts under the component's name, captured as its own string.
    dialog->FindComponent(name)->SetHandler(event, [&fired, key = std::string(name)] { ++fired[key]; });
  };
  for (const char* name : {"btnNext", "btnCancel", "chkAccept", "radB", "lblTitle", "imgLogo"}) {
    count(name, ComponentEvent::kClick);
  }
  count("edtFolder", ComponentEvent::kChange);
  dialog->FindComponent("imgLogo")->SetHandler(ComponentEvent::kMouseUp, [&] { ++fired["imgLogo up"]; });

  ::SendMessageA(Control("btnNext"), BM_CLICK, 0, 0);  // inside the panel
  ::SendMessageA(Control("chkAccept"), BM_CLICK, 0, 0);
  ::SendMessageA(Control("radB"), BM_CLICK, 0, 0);  // inside the group box
  ::SendMessageA(Control("lblTitle"), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  ::SendMessageA(Control("edtFolder"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("D:\\Elsewhere"));
  // A windowless component is clicked on the page where it lies.
  const int dpi = ScreenDpi();
  // imgLogo has no window, so the page itself receives the mouse at a point inside the image's
  // scaled bounds. To pass, the page must find the image there and raise both Click and MouseUp.
  const LPARAM onLogo = MAKELPARAM(::MulDiv(320, dpi, 96), ::MulDiv(30, dpi, 96));
  ::SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, onLogo);
  ::SendMessageA(window, WM_LBUTTONUP, 0, onLogo);
  // Escape presses the cancel button.
  MSG escape{window, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  ::SetFocus(Control("edtFolder"));
  // PreTranslate sees the key before dispatch, as a message loop would pass it; Escape clicking
  // btnCancel is why btnCancel counts one without being clicked directly.
  layer->PreTranslate(escape);

  // Every count is exactly one: each action raises its event once, and WM_SETTEXT on the edit
  // raises a single Change.
  EXPECT_THAT(fired, ContainerEq(std::map<std::string, int>{{"btnNext", 1},
                                                            {"btnCancel", 1},
                                                            {"chkAccept", 1},
                                                            {"radB", 1},
                                                            {"lblTitle", 1},
                                                            {"edtFolder", 1},
                                                            {"imgLogo", 1},
                                                            {"imgLogo up", 1}}));
  // These values are read from the controls' live state after the user actions above.
  EXPECT_EQ(dialog->FindComponent("chkAccept")->Property("Checked"), "True");
  EXPECT_EQ(dialog->FindComponent("edtFolder")->Property("Text"), "D:\\Elsewhere");
  // Radio buttons are grouped by parent: B unchecks A in its group box, C on the page stays.
  EXPECT_EQ(dialog->FindComponent("radA")->Property("Checked"), "False");
  EXPECT_EQ(dialog->FindComponent("radB")->Property("Checked"), "True");
  EXPECT_EQ(dialog->FindComponent("radC")->Property("Checked"), "True");
}

// Labels that size themselves must match what DrawText measures with their own font.
TEST_F(ShownPage, AutoSizedLabelsFitTheirText) {
  const auto bounds = [&](const char* name) {
    RECT rect{};
    ::GetWindowRect(Control(name), &rect);
    ::MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  // wrapWidth 0 measures one line; a positive width wraps words at that width, the rule the
  // wrapping label is expected to follow.
  const auto textSize = [&](const char* name, const std::string& text, LONG wrapWidth) {
    HDC dc = ::GetDC(Control(name));
    const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(Control(name), WM_GETFONT, 0, 0)));
    RECT measured{0, 0, wrapWidth, 0};
    ::DrawTextA(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_EXPANDTABS | (wrapWidth > 0 ? DT_WORDBREAK : 0u));
    ::SelectObject(dc, old);
    ::ReleaseDC(Control(name), dc);
    return SIZE{measured.right, measured.bottom};
  };
  const std::string longText = "Welcome to the Vantrel Product Setup Wizard";
  // Saved before the captions change, so the right edge and the wrap width can be compared
  // afterwards.
  const RECT rightBefore = bounds("lblRight");
  const RECT wrapBefore = bounds("lblWrap");
  for (const char* name : {"lblFit", "lblRight", "lblWrap"}) {
    ASSERT_TRUE(dialog->FindComponent(name)->SetProperty("Caption", longText)) << name;
  }

  const SIZE single = textSize("lblFit", longText, 0);
  EXPECT_EQ(bounds("lblFit").right - bounds("lblFit").left, single.cx);
  EXPECT_EQ(bounds("lblFit").bottom - bounds("lblFit").top, single.cy);
  EXPECT_EQ(bounds("lblRight").right, rightBefore.right) << "a right-aligned label grows to the left";
  EXPECT_EQ(bounds("lblRight").right - bounds("lblRight").left, single.cx);
  const LONG wrapWidth = wrapBefore.right - wrapBefore.left;
  EXPECT_EQ(bounds("lblWrap").right - bounds("lblWrap").left, wrapWidth) << "a wrapping label keeps its width";
  EXPECT_EQ(bounds("lblWrap").bottom - bounds("lblWrap").top, textSize("lblWrap", longText, wrapWidth).cy);
  EXPECT_GT(bounds("lblWrap").bottom - bounds("lblWrap").top, single.cy);
  // Width reads back in definition units: the pixel width is converted with MulDiv(cx, 96, dpi),
  // so 300 pixels at 120 pixels per inch reads "240".
  EXPECT_EQ(dialog->FindComponent("lblFit")->Property("Width"), std::to_string(::MulDiv(single.cx, 96, ScreenDpi())));
  // One that does not size itself keeps the definition's bounds.
  ASSERT_TRUE(dialog->FindComponent("lblTitle")->SetProperty("Caption", longText));
  // 200 is lblTitle's definition width, 216 minus 16.
  EXPECT_EQ(dialog->FindComponent("lblTitle")->Property("Width"), "200");
}

TEST_F(ShownPage, TabKeyFollowsTheDefinitionsTabOrder) {
  // Presses Shift in the keyboard state so that PreTranslate sees a back-tab, then clears it so
  // that later keys are plain. The returned value is the focus after the key is handled.
  const auto tab = [&](bool backwards) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = backwards ? 0x80 : 0;
    ::SetKeyboardState(keys);
    MSG key{::GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(layer->PreTranslate(key));
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
    return ::GetFocus();
  };
  // A group box's controls come where the group box stands, and of its radio buttons only the
  // checked one; disabled and hidden controls are passed over.
  ::SetFocus(Control("chkAccept"));
  // The sequence follows the definition's tab order rather than the ids, and after btnNext it
  // wraps back to chkAccept; radB is never reached.
  const std::vector<HWND> forward{Control("radA"),      Control("edtFolder"), Control("radC"),
                                  Control("btnCancel"), Control("btnNext"),   Control("chkAccept")};
  for (HWND expected : forward) EXPECT_EQ(tab(false), expected) << WindowText(expected);
  EXPECT_EQ(tab(true), Control("btnNext"));
  // With edtFolder disabled, Tab from radA skips straight to radC.
  dialog->FindComponent("edtFolder")->SetProperty("Enabled", "False");
  ::SetFocus(Control("radA"));
  EXPECT_EQ(tab(false), Control("radC"));
}

TEST_F(ShownPage, PropertiesAssignedInTextFormChangeTheControls) {
  Component& edit = *dialog->FindComponent("edtFolder");
  Component& check = *dialog->FindComponent("chkAccept");
  Component& radio = *dialog->FindComponent("radA");
  int checkClicks = 0;
  check.SetHandler(ComponentEvent::kClick, [&] { ++checkClicks; });

  EXPECT_TRUE(edit.SetProperty("Enabled", "False"));
  EXPECT_FALSE(::IsWindowEnabled(Control("edtFolder")));
  // The lower-case name and value are accepted, and reading the property back gives "False".
  EXPECT_TRUE(edit.SetProperty("visible", "false"));
  EXPECT_FALSE(::IsWindowVisible(Control("edtFolder")));
  EXPECT_EQ(edit.Property("Visible"), "False");
  EXPECT_TRUE(edit.SetProperty("Left", "40"));
  EXPECT_EQ(edit.Property("Left"), "40");
  // Moving Left leaves Width at its definition value.
  EXPECT_EQ(edit.Property("Width"), "240");
  EXPECT_TRUE(edit.SetProperty("ReadOnly", "True"));
  EXPECT_NE(::GetWindowLongPtrA(Control("edtFolder"), GWL_STYLE) & ES_READONLY, 0);
  EXPECT_TRUE(check.SetProperty("Caption", "I agree"));
  EXPECT_EQ(WindowText(Control("chkAccept")), "I agree");
  EXPECT_TRUE(check.SetProperty("Checked", "True"));
  EXPECT_EQ(::SendMessageA(Control("chkAccept"), BM_GETCHECK, 0, 0), BST_CHECKED);
  // Setting Checked raises Click only when the state actually changes.
  EXPECT_EQ(checkClicks, 1) << "a changed check reports a click";
  EXPECT_TRUE(check.SetProperty("Checked", "True"));
  EXPECT_EQ(checkClicks, 1) << "an unchanged one does not";
  // Checking radB through a property also unchecks radA in its group box.
  EXPECT_TRUE(dialog->FindComponent("radB")->SetProperty("Checked", "True"));
  EXPECT_EQ(radio.Property("Checked"), "False");

  // Colours: a control without its own is painted in its parent's (the page's white, also through
  // the group box); one given by a rule is its own, and the panel's children follow the panel.
  const auto background = [&](const char* name) {
    HWND control = Control(name);
    HDC dc = ::GetDC(control);
    auto brush = reinterpret_cast<HBRUSH>(::SendMessageA(
        ::GetParent(control), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    ::ReleaseDC(control, dc);
    LOGBRUSH info{};
    ::GetObjectA(brush, sizeof info, &info);
    return info.lbColor;
  };
  EXPECT_EQ(background("lblFit"), RGB(255, 255, 255));
  EXPECT_EQ(background("radA"), RGB(255, 255, 255));
  EXPECT_EQ(background("pnlButtons"), ::GetSysColor(COLOR_BTNFACE));
  EXPECT_TRUE(dialog->FindComponent("lblFit")->SetProperty("Color", "clRed"));
  EXPECT_EQ(background("lblFit"), RGB(255, 0, 0));
  // The hex value is blue, green, red from high to low, so $00FF8000 is RGB(0, 0x80, 0xFF).
  EXPECT_TRUE(dialog->FindComponent("pnlButtons")->SetProperty("Color", "$00FF8000"));
  EXPECT_EQ(background("pnlButtons"), RGB(0, 0x80, 0xFF));
  EXPECT_FALSE(dialog->FindComponent("lblFit")->SetProperty("Color", "clNoSuchColour"));

  // Texts that do not convert and properties the control does not have are refused.
  EXPECT_FALSE(edit.SetProperty("Enabled", "yes"));
  EXPECT_FALSE(edit.SetProperty("Top", "ten"));
  EXPECT_FALSE(check.SetProperty("NoSuchProperty", "1"));
  EXPECT_TRUE(::IsWindowVisible(window));
}

}  // namespace
}  // namespace vantrel::dialogs::win
