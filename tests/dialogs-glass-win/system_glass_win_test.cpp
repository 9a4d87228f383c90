// Glass on the system the setup runs on: the facts it reports, and a decoration shape made on a
// real dialog by binding where the glass cannot be drawn.
#include <windows.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "vantrel/dialogs/binding.h"
#include "vantrel/dialogs/property_values.h"
#include "vantrel/dialogs/win/dialog_layer.h"
#include "vantrel/dialogs/win/system_glass.h"

namespace vantrel::dialogs::win {
namespace {

// Int16 holds the sizes used below, such as 300 and 200, which pass the Int8 range.
FormValue Number(std::int64_t number) {
  FormValue value;
  value.kind = FormValue::Kind::kInt16;
  value.integer = number;
  return value;
}

// Identifiers by default; Caption passes kString to make a quoted string.
FormValue Word(std::string text, FormValue::Kind kind = FormValue::Kind::kIdent) {
  FormValue value;
  value.kind = kind;
  value.text = std::move(text);
  return value;
}

TEST(SystemGlassFacts, AreThoseOfTheRunningSystem) {
  const SystemGlassFacts facts = ReadSystemGlassFacts();
  std::printf("windows 6 or later %d, themes %d, composition %d, %d dpi\n", facts.windows6OrLater, facts.themesActive,
              facts.compositionEnabled, facts.pixelsPerInch);
  const HDC screen = ::GetDC(nullptr);
  // The reported pixels per inch must match the screen's vertical DPI.
  EXPECT_EQ(facts.pixelsPerInch, ::GetDeviceCaps(screen, LOGPIXELSY));
  ::ReleaseDC(nullptr, screen);
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  ASSERT_TRUE(::GetVersionExA(&version));
#pragma GCC diagnostic pop
  // A manifest may make the system look older, never newer.
  if (version.dwMajorVersion >= 6) {
    EXPECT_TRUE(facts.windows6OrLater);
  }
}

// An environment with no drawable glass makes binding add a TShape, named kGlassShapeName, to
// stand in for the glass frame and its colour.
TEST(SystemGlassFacts, DialogWithoutDrawableGlassGetsItsDecorationShape) {
  FormValue enabled;
  enabled.kind = FormValue::Kind::kTrue;
  FormObject root;
  root.className = "TPoolTemplate";
  root.properties = {{"Caption", Word("Glass", FormValue::Kind::kString)},
                     {"ClientWidth", Number(300)},
                     {"ClientHeight", Number(200)},
                     {"Color", Word("clWhite")},
                     {"GlassFrame.Enabled", enabled},
                     {"GlassFrame.Top", Number(40)}};
  std::unique_ptr<DialogLayer> layer = DialogLayer::Create("C:\\");
  ASSERT_NE(layer->LoadDefinition("1", root, "glass.dfm", {}), nullptr);
  DialogForm* dialog = layer->FindDialog("1");
  ASSERT_NE(dialog, nullptr);

  DialogEnvironment environment;
  // Sets the system facts that binding reads to decide whether glass can be drawn.
  environment.system = {true, false, false, 96};
  BindDialog(*dialog, environment);

  Component* shape = dialog->FindComponent(kGlassShapeName);
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(shape->Is("TShape"));
  // The brush and pen take the same colour.
  EXPECT_EQ(ParseColor(shape->Property("Brush.Color").value_or("")), 14671839u);
  EXPECT_EQ(ParseColor(shape->Property("Pen.Color").value_or("")), 14671839u);
  EXPECT_EQ(shape->Property("Width"), "65");
  // The form's clWhite colour is replaced by clBtnFace.
  EXPECT_EQ(ParseColor(dialog->Form().Property("Color").value_or("")), ParseColor("clBtnFace"));
  // Binding again finds the shape it made.
  BindDialog(*dialog, environment);
  // Binding twice must reuse the shape rather than add a second one, so the dialog still has
  // exactly one component.
  EXPECT_EQ(dialog->Components().size(), 1u);
  layer->FreeDialogs();
}

}  // namespace
}  // namespace vantrel::dialogs::win
