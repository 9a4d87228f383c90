#pragma once
// What the apply thread needs of the script run, behind one interface so that the apply logic
// stays portable: variables, the diagnostic log, progress and the stop request, and the two
// five-button questions, which run on the main thread. The run's implementation
// (native_commands) serves them through the worker channel; host tests use a recording fake.

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::native {

// Answers of the five-button boxes (Yes, No, Cancel, No to All, Yes to All).
enum class BoxAnswer { kYes, kNo, kCancel, kNoToAll, kYesToAll };
enum class BoxKind { kError, kOverwrite };

class ApplyHost {
 public:
  virtual ~ApplyHost() = default;

  // Variables (the store's lock is taken per call).
  virtual std::string Get(std::string_view name) = 0;
  virtual void Set(std::string_view name, std::string_view value, std::string_view context) = 0;

  // One line of the diagnostic log, leading blanks included.
  virtual void Log(std::string_view line) = 0;

  // Publishes progress (text "$IGNORE$" keeps the status line) and renews the liveness tick.
  virtual void Publish(std::string_view text, std::int64_t minimum, std::int64_t maximum, std::int64_t position) = 0;
  // The user's cancel reached the apply thread.
  virtual bool StopRequested() = 0;

  virtual bool Silent() = 0;
  // Engine message table slot in the active language.
  virtual std::string Message(std::size_t slot) = 0;
  // Shows the box on the main thread, owned by the main window, and waits for the answer. A box
  // that cannot be shown (nobody serves the call any more) answers Cancel.
  virtual BoxAnswer Ask(BoxKind kind, std::string_view text, std::string_view caption) = 0;
};

}  // namespace vantrel::native
