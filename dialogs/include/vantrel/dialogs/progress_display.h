#pragma once
// The main thread's side of the progress protocol: the progress of a worker (or of the script
// itself) copied into the dialog on screen and into the taskbar button, the poll of the dialog's
// timer while a worker runs, and the taskbar state around message boxes.
//
// Workers only publish into the reserved variables (vantrel/script/progress_protocol.h); this
// class reads them on the main thread. One per run, made by the launcher with the run's store and
// taskbar; the dialog windows' poll timers call PollTick once a second.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vantrel/dialogs/binding.h"
#include "vantrel/dialogs/component.h"
#include "vantrel/dialogs/taskbar.h"

namespace vantrel::dialogs {

struct ProgressDisplayServices {
  // The run's variables and what binding expands captions with (templates, language, silent
  // flag): the same environment the dialog commands bind with.
  DialogEnvironment* environment = nullptr;
  // Never null; a Taskbar whose Available() is false when there is none.
  Taskbar* taskbar = nullptr;
  // The dialog being displayed (the current dialog name of the layer), nullptr when none.
  std::function<DialogForm*()> currentDialog;
  // The window taskbar calls address: the dialog on screen, 0 when none.
  std::function<std::intptr_t()> taskbarWindow;
  // Handles one pending window message without waiting (the check before each command).
  std::function<void()> handleOneMessage;
  // Milliseconds since boot (GetTickCount), for PublishProgress.
  std::function<std::uint32_t()> tickCount;
  // Windows 6.1 or later (taskbar features), Windows 5.1 or later (marquee style of the bar).
  bool taskbarSystem = true;
  bool marqueeStyle = true;
};

class ProgressDisplay {
 public:
  explicit ProgressDisplay(ProgressDisplayServices services);

  // RefreshProgress: returns whether the user asked to cancel (ZEPH_IsCancelled). copyCancel
  // copies that answer into ZEPH_thCancelled for the worker. The text "$ZEPH$" takes text and
  // numbers from the worker's variables; numbers that are not numbers put the bars at their
  // maximum. Maximum, minimum and position are read as one triple under the store's lock.
  // Role-1 bars switch between normal and marquee through their Style ("pbstNormal",
  // "pbstMarquee"); a maximum past 2^31 - 1 shows all three numbers in units of 1024.
  bool Refresh(std::string_view text, bool copyCancel, std::int64_t minimum, std::int64_t maximum,
               std::int64_t position);

  // The dialog's poll timer (once a second): while a worker runs, Refresh("$ZEPH$", copy-cancel).
  // Never throws: a bad value must not stop the timer.
  void PollTick() noexcept;

  // Brackets every wait for a worker (RunHooks::workerRunning).
  void SetWorkerRunning(bool running) noexcept { workerRunning_ = running; }
  bool WorkerRunning() const noexcept { return workerRunning_; }

  // The script set PROGRESS or PROGRESSTEXT (RunHooks::refreshProgress).
  void ScriptProgressChanged();
  // Before every command while a modeless dialog shows (RunHooks::beforeCommand): publishes the
  // script's PROGRESS and PROGRESSTEXT when they changed since the last check, and handles one
  // window message.
  void BeforeCommand(bool modelessShowing);

  // Taskbar state around engine message boxes and folder browsers: on shows paused (or error),
  // off restores PROGRESSMODE as it was before the first "on". reuseLast repeats the last call's
  // on and error (the taskbar button being re-made).
  void SetTaskbarAttention(bool on, bool error, bool reuseLast = false);
  // The overlay icon of a setup minimised to the tray; reuseLast repeats the last call's on.
  void SetTaskbarOverlay(bool on, bool reuseLast = false);
  bool AttentionOn() const noexcept { return attentionOn_; }
  bool OverlayOn() const noexcept { return overlayOn_; }

 private:
  script::TVariableManager* Store() const;
  bool TaskbarUsable() const;
  std::intptr_t TaskbarWindow() const;
  bool RefreshFromWorker(bool copyCancel);
  // numbersValid false: the numbers were no numbers, and the bars go to their maximum.
  bool Show(const std::string& text, bool copyCancel, std::int64_t minimum, std::int64_t maximum,
            std::int64_t position, bool numbersValid);
  void ShowOnTaskbar(const std::string& mode, std::optional<std::int64_t> position,
                     std::optional<std::int64_t> maximum);
  void StepMarquee(Component& bar);

  ProgressDisplayServices services_;
  bool workerRunning_ = false;
  int marqueeStep_ = 0;
  // SetTaskbarAttention.
  bool attentionOn_ = false;
  bool attentionError_ = false;
  std::optional<std::string> rememberedMode_;
  bool overlayOn_ = false;
  // BeforeCommand: what the script's progress was at the last check.
  bool checked_ = false;
  std::string lastText_;
  std::optional<std::int64_t> lastPercent_;
};

}  // namespace vantrel::dialogs
