// A dialog designed on glass must still look finished where the system cannot draw glass: with
// themes but no composition the window paints the glass area itself in the caption colours, and
// without themes the white the designer put behind the glass becomes the ordinary dialog face.
// Either way a decoration shape stands where the glass would be.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "binding_internal.h"
#include "vantrel/dialogs/property_values.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFu;
constexpr std::uint32_t kShapeColorThemed = 14073769;
constexpr std::uint32_t kShapeColorClassic = 14671839;
constexpr int kNoCompositionGrowth = 10;

std::int64_t IntegerOf(const Component& component, std::string_view name) {
  const std::optional<std::string> text = component.Property(name);
  return text ? ParseInteger(*text).value_or(0) : 0;
}

bool GlassEnabled(const Component& form) {
  const std::optional<std::string> text = form.Property(prop::kGlassEnabled);
  return text && ParseBool(*text).value_or(false);
}

void ScaleMargins(DialogForm& dialog, int pixelsPerInch) {
  if (dialog.glassMarginsScaled) return;
  Component& form = dialog.Form();
  for (std::string_view margin : {prop::kGlassLeft, prop::kGlassTop, prop::kGlassRight, prop::kGlassBottom}) {
    const std::int64_t value = IntegerOf(form, margin);
    const auto scaled = std::llround(static_cast<double>(value) * pixelsPerInch / 96.0);
    form.SetProperty(margin, std::to_string(scaled));
  }
  dialog.glassMarginsScaled = true;
}

void AddDecorationShape(DialogForm& dialog, std::uint32_t color) {
  if (IntegerOf(dialog.Form(), prop::kGlassTop) == 0 || dialog.FindComponent(kGlassShapeName) != nullptr) return;
  Component* shape = dialog.AddComponent("TShape", kGlassShapeName);
  if (shape == nullptr) return;
  shape->SetProperty("Pen.Color", ColorText(color));
  shape->SetProperty("Brush.Color", ColorText(color));
}

void Grow(Component& form, std::string_view bound) {
  form.SetProperty(bound, std::to_string(IntegerOf(form, bound) + kNoCompositionGrowth));
}

}  // namespace

bool GlassActive(DialogForm& dialog, const SystemGlassFacts& system) {
  return system.windows6OrLater && system.compositionEnabled && GlassEnabled(dialog.Form());
}

bool GlassDrawable(const SystemGlassFacts& system) { return system.windows6OrLater && system.themesActive; }

void ApplyGlassRules(DialogForm& dialog, const DialogEnvironment& environment) {
  Component& form = dialog.Form();
  if (!GlassEnabled(form)) return;
  const SystemGlassFacts& system = environment.system;
  if (GlassDrawable(system)) {
    if (system.compositionEnabled) return;
    // The window paints the glass area itself; a single border has no room for the frame.
    if (script::IEquals(form.Property(prop::kBorderStyle).value_or(""), "bsSingle") &&
        IntegerOf(form, prop::kGlassTop) > 0) {
      form.SetProperty(prop::kBorderStyle, "bsSizeable");
      Grow(form, prop::kWidth);
      Grow(form, prop::kHeight);
    }
    ScaleMargins(dialog, system.pixelsPerInch);
    AddDecorationShape(dialog, kShapeColorThemed);
    return;
  }
  const std::optional<std::string> color = form.Property(prop::kColor);
  if (color && ParseColor(*color) == kWhite) form.SetProperty(prop::kColor, "clBtnFace");
  AddDecorationShape(dialog, kShapeColorClassic);
}

}  // namespace vantrel::dialogs
