/*
 * With the logo flag the title stands alone; otherwise product caption or title with its suffix,
 * then the wizard suffix.
 */
#include "vantrel/script/window_title.h"

namespace vantrel::script {

std::string WindowTitle(std::string_view title, bool zephLogo) {
  if (zephLogo) return std::string(title);
  std::string caption = title.empty() ? std::string(kProductCaption) : std::string(title) + std::string(kProductCaptionSuffix);
  caption += kWizardCaptionSuffix;
  return caption;
}

}  // namespace vantrel::script
