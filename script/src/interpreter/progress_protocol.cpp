#include "vantrel/script/progress_protocol.h"

#include <string>

#include "vantrel/script/variable_manager.h"

namespace vantrel::script {

void PublishProgress(TVariableManager& store, std::uint32_t tick, std::string_view text, std::int64_t minimum,
                     std::int64_t maximum, std::int64_t position) {
  store.Set(kLastDelegateTick, std::to_string(tick));
  // Republishing the current values would write them back unchanged.
  if (text == kKeepProgress) return;
  if (position != -1) {
    // One lock for the three, so that the display never pairs a new position with an old range.
    const std::string maximumText = std::to_string(maximum);
    const std::string minimumText = std::to_string(minimum);
    const std::string positionText = std::to_string(position);
    store.SetAll({{kThMax, maximumText}, {kThMin, minimumText}, {kThProgress, positionText}});
  }
  if (text != kKeepProgressText) store.Set(kThProgressText, text);
}

}  // namespace vantrel::script
