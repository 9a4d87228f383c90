#pragma once
// The caption of engine message boxes and the product-name suffix of dialog captions.

#include <string>
#include <string_view>

namespace vantrel::script {

inline constexpr std::string_view kProductCaptionSuffix = " - Vantrel";
inline constexpr std::string_view kProductCaption = "Vantrel";
inline constexpr std::string_view kWizardCaptionSuffix = " Wizard";

// With ZEPHLOGO true: the title alone (empty when there is none). Otherwise the title followed by
// " - Vantrel Wizard", or "Vantrel Wizard" without a title.
std::string WindowTitle(std::string_view title, bool zephLogo);

}  // namespace vantrel::script
