// TProgressBar and TGauge (a progress bar), TTrackBar and TUpDown.
#include <algorithm>

#include "extended_component.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {
namespace {

// Position, Min and Max of a progress bar; a gauge names them Progress, MinValue and MaxValue.
class ProgressComponent : public ExtendedComponent {
 public:
  // gauge selects the property names the component answers to. The names are held as views, so
  // they must refer to storage that lives as long as the component.
  ProgressComponent(const FormObject& object, bool gauge)
      : ExtendedComponent(object),
        position_(gauge ? "Progress" : prop::kPosition),
        min_(gauge ? "MinValue" : prop::kMin),
        max_(gauge ? "MaxValue" : prop::kMax),
        gauge_(gauge) {
    DefineDefault(position_, "0");
    DefineDefault(min_, "0");
    DefineDefault(max_, "100");
    // Only the progress bar has Style; for a gauge, Style is passed on to the base class.
    if (!gauge) DefineDefault(prop::kStyle, kNormalStyle);
  }

  void Create(const CreateContext& context) override {
    ExtendedComponent::Create(context);
    DWORD style = WS_CHILD;
    // Orientation is the progress bar's setting and Kind the gauge's, and either one makes the bar
    // vertical.
    if (StoredText("Orientation") == "pbVertical" || StoredText("Kind") == "gkVerticalBar") style |= PBS_VERTICAL;
    if (StoredBoolean("Smooth", false)) style |= PBS_SMOOTH;
    // Without a window the stored values remain, and the Apply methods skip window updates while
    // Handle() is null.
    if (CreateChild(context, PROGRESS_CLASSA, style) == nullptr) return;
    ApplyRange();
    ApplyStyle();
  }

  std::optional<std::string> Property(std::string_view name) const override {
    // Once the window exists, the position is read live from the control; before that, the stored
    // text answers.
    if (Handle() != nullptr && script::IEquals(name, position_)) {
      return std::to_string(::SendMessageA(Handle(), PBM_GETPOS, 0, 0));
    }
    return ExtendedComponent::Property(name);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, position_) || script::IEquals(name, min_) || script::IEquals(name, max_)) {
      const auto value = ParseInteger(text);
      // A value outside 32 bits is refused and nothing is stored, for example "3000000000".
      if (!value || *value < INT32_MIN || *value > INT32_MAX) return false;
      // Stores the decimal form of the parsed value rather than the text given.
      Store(name, std::to_string(*value));
      // A change to any of the three reapplies range and position together.
      ApplyRange();
      return true;
    }
    if (!gauge_ && script::IEquals(name, prop::kStyle)) {
      // Only the two exact style names are accepted.
      if (text != kNormalStyle && text != kMarqueeStyle) return false;
      Store(name, text);
      ApplyStyle();
      return true;
    }
    return ExtendedComponent::SetProperty(name, text);
  }

 private:
  static constexpr std::string_view kNormalStyle = "pbstNormal";
  static constexpr std::string_view kMarqueeStyle = "pbstMarquee";
  static constexpr UINT kMarqueePeriodMs = 100;

  // A marquee bar runs its animation on its own timer; each assignment starts it again, so a bar
  // whose animation stopped (the window re-made, a theme change) moves again at the next refresh.
  void ApplyStyle() {
    // The marquee applies to the progress bar only.
    if (Handle() == nullptr || gauge_) return;
    const LONG_PTR style = ::GetWindowLongPtrA(Handle(), GWL_STYLE);
    if (StoredText(prop::kStyle) == kMarqueeStyle) {
      // The style bit is added only when it is missing, but the marquee message is sent on every
      // call, which restarts the animation.
      if ((style & PBS_MARQUEE) == 0) ::SetWindowLongPtrA(Handle(), GWL_STYLE, style | PBS_MARQUEE);
      ::SendMessageA(Handle(), PBM_SETMARQUEE, TRUE, kMarqueePeriodMs);
    } else if ((style & PBS_MARQUEE) != 0) {
      ::SendMessageA(Handle(), PBM_SETMARQUEE, FALSE, 0);
      ::SetWindowLongPtrA(Handle(), GWL_STYLE, style & ~static_cast<LONG_PTR>(PBS_MARQUEE));
      // Once the marquee is off, range and position are sent again so the bar shows the stored
      // position.
      ApplyRange();
    }
  }

  void ApplyRange() {
    if (Handle() == nullptr) return;
    const auto low = static_cast<int>(StoredInteger(min_, 0));
    const auto high = static_cast<int>(StoredInteger(max_, 100));
    ::SendMessageA(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(std::max(low, high)));
    ::SendMessageA(Handle(), PBM_SETPOS, static_cast<WPARAM>(StoredInteger(position_, 0)), 0);
  }

  std::string_view position_;
  std::string_view min_;
  std::string_view max_;
  bool gauge_;
};

// A slider; the user moving it fires kChange (moves made through properties do not).
class TrackBarComponent : public ExtendedComponent {
 public:
  explicit TrackBarComponent(const FormObject& object) : ExtendedComponent(object) {
    DefineDefault(prop::kPosition, "0");
    DefineDefault(prop::kMin, "0");
    DefineDefault(prop::kMax, "10");
    DefineDefault("Frequency", "1");
  }

  void Create(const CreateContext& context) override {
    ExtendedComponent::Create(context);
    DWORD style = WS_CHILD | WS_TABSTOP;
    style |= StoredText("Orientation") == "trVertical" ? TBS_VERT : TBS_HORZ;
    // Ticks are drawn automatically unless TickStyle is tsNone.
    style |= StoredText("TickStyle") == "tsNone" ? TBS_NOTICKS : TBS_AUTOTICKS;
    if (StoredText("TickMarks") == "tmTopLeft") style |= TBS_TOP;
    if (StoredText("TickMarks") == "tmBoth") style |= TBS_BOTH;
    HWND window = CreateChild(context, TRACKBAR_CLASSA, style);
    if (window == nullptr) return;
    // Apply runs before the hook is attached, so known_ already holds the applied position when
    // the watcher first compares.
    Apply();
    watch_.Attach(window, &WatchProc, reinterpret_cast<DWORD_PTR>(this));
  }

  std::optional<std::string> Property(std::string_view name) const override {
    if (Handle() != nullptr && script::IEquals(name, prop::kPosition)) {
      return std::to_string(::SendMessageA(Handle(), TBM_GETPOS, 0, 0));
    }
    return ExtendedComponent::Property(name);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, prop::kPosition) || script::IEquals(name, prop::kMin) || script::IEquals(name, prop::kMax) ||
        script::IEquals(name, "Frequency")) {
      const auto value = ParseInteger(text);
      if (!value || *value < INT32_MIN || *value > INT32_MAX) return false;
      // Stores the decimal form of the parsed value.
      Store(name, std::to_string(*value));
      Apply();
      return true;
    }
    return ExtendedComponent::SetProperty(name, text);
  }

 private:
  void Apply() {
    if (Handle() == nullptr) return;
    ::SendMessageA(Handle(), TBM_SETRANGEMIN, FALSE, static_cast<LPARAM>(StoredInteger(prop::kMin, 0)));
    ::SendMessageA(Handle(), TBM_SETRANGEMAX, FALSE, static_cast<LPARAM>(StoredInteger(prop::kMax, 10)));
    ::SendMessageA(Handle(), TBM_SETTICFREQ, static_cast<WPARAM>(std::max<long long>(1, StoredInteger("Frequency", 1))), 0);
    ::SendMessageA(Handle(), TBM_SETPOS, TRUE, static_cast<LPARAM>(StoredInteger(prop::kPosition, 0)));
    // Records the position the control actually took, so the watcher treats this program move as
    // already seen and fires nothing.
    known_ = ::SendMessageA(Handle(), TBM_GETPOS, 0, 0);
  }

  // The slider tells its parent of moves through WM_HSCROLL/WM_VSCROLL; watching the position
  // here instead keeps the event with the control wherever its parent routes messages.
  static LRESULT CALLBACK WatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    // data is the this pointer passed to Attach.
    auto* self = reinterpret_cast<TrackBarComponent*>(data);
    // Default processing runs first, so the position read below reflects the message's effect.
    const LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
      ::RemoveWindowSubclass(window, &WatchProc, 1);
      // The window is ending, so watch_ is cleared and the hook does not outlive it.
      self->watch_.Forget();
      return result;
    }
    // Only input moves the thumb for the user; the program's moves come as control messages, and
    // a window being destroyed answers with a position of 0.
    const bool input = (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
                       (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_TIMER;
    // Read past this hook: a nested call would see the move first.
    const LRESULT position = ::DefSubclassProc(window, TBM_GETPOS, 0, 0);
    // An unchanged position means there is nothing to report.
    if (position == self->known_) return result;
    // known_ follows every change, input or not, so a program move is absorbed without an event.
    self->known_ = position;
    if (input) {
      // Only user moves update the stored Position and fire kChange.
      self->Store(prop::kPosition, std::to_string(position));
      self->Fire(ComponentEvent::kChange);
    }
    return result;
  }

  WindowSubclass watch_;
  LRESULT known_ = 0;
};

// Arrows that step Position; the edit named by Associate (the one the up-down sits against, as
// the designer places it) shows the position.
class UpDownComponent : public ExtendedComponent {
 public:
  explicit UpDownComponent(const FormObject& object) : ExtendedComponent(object) {
    DefineDefault(prop::kPosition, "0");
    DefineDefault(prop::kMin, "0");
    DefineDefault(prop::kMax, "100");
    DefineDefault("Associate", "");
    DefineDefault("Wrap", "False");
  }

  void Create(const CreateContext& context) override {
    ExtendedComponent::Create(context);
    // With UDS_SETBUDDYINT the control writes its position into the buddy edit, without thousands
    // separators.
    DWORD style = WS_CHILD | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS;
    if (StoredText("Orientation") == "udHorizontal") style |= UDS_HORZ;
    if (StoredBoolean("Wrap", false)) style |= UDS_WRAP;
    if (CreateChild(context, UPDOWN_CLASSA, style) == nullptr) return;
    Apply();
    // FindBuddy runs after Apply and applies again once a buddy is set, so the edit shows the
    // position.
    FindBuddy();
  }

  std::optional<std::string> Property(std::string_view name) const override {
    if (Handle() != nullptr && script::IEquals(name, prop::kPosition)) {
      // Read as 32 bits to match UDM_SETRANGE32 and UDM_SETPOS32.
      return std::to_string(::SendMessageA(Handle(), UDM_GETPOS32, 0, 0));
    }
    return ExtendedComponent::Property(name);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, prop::kPosition) || script::IEquals(name, prop::kMin) || script::IEquals(name, prop::kMax)) {
      const auto value = ParseInteger(text);
      if (!value || *value < INT32_MIN || *value > INT32_MAX) return false;
      Store(name, std::to_string(*value));
      Apply();
      return true;
    }
    return ExtendedComponent::SetProperty(name, text);
  }

  bool OnNotify(const NMHDR& header, LRESULT& result) override {
    if (header.code != UDN_DELTAPOS) return false;
    // A result of 0 lets the step go ahead; a nonzero result would cancel it.
    result = 0;
    // The edit may have been made after the arrows.
    if (::SendMessageA(Handle(), UDM_GETBUDDY, 0, 0) == 0) FindBuddy();
    return true;
  }

 private:
  void Apply() {
    if (Handle() == nullptr) return;
    ::SendMessageA(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(StoredInteger(prop::kMin, 0)),
                   static_cast<LPARAM>(StoredInteger(prop::kMax, 100)));
    ::SendMessageA(Handle(), UDM_SETPOS32, 0, static_cast<LPARAM>(StoredInteger(prop::kPosition, 0)));
  }

  void FindBuddy() {
    // The buddy is chosen by position, not by the Associate name; Associate only has to be
    // non-empty.
    if (StoredText("Associate").empty() || ParentWindow() == nullptr) return;
    RECT arrows{};
    ::GetWindowRect(Handle(), &arrows);
    for (HWND child = ::GetWindow(ParentWindow(), GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
      // A longer class name is truncated and so cannot equal "Edit".
      char className[16] = {};
      ::GetClassNameA(child, className, sizeof className);
      if (!script::IEquals(className, "Edit")) continue;
      RECT edit{};
      ::GetWindowRect(child, &edit);
      // Matches an edit whose right edge lies within 2 pixels of the arrows' left edge and which
      // overlaps them vertically. For example, an edit ending at 120 matches arrows starting at
      // 121. The first such child in z-order wins.
      if (std::abs(edit.right - arrows.left) <= 2 && edit.top < arrows.bottom && arrows.top < edit.bottom) {
        ::SendMessageA(Handle(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(child), 0);
        // Sends range and position again so the new buddy shows the current position.
        Apply();
        return;
      }
    }
  }
};

}  // namespace

// Each factory builds the component class for one toolkit class name; the progress bar and the
// gauge share one class, told apart by the flag.
std::unique_ptr<WinComponent> MakeProgressBar(const FormObject& object) {
  return std::make_unique<ProgressComponent>(object, false);
}
std::unique_ptr<WinComponent> MakeGauge(const FormObject& object) { return std::make_unique<ProgressComponent>(object, true); }
std::unique_ptr<WinComponent> MakeTrackBar(const FormObject& object) { return std::make_unique<TrackBarComponent>(object); }
std::unique_ptr<WinComponent> MakeUpDown(const FormObject& object) { return std::make_unique<UpDownComponent>(object); }

}  // namespace vantrel::dialogs::win
