#include "vantrel/dialogs/progress_display.h"

#include <utility>

namespace vantrel::dialogs {

ProgressDisplay::ProgressDisplay(ProgressDisplayServices services) : services_(std::move(services)) {}

bool ProgressDisplay::Refresh(std::string_view, bool, std::int64_t, std::int64_t, std::int64_t) { return false; }

void ProgressDisplay::PollTick() noexcept {}

void ProgressDisplay::ScriptProgressChanged() {}

void ProgressDisplay::BeforeCommand(bool) {}

void ProgressDisplay::SetTaskbarAttention(bool, bool, bool) {}

void ProgressDisplay::SetTaskbarOverlay(bool, bool) {}

}  // namespace vantrel::dialogs
