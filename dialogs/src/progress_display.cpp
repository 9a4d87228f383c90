// The main thread's half of the progress protocol: what a worker (or the script) published is
// copied into the dialog on screen and into the taskbar button.
//
// Nothing a worker wrote may stop the display: a number that is not one puts the bars at their
// maximum, and the poll never throws, since a timer that died on one bad value would leave the
// page frozen for the rest of the wait.

#include "vantrel/dialogs/progress_display.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "binding_internal.h"
#include "vantrel/dialogs/dialog_rules.h"
#include "vantrel/dialogs/property_values.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/progress_protocol.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::dialogs {

namespace {

// Names the store variable whose text picks the taskbar state. StateOfMode maps MARQUEE, ERROR and
// PAUSE to their states, and any other text to normal. kModeContext is passed with every Assign
// that SetTaskbarAttention makes to this variable.
constexpr std::string_view kProgressMode = "PROGRESSMODE";
constexpr std::string_view kModeContext = "Taskbar Attention";
// The largest value a 32-bit signed bar property can take. Fits uses it as the upper bound and
// uses minus it minus one as the lower bound.
constexpr std::int64_t kLargestBarValue = 2147483647;
// Byte counts past the bar's 32-bit range are shown in KiB.
constexpr std::int64_t kLargeValueUnit = 1024;
// When no marquee style is available, a marquee bar moves one step only once every this many
// refreshes.
constexpr int kMarqueeSteps = 10;

// The three numbers of a refresh; nullopt for one that is no number.
struct Numbers {
  std::optional<std::int64_t> minimum;
  std::optional<std::int64_t> maximum;
  std::optional<std::int64_t> position;

  // ShowRange shows the bar full unless all three numbers are present.
  bool Complete() const { return minimum && maximum && position; }
};

// The property names of a bar: a gauge calls them differently.
struct BarProperties {
  std::string_view minimum;
  std::string_view maximum;
  std::string_view position;
};

// A progress bar and a gauge call the same three values by different property names. ShowRange and
// ShowMirroredPercent take one of these two tables.
constexpr BarProperties kProgressBar{prop::kMin, prop::kMax, prop::kPosition};
constexpr BarProperties kGauge{"MinValue", "MaxValue", prop::kProgress};

// For example, 3000000000 does not fit, so a bar given it is shown full.
bool Fits(std::int64_t value) { return value >= -kLargestBarValue - 1 && value <= kLargestBarValue; }

// The current text is read first, so a value that is already shown is not assigned again. A
// property that is absent (nullopt) compares unequal to any text and is set.
void AssignIfDifferent(Component& component, std::string_view property, std::string_view text) {
  if (component.Property(property) != text) component.SetProperty(property, text);
}

// A value the bar cannot take shows the bar full, whatever else went wrong.
void ShowMaximum(Component& bar, const BarProperties& names) {
  // If the bar has no maximum property, its position is left as it was.
  const std::optional<std::string> maximum = bar.Property(names.maximum);
  if (maximum) bar.SetProperty(names.position, *maximum);
}

void ShowRange(Component& bar, const BarProperties& names, const Numbers& numbers) {
  // The || chain short-circuits. An incomplete or out-of-range number skips every assignment. A
  // SetProperty that fails stops the ones after it. In both cases the bar is shown at its maximum.
  if (!numbers.Complete() || !Fits(*numbers.minimum) || !Fits(*numbers.maximum) || !Fits(*numbers.position) ||
      !bar.SetProperty(names.maximum, std::to_string(*numbers.maximum)) ||
      !bar.SetProperty(names.minimum, std::to_string(*numbers.minimum)) ||
      !bar.SetProperty(names.position, std::to_string(*numbers.position))) {
    ShowMaximum(bar, names);
  }
}

// Role 100: a percentage bar following the variable its Hint names.
void ShowMirroredPercent(Component& bar, const BarProperties& names, const script::TVariableManager& store) {
  // The range is reset to 0..100 on each refresh. Only the position comes from the variable named
  // by the bar's binding.
  bar.SetProperty(names.maximum, "100");
  bar.SetProperty(names.minimum, "0");
  // For example, a variable holding "42" sets the position to 42. A variable holding "abc" or ""
  // shows the bar full.
  const std::optional<std::int64_t> value = ParseInteger(store.Get(BoundVariable(bar)));
  if (!value || !Fits(*value)) {
    ShowMaximum(bar, names);
    return;
  }
  AssignIfDifferent(bar, names.position, std::to_string(*value));
}

bool IsButton(const Component& component) {
  return component.Is("TButton") || component.Is("TAeroPngButton") || component.Is("TAeroBackButton") ||
         component.Is("TRzBmpButton");
}

// Captions may name variables the worker or the script has changed since binding: they are
// expanded again from their templates. Status texts (role 1) show the progress text itself.
void RefreshTexts(DialogForm& dialog, const DialogEnvironment& environment, const std::string& text) {
  // For each bindable component there are two cases. A status text of role 1 is given the progress
  // text verbatim. Any other captioned class is re-expanded from its registered template.
  for (Component* component : BindableComponents(dialog)) {
    const bool statusClass = component->Is("TGlowLabel") || component->Is("TStaticText");
    if (statusClass && RoleOf(*component) == 1) {
      AssignIfDifferent(*component, prop::kCaption, text);
      continue;
    }
    const bool captioned = statusClass || component->Is("TLabel") || IsButton(*component) ||
                           component->Is("TPanel") || component->Is("TTabSheet");
    // A component with no template keeps its current caption, and so does every component when
    // there is no template store.
    if (!captioned || environment.templates == nullptr ||
        !environment.templates->HasTemplate(dialog.key, component->Name())) {
      continue;
    }
    const std::string shown = TemplateText(environment, dialog.key, component->Name());
    // The template is expanded against the store's current values. An unchanged result is not
    // reassigned.
    AssignIfDifferent(*component, prop::kCaption, environment.store->Expand(shown));
  }
}

// The taskbar takes unsigned values, so a negative position or maximum is shown as 0.
std::uint64_t NonNegative(std::int64_t value) { return value < 0 ? 0 : static_cast<std::uint64_t>(value); }

// The comparison ignores case. Empty or unknown text yields the normal state.
TaskbarState StateOfMode(std::string_view mode) {
  if (script::IEquals(mode, "MARQUEE")) return TaskbarState::kIndeterminate;
  if (script::IEquals(mode, "ERROR")) return TaskbarState::kError;
  if (script::IEquals(mode, "PAUSE")) return TaskbarState::kPaused;
  return TaskbarState::kNormal;
}

}  // namespace

ProgressDisplay::ProgressDisplay(ProgressDisplayServices services) : services_(std::move(services)) {}

// This is null when there is no environment. Every public entry point returns early on null, so a
// display without a store does nothing.
script::TVariableManager* ProgressDisplay::Store() const {
  return services_.environment != nullptr ? services_.environment->store : nullptr;
}

// Taskbar calls are made only when there is a store, a taskbar-system callback, a taskbar object,
// and that object reports itself available.
bool ProgressDisplay::TaskbarUsable() const {
  return Store() != nullptr && services_.taskbarSystem && services_.taskbar != nullptr && services_.taskbar->Available();
}

// Without a window callback, the window handle passed to the taskbar is 0.
std::intptr_t ProgressDisplay::TaskbarWindow() const { return services_.taskbarWindow ? services_.taskbarWindow() : 0; }

// The kKeepProgress text means "show what the worker published". In that case the numbers passed
// here are ignored.
bool ProgressDisplay::Refresh(std::string_view text, bool copyCancel, std::int64_t minimum, std::int64_t maximum,
                              std::int64_t position) {
  if (text == script::kKeepProgress) return RefreshFromWorker(copyCancel);
  return Show(std::string(text), copyCancel, minimum, maximum, position, /*numbersValid=*/true);
}

bool ProgressDisplay::RefreshFromWorker(bool copyCancel) {
  script::TVariableManager* store = Store();
  if (store == nullptr) return false;
  // The results are indexed in the order the names are listed here: text, minimum, maximum,
  // position.
  const std::vector<std::string> published =
      store->GetAll({script::kThProgressText, script::kThMin, script::kThMax, script::kThProgress});
  const std::optional<std::int64_t> minimum = ParseInteger(published[1]);
  const std::optional<std::int64_t> maximum = ParseInteger(published[2]);
  const std::optional<std::int64_t> position = ParseInteger(published[3]);
  // If any one of the three is not a number, all three count as invalid. The zeros passed below
  // are then never shown.
  const bool valid = minimum && maximum && position;
  return Show(published[0], copyCancel, minimum.value_or(0), maximum.value_or(0), position.value_or(0), valid);
}

bool ProgressDisplay::Show(const std::string& text, bool copyCancel, std::int64_t minimum, std::int64_t maximum,
                           std::int64_t position, bool numbersValid) {
  script::TVariableManager* store = Store();
  if (store == nullptr) return false;
  // The cancel flag is read and, when asked, copied for the worker before the silent and no-dialog
  // exits. That way the caller learns of a cancel even when nothing is drawn.
  const bool cancelled = script::IsTrue(store->Get(script::kIsCancelled));
  if (copyCancel) store->Set(script::kThCancelled, script::BoolText(cancelled));
  DialogEnvironment& environment = *services_.environment;
  if (environment.silent) return cancelled;

  DialogForm* dialog = services_.currentDialog ? services_.currentDialog() : nullptr;
  if (dialog == nullptr) return cancelled;

  Numbers numbers;
  // When the numbers are invalid, all three stay nullopt. ShowRange then shows each bar full, and
  // the taskbar value is left unchanged.
  if (numbersValid) numbers = Numbers{minimum, maximum, position};
  const std::string mode = store->Get(kProgressMode);
  const bool marquee = script::IEquals(mode, "MARQUEE");
  // The taskbar is updated before the dialog, even when no dialog properties are assigned
  // afterwards.
  ShowOnTaskbar(mode, numbers.position, numbers.maximum);

  EventSuppression quiet;
  RefreshTexts(*dialog, environment, text);
  bool marqueeMoves = false;
  // The counter counts marquee refreshes modulo kMarqueeSteps. For example, after nine refreshes
  // that do not move the bar, the tenth wraps to 0 and steps it.
  if (marquee && !services_.marqueeStyle) {
    marqueeStep_ = (marqueeStep_ + 1) % kMarqueeSteps;
    marqueeMoves = marqueeStep_ == 0;
  }
  for (Component* component : BindableComponents(*dialog)) {
    const int role = RoleOf(*component);
    // Only bars of role 1 (the published progress) and role 100 (a mirrored percentage) are driven
    // here.
    if (role != 1 && role != 100) continue;
    if (component->Is("TProgressBar")) {
      if (role == 100) {
        ShowMirroredPercent(*component, kProgressBar, *store);
      } else if (!marquee) {
        // When a marquee ends, a bar left in marquee style is put back to normal so it shows its
        // range again.
        if (services_.marqueeStyle && component->Property(prop::kStyle) == "pbstMarquee") {
          component->SetProperty(prop::kStyle, "pbstNormal");
        }
        Numbers shown = numbers;
        // Only the maximum is tested. For example, a maximum of 5000000000 becomes 4882812 and a
        // position of 2500000000 becomes 2441406, which keeps the fraction shown.
        if (shown.Complete() && *shown.maximum > kLargestBarValue) {
          shown = Numbers{*shown.minimum / kLargeValueUnit, *shown.maximum / kLargeValueUnit,
                          *shown.position / kLargeValueUnit};
        }
        ShowRange(*component, kProgressBar, shown);
      } else if (services_.marqueeStyle) {
        // The toolkit starts the animation on every assignment, which also restarts a stopped one.
        component->SetProperty(prop::kStyle, "pbstMarquee");
      } else if (marqueeMoves) {
        StepMarquee(*component);
      }
    } else if (component->Is("TGauge")) {
      if (role == 100) {
        ShowMirroredPercent(*component, kGauge, *store);
      } else {
        // A gauge gets neither the KiB scaling nor any marquee handling, so numbers beyond 32 bits
        // show it full.
        ShowRange(*component, kGauge, numbers);
      }
    }
  }
  // Dialog rules are evaluated last, after every caption and bar has its new value.
  EvaluateDialogRules(*dialog);
  return cancelled;
}

// Without a marquee style the bar walks one step at a time and starts again at its minimum.
void ProgressDisplay::StepMarquee(Component& bar) {
  // The step is taken from the bar's own current properties. If any of them is missing or not a
  // number, the bar is left unchanged.
  const std::optional<std::int64_t> minimum = ParseInteger(bar.Property(prop::kMin).value_or(""));
  const std::optional<std::int64_t> maximum = ParseInteger(bar.Property(prop::kMax).value_or(""));
  const std::optional<std::int64_t> position = ParseInteger(bar.Property(prop::kPosition).value_or(""));
  if (!minimum || !maximum || !position) return;
  // For example, with a range of 0..100, a position of 57 becomes 58 and a position of 100 wraps
  // to 0.
  const std::int64_t next = *position >= *maximum ? *minimum : *position + 1;
  bar.SetProperty(prop::kPosition, std::to_string(next));
}

void ProgressDisplay::ShowOnTaskbar(const std::string& mode, std::optional<std::int64_t> position,
                                    std::optional<std::int64_t> maximum) {
  if (!TaskbarUsable()) return;
  script::TVariableManager& store = *Store();
  Taskbar& taskbar = *services_.taskbar;
  const std::intptr_t window = TaskbarWindow();
  // In marquee mode, only the indeterminate state is set and no value is given.
  if (script::IEquals(mode, "MARQUEE")) {
    taskbar.SetState(window, TaskbarState::kIndeterminate);
  } else {
    taskbar.SetState(window, TaskbarState::kNormal);
    // When CUSTOM_TASKBAR_PROGRESS_ENABLED is TRUE (ignoring case), the custom pair replaces the
    // published numbers. Both must parse as 32-bit integers, or no value is set.
    if (script::IEquals(store.Get("CUSTOM_TASKBAR_PROGRESS_ENABLED"), "TRUE")) {
      const std::vector<std::string> custom =
          store.GetAll({"CUSTOM_TASKBAR_PROGRESS_PERCENT", "CUSTOM_TASKBAR_PROGRESS_MAX"});
      const std::optional<std::int32_t> percent = ParseInt32(custom[0]);
      const std::optional<std::int32_t> total = ParseInt32(custom[1]);
      if (percent && total) taskbar.SetValue(window, NonNegative(*percent), NonNegative(*total));
    } else if (position && maximum) {
      taskbar.SetValue(window, NonNegative(*position), NonNegative(*maximum));
    }
  }
  // The normal state was set first so that the value could be applied. ERROR or PAUSE is then laid
  // over it, and the value is kept.
  const TaskbarState state = StateOfMode(mode);
  if (state == TaskbarState::kError || state == TaskbarState::kPaused) taskbar.SetState(window, state);
}

// The poll does nothing while no worker is running. Any exception from the refresh is swallowed
// here.
void ProgressDisplay::PollTick() noexcept {
  if (!workerRunning_) return;
  try {
    // The poll copies the cancel flag, so the worker sees a cancel on the next tick.
    RefreshFromWorker(/*copyCancel=*/true);
  } catch (const std::exception&) {
    // The next tick tries again; one failed refresh must not end the polling.
  } catch (...) {
  }
}

// The script's own progress is always a percentage, so the range is fixed at 0..100. A PROGRESS
// that is not a number shows the bars full.
void ProgressDisplay::ScriptProgressChanged() {
  script::TVariableManager* store = Store();
  if (store == nullptr) return;
  const std::vector<std::string> progress = store->GetAll({"PROGRESSTEXT", "PROGRESS"});
  const std::optional<std::int64_t> percent = ParseInteger(progress[1]);
  Show(progress[0], /*copyCancel=*/false, 0, 100, percent.value_or(0), percent.has_value());
}

void ProgressDisplay::BeforeCommand(bool modelessShowing) {
  script::TVariableManager* store = Store();
  if (!modelessShowing || store == nullptr) return;
  std::vector<std::string> progress = store->GetAll({"PROGRESSTEXT", "PROGRESS"});
  const std::optional<std::int64_t> percent = ParseInteger(progress[1]);
  // Nothing is published while the text and percentage match the last call. checked_ makes the
  // very first call publish even if both match the initial values.
  if (progress[0] == lastText_ && percent == lastPercent_ && checked_) return;
  checked_ = true;
  lastText_ = std::move(progress[0]);
  lastPercent_ = percent;
  const std::uint32_t tick = services_.tickCount ? services_.tickCount() : 0;
  // A percentage that is no number leaves the published numbers alone.
  script::PublishProgress(*store, tick, lastText_, 0, 100, percent.value_or(-1));
  // After publishing, the message callback, if one is set, is called once.
  if (services_.handleOneMessage) services_.handleOneMessage();
}

// With reuseLast, the remembered flags are re-applied and the arguments are ignored.
void ProgressDisplay::SetTaskbarAttention(bool on, bool error, bool reuseLast) {
  if (!TaskbarUsable() || Store() == nullptr) return;
  if (reuseLast) {
    on = attentionOn_;
    error = attentionError_;
  }
  attentionOn_ = on;
  attentionError_ = error;
  script::TVariableManager& store = *Store();
  if (on) {
    // The mode is remembered only at the first switch on. For example, MARQUEE turned on gives
    // PAUSE, turned on again with error gives ERROR, and turned off restores MARQUEE.
    if (!rememberedMode_) rememberedMode_ = store.Get(kProgressMode);
    store.Assign(kProgressMode, error ? "ERROR" : "PAUSE", kModeContext);
  } else if (rememberedMode_) {
    store.Assign(kProgressMode, *rememberedMode_, kModeContext);
    rememberedMode_.reset();
  }
  // The state is taken from the resulting mode, so turning attention off shows whatever the
  // restored mode maps to.
  services_.taskbar->SetState(TaskbarWindow(), StateOfMode(store.Get(kProgressMode)));
}

void ProgressDisplay::SetTaskbarOverlay(bool on, bool reuseLast) {
  if (!TaskbarUsable() || Store() == nullptr) return;
  // When the overlay is on, it shows TITLE. When it is off, an empty text is passed.
  if (reuseLast) on = overlayOn_;
  overlayOn_ = on;
  services_.taskbar->SetOverlay(TaskbarWindow(), on, on ? Store()->Get("TITLE") : std::string());
}

}  // namespace vantrel::dialogs
