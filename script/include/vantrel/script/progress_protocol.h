#pragma once
// The worker side of the progress protocol. Workers never touch windows: they publish progress
// into reserved variables of the store, and the main thread copies them into the visible dialog.
// Cancellation flows back through ZEPH_thCancelled and ZEPH_IsCancelled.

#include <cstdint>
#include <string_view>

namespace vantrel::script {

class TVariableManager;

inline constexpr std::string_view kThProgress = "ZEPH_thProgress";
inline constexpr std::string_view kThMax = "ZEPH_thMax";
inline constexpr std::string_view kThMin = "ZEPH_thMin";
inline constexpr std::string_view kThProgressText = "ZEPH_thProgressText";
inline constexpr std::string_view kThFinished = "ZEPH_thFinished";
inline constexpr std::string_view kThCancelled = "ZEPH_thCancelled";
inline constexpr std::string_view kIsCancelled = "ZEPH_IsCancelled";
inline constexpr std::string_view kLastDelegateTick = "ZEPH_LastDelegateTick";
inline constexpr std::string_view kLastActiveTick = "ZEPH_LastActiveTick";

// Texts with a meaning to PublishProgress.
inline constexpr std::string_view kKeepProgress = "$ZEPH$";     // only renew the liveness tick
inline constexpr std::string_view kKeepProgressText = "$IGNORE$";  // leave the status line

// Worker side, any thread: renews ZEPH_LastDelegateTick with tick, then writes the bounds and
// position unless position is -1, then the status text unless it is "$IGNORE$". The text "$ZEPH$"
// republishes the current values (the call only renews the tick). The bounds and position are
// written under one lock (read them with TVariableManager::GetAll); the text on its own.
void PublishProgress(TVariableManager& store, std::uint32_t tick, std::string_view text, std::int64_t minimum,
                     std::int64_t maximum, std::int64_t position);

}  // namespace vantrel::script
