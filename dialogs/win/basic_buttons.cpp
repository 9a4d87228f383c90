// Push buttons of every kind, check boxes and radio buttons.
#include <array>
#include <string>

#include "basic_components.h"
#include "control_text.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {

namespace {

// Reads the definition's value through ModelComponent's own Property, which skips any override
// that reports the control's live state, such as Checked on a check box. It compares
// case-insensitively, and a missing property gives false.
bool StoredIs(const ModelComponent& component, std::string_view name, std::string_view value) {
  const auto text = component.ModelComponent::Property(name);
  return text && script::IEquals(*text, value);
}

// A bitmap button of a standard kind shows its kind's caption when the definition gives none.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kKindCaptions{{
    {"bkOK", "OK"},
    {"bkCancel", "Cancel"},
    {"bkYes", "&Yes"},
    {"bkNo", "&No"},
    {"bkHelp", "&Help"},
    {"bkClose", "&Close"},
    {"bkAbort", "Abort"},
    {"bkRetry", "&Retry"},
    {"bkIgnore", "&Ignore"},
    {"bkAll", "&All"},
}};

class ButtonComponent final : public WinComponent {
 public:
  // When the definition gives no Caption, a Kind that matches an entry in kKindCaptions
  // (case-insensitively) supplies it; for example Kind "bkYes" gives "&Yes". Otherwise the caption
  // is the back button's arrow or empty, so a Caption property exists once construction ends.
  ButtonComponent(const FormObject& object, bool takesFocus) : WinComponent(object), takesFocus_(takesFocus) {
    if (Stored(prop::kCaption) == nullptr) {
      std::string caption;
      if (const std::string* kind = Stored("Kind")) {
        for (const auto& [name, text] : kKindCaptions) {
          if (script::IEquals(name, *kind)) caption = text;
        }
      }
      // The back button draws an arrow where other buttons have a caption.
      if (caption.empty() && script::IEquals(ClassName(), "TAeroBackButton")) caption = "<";
      DefineProperty(prop::kCaption, caption);
    }
  }

  void Create(const CreateContext& context) override {
    // A definition with Default set to True makes the Enter-key default button.
    DWORD style = StoredIs(*this, "Default", "True") ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    // Speed buttons are built with takesFocus_ false, so Tab skips them.
    if (takesFocus_) style |= WS_TABSTOP;
    if (StoredIs(*this, prop::kWordWrap, "True")) style |= BS_MULTILINE;
    CreateChild(context, "BUTTON", style);
  }

  // Only BN_CLICKED is consumed here. Returning false leaves every other notification unhandled by
  // this component.
  bool OnCommand(UINT notifyCode) override {
    if (notifyCode != BN_CLICKED) return false;
    Fire(ComponentEvent::kClick);
    return true;
  }

 private:
  // True for the buttons that MakeButton builds and false for those that MakeSpeedButton builds;
  // it is read only in Create.
  bool takesFocus_;
};

// Check boxes and radio buttons: Checked is the control's own state. Changing it, by the user or
// through the property, reports a click, as the definitions' toolkit does.
class CheckComponent : public WinComponent {
 public:
  // buttonStyle_ is an auto style, so the control toggles its own check before BN_CLICKED arrives.
  // Checked falls back to State: "cbChecked" gives True, and any other value or none gives False.
  CheckComponent(const FormObject& object, DWORD buttonStyle) : WinComponent(object), buttonStyle_(buttonStyle) {
    if (Stored(prop::kCaption) == nullptr) DefineProperty(prop::kCaption, "");
    if (Stored(prop::kChecked) == nullptr)
      DefineProperty(prop::kChecked, StoredIs(*this, "State", "cbChecked") ? "True" : "False");
    if (Stored(prop::kWordWrap) == nullptr) DefineProperty(prop::kWordWrap, "False");
  }

  void Create(const CreateContext& context) override {
    DWORD style = buttonStyle_ | WS_TABSTOP;
    if (StoredIs(*this, prop::kWordWrap, "True")) style |= BS_MULTILINE;
    if (StoredIs(*this, "Alignment", "taLeftJustify")) style |= BS_LEFTTEXT;
    // If no window is created, the check state lives only in the stored Checked property, which
    // IsChecked then reads.
    if (CreateChild(context, "BUTTON", style) == nullptr) return;
    if (StoredIs(*this, prop::kChecked, "True")) ::SendMessageA(Handle(), BM_SETCHECK, BST_CHECKED, 0);
  }

  bool OnCommand(UINT notifyCode) override {
    if (notifyCode != BN_CLICKED) return false;
    // The auto style has already flipped the control, so IsChecked returns the new state. It is
    // stored before the click fires, so handlers read the new value.
    AfterCheck(IsChecked());
    Fire(ComponentEvent::kClick);
    return true;
  }

  std::optional<std::string> Property(std::string_view name) const override {
    // While a window exists, Checked comes from the control itself. Before that, it comes from the
    // stored value.
    if (Handle() != nullptr && script::IEquals(name, prop::kChecked)) return BoolText(IsChecked());
    return WinComponent::Property(name);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, prop::kChecked)) {
      const auto value = ParseBool(text);
      if (!value) return false;
      // The comparison uses the current state, which is live when a window exists, and an
      // unparsable value counts as false. For example, setting "True" on a box that is already
      // checked stores the value and updates the control, but fires no click.
      const bool changed = *value != ParseBool(*Property(prop::kChecked)).value_or(false);
      DefineProperty(prop::kChecked, BoolText(*value));
      if (Handle() != nullptr) ::SendMessageA(Handle(), BM_SETCHECK, *value ? BST_CHECKED : BST_UNCHECKED, 0);
      if (changed) {
        AfterCheck(*value);
        Fire(ComponentEvent::kClick);
      }
      return true;
    }
    // Without a window, WordWrap goes to the base class, and Create later reads the stored value.
    if (Handle() != nullptr && script::IEquals(name, prop::kWordWrap)) {
      const auto wrap = ParseBool(text);
      if (!wrap) return false;
      DefineProperty(prop::kWordWrap, BoolText(*wrap));
      LONG_PTR style = ::GetWindowLongPtrA(Handle(), GWL_STYLE);
      // Only BS_MULTILINE is toggled in the existing style. The invalidate makes the control
      // redraw its text with the new wrapping.
      style = *wrap ? (style | BS_MULTILINE) : (style & ~static_cast<LONG_PTR>(BS_MULTILINE));
      ::SetWindowLongPtrA(Handle(), GWL_STYLE, style);
      ::InvalidateRect(Handle(), nullptr, TRUE);
      return true;
    }
    return WinComponent::SetProperty(name, text);
  }

 protected:
  // Reads the control when a window exists and the stored Checked value when none does.
  bool IsChecked() const {
    if (Handle() == nullptr) return StoredIs(*this, prop::kChecked, "True");
    return ::SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  // Keeps the stored Checked in step with the control. The radio override also clears the sibling
  // radios.
  virtual void AfterCheck(bool checked) { DefineProperty(prop::kChecked, BoolText(checked)); }

 private:
  DWORD buttonStyle_;
};

// Radio buttons form one group per parent window, whatever lies between them.
class RadioComponent final : public CheckComponent {
 public:
  explicit RadioComponent(const FormObject& object) : CheckComponent(object, BS_AUTORADIOBUTTON) {}

 protected:
  void AfterCheck(bool checked) override {
    CheckComponent::AfterCheck(checked);
    // Only a radio that has just been checked and has a window clears the others; unchecking
    // changes no sibling.
    if (!checked || Handle() == nullptr) return;
    // Walks every child of the parent window, so the grouping ignores WS_GROUP and any controls
    // that lie between the radios.
    for (HWND sibling = ::GetWindow(ParentWindow(), GW_CHILD); sibling != nullptr;
         sibling = ::GetWindow(sibling, GW_HWNDNEXT)) {
      if (sibling == Handle()) continue;
      WinComponent* other = WinComponent::FromHandle(sibling);
      // A window with no associated component is skipped. Matching siblings are cleared both in
      // the control and in their stored Checked, and none of them fires a click.
      if (other != nullptr && script::IEquals(other->ClassName(), "TRzRadioButton")) {
        ::SendMessageA(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
        other->DefineProperty(prop::kChecked, "False");
      }
    }
  }
};

}  // namespace

std::unique_ptr<WinComponent> MakeButton(const FormObject& object) {
  return std::make_unique<ButtonComponent>(object, true);
}
// A speed button differs from a push button only in lacking WS_TABSTOP.
std::unique_ptr<WinComponent> MakeSpeedButton(const FormObject& object) {
  return std::make_unique<ButtonComponent>(object, false);
}
std::unique_ptr<WinComponent> MakeCheckBox(const FormObject& object) {
  return std::make_unique<CheckComponent>(object, BS_AUTOCHECKBOX);
}
std::unique_ptr<WinComponent> MakeRadioButton(const FormObject& object) {
  return std::make_unique<RadioComponent>(object);
}

}  // namespace vantrel::dialogs::win
