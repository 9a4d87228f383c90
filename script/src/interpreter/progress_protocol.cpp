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
    store.Set(kThMax, std::to_string(maximum));
    store.Set(kThMin, std::to_string(minimum));
    store.Set(kThProgress, std::to_string(position));
  }
  if (text != kKeepProgressText) store.Set(kThProgressText, text);
}

}  // namespace vantrel::script
