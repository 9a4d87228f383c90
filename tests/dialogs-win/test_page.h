/*
 * Builds form definitions in code as trees of FormObject, whose properties are FormValue items
 * tagged by kind, in the same shape a loaded definition takes. Small constructors make one value
 * of each kind. Object puts geometry first and then the extra properties. TestPage puts one root
 * together from these for the dialog layer to load. The window helpers read text, class and screen
 * DPI through plain Win32 calls.
 */
#pragma once
// Definitions built in code for the dialog tests, and small helpers to look at their windows.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "vantrel/dialogs/form_object.h"

namespace vantrel::dialogs::win::test_page {

// Every integer is tagged kInt16, whatever its value, and this includes sizes like 400 and
// negative values like -11.
inline FormValue Int(std::int64_t value) {
  FormValue v;
  v.kind = FormValue::Kind::kInt16;
  v.integer = value;
  return v;
}
inline FormValue Text(std::string text) {
  FormValue v;
  v.kind = FormValue::Kind::kString;
  v.text = std::move(text);
  return v;
}
inline FormValue Ident(std::string text) {
  FormValue v;
  v.kind = FormValue::Kind::kIdent;
  v.text = std::move(text);
  return v;
}
// The truth value is carried only in the kind, so there is no payload to set.
inline FormValue Bool(bool value) {
  FormValue v;
  v.kind = value ? FormValue::Kind::kTrue : FormValue::Kind::kFalse;
  return v;
}
// A set property holds names, such as {"fsBold"} for Font.Style.
inline FormValue Styles(std::vector<std::string> names) {
  FormValue v;
  v.kind = FormValue::Kind::kSet;
  v.set = std::move(names);
  return v;
}

// Left, Top, Width and Height always come first in that order, and the extra properties follow in
// the order given. Children are moved in as given.
inline FormObject Object(std::string className, std::string name, int left, int top, int width, int height,
                         std::vector<FormProperty> properties = {}, std::vector<FormObject> children = {}) {
  FormObject object;
  object.className = std::move(className);
  object.name = std::move(name);
  object.properties = {{"Left", Int(left)}, {"Top", Int(top)}, {"Width", Int(width)}, {"Height", Int(height)}};
  for (FormProperty& property : properties) object.properties.push_back(std::move(property));
  object.children = std::move(children);
  return object;
}

// A page of every basic kind: a bold title, an edit, a check box, radio buttons in a group box and
// on the page, a bevel, a windowless stand-in, and the buttons on a panel. The tab order differs
// from the definition order: check box, group box, edit, radio C, panel (Cancel before Next).
inline FormObject TestPage(const std::string& caption, int clientWidth = 400, int clientHeight = 300) {
  FormObject root;
  root.className = "TPoolTemplate";
  root.name = "PoolTemplate";
  root.properties = {{"Caption", Text(caption)},           {"ClientWidth", Int(clientWidth)},
                     {"ClientHeight", Int(clientHeight)},  {"Color", Ident("clWhite")},
                     {"Font.Name", Text("MS Sans Serif")}, {"Font.Height", Int(-11)}};
  // The designer object is built by hand rather than through Object, so it has no Left, Top, Width
  // or Height properties.
  FormObject designer;
  designer.className = "TRFDesigner";
  designer.name = "cmpFormDesigner";
  root.children = {
      designer,
      Object("TLabel", "lblTitle", 16, 12, 200, 16,
             {{"Caption", Text("Welcome")}, {"Font.Style", Styles({"fsBold"})}, {"AutoSize", Bool(false)}}),
      Object("TEdit", "edtFolder", 16, 40, 240, 21,
             {{"Text", Text("C:\\Program Files\\Product")}, {"TabOrder", Int(2)}}),
      Object("TRzCheckBox", "chkAccept", 16, 70, 200, 17, {{"Caption", Text("I &accept")}, {"TabOrder", Int(0)}}),
      Object("TGroupBox", "grpChoice", 16, 96, 200, 80, {{"Caption", Text("Choice")}, {"TabOrder", Int(1)}},
             {Object("TRzRadioButton", "radA", 8, 20, 100, 17, {{"Caption", Text("A")}, {"Checked", Bool(true)}}),
              Object("TRzRadioButton", "radB", 8, 44, 100, 17, {{"Caption", Text("B")}})}),
      Object("TRzRadioButton", "radC", 240, 96, 100, 17,
             {{"Caption", Text("C")}, {"Checked", Bool(true)}, {"TabOrder", Int(3)}}),
      Object("TBevel", "bvlLine", 0, 240, 400, 2, {{"Shape", Ident("bsTopLine")}}),
      Object("TTestStandIn", "imgLogo", 300, 10, 80, 60),
      Object("TPanel", "pnlButtons", 0, 250, 400, 50, {{"BevelOuter", Ident("bvNone")}, {"TabOrder", Int(4)}},
             {Object("TButton", "btnNext", 230, 12, 75, 25,
                     {{"Caption", Text("&Next >")}, {"Default", Bool(true)}, {"TabOrder", Int(1)}}),
              Object("TButton", "btnCancel", 315, 12, 75, 25,
                     {{"Caption", Text("Cancel")}, {"Cancel", Bool(true)}, {"TabOrder", Int(0)}})}),
      // Labels that size themselves to their text.
      Object("TLabel", "lblFit", 16, 190, 30, 13, {{"Caption", Text("Fit")}}),
      Object("TLabel", "lblRight", 100, 190, 30, 13,
             {{"Caption", Text("Right")}, {"Alignment", Ident("taRightJustify")}}),
      Object("TLabel", "lblWrap", 16, 210, 60, 13, {{"Caption", Text("Wrap")}, {"WordWrap", Bool(true)}}),
  };
  return root;
}

// Text longer than 511 characters is cut off to fit the buffer.
inline std::string WindowText(HWND window) {
  char text[512] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

// A class name longer than 63 characters is cut off.
inline std::string ClassOf(HWND window) {
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

// Reads the vertical logical DPI from the screen DC and releases the DC before returning.
inline int ScreenDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi;
}

}  // namespace vantrel::dialogs::win::test_page
