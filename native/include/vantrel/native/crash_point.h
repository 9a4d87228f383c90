#pragma once
// Crash points: places where a test build can end the process on purpose, to prove that a kill at
// any of them leaves a state the next start can recover. Compiled in only when the compile
// definition VANTREL_CRASH_POINTS is set (test builds); in shipped programs the macro is empty.
//
// In a test build, each point reached counts one. The environment decides what happens:
//   VANTREL_CRASH_AT=N      the process ends at once (no clean-up, exit code kCrashExitCode) when
//                           it reaches the N-th point (counting from 1);
//   VANTREL_CRASH_COUNT=F   file F holds the number of points reached so far, rewritten at each
//                           point, so that an uninterrupted run tells how many points there are.

#include <cstdint>
#include <functional>

namespace vantrel::native::crash {

inline constexpr int kCrashExitCode = 71;

// Counts a point and acts on the environment (read once, at the first point).
void Reached();
// The number of points reached so far in this process.
std::uint64_t ReachedCount();
// For in-process tests: called at each point with its number instead of reading the environment
// (a test may throw from it); an empty function goes back to the environment.
void SetHandler(std::function<void(std::uint64_t point)> handler);

}  // namespace vantrel::native::crash

#if defined(VANTREL_CRASH_POINTS)
#define VANTREL_CRASH_POINT() ::vantrel::native::crash::Reached()
#else
#define VANTREL_CRASH_POINT() ((void)0)
#endif
