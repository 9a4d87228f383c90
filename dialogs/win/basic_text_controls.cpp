// Labels, static texts, edits and masked edits.
#include <windows.h>

#include <commctrl.h>
#include <string>

#include "basic_components.h"
#include "control_text.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {

namespace {

bool StoredIs(const ModelComponent& component, std::string_view name, std::string_view value) {
  const auto text = component.ModelComponent::Property(name);
  return text && script::IEquals(*text, value);
}

// Centre and right alignment ignore wrapping. Left alignment uses SS_LEFT, which wraps, or
// SS_LEFTNOWORDWRAP, which does not. Each result is a static type value inside SS_TYPEMASK, which
// lets SetProperty replace it.
DWORD TextAlignment(const ModelComponent& component, bool wordWrap) {
  if (StoredIs(component, "Alignment", "taCenter")) return SS_CENTER;
  if (StoredIs(component, "Alignment", "taRightJustify")) return SS_RIGHT;
  return wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
}

class LabelComponent : public WinComponent {
 public:
  // staticText_ selects TStaticText behaviour: its BorderStyle is honoured, and a bordered one is
  // not auto-sized.
  explicit LabelComponent(const FormObject& object, bool staticText) : WinComponent(object), staticText_(staticText) {
    if (Stored(prop::kCaption) == nullptr) DefineProperty(prop::kCaption, "");
    if (Stored(prop::kWordWrap) == nullptr) DefineProperty(prop::kWordWrap, "False");
  }

  void Create(const CreateContext& context) override {
    const bool wordWrap = StoredIs(*this, prop::kWordWrap, "True");
    // SS_NOTIFY is needed for the static control to send the STN_CLICKED that OnCommand turns into
    // a click.
    DWORD style = SS_NOTIFY | TextAlignment(*this, wordWrap);
    if (StoredIs(*this, "ShowAccelChar", "False")) style |= SS_NOPREFIX;
    // Vertical centring applies only to single-line labels, so a wrapping label ignores Layout.
    if (!wordWrap && StoredIs(*this, "Layout", "tlCenter")) style |= SS_CENTERIMAGE;
    if (staticText_) {
      if (StoredIs(*this, "BorderStyle", "sbsSingle")) style |= WS_BORDER;
      if (StoredIs(*this, "BorderStyle", "sbsSunken")) style |= SS_SUNKEN;
    }
    // Sizing waits for the window, because AdjustSize measures the text with the window's DC.
    if (CreateChild(context, "STATIC", style) != nullptr) AdjustSize();
  }

  bool OnCommand(UINT notifyCode) override {
    if (notifyCode != STN_CLICKED) return false;
    Fire(ComponentEvent::kClick);
    return true;
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (Handle() != nullptr && script::IEquals(name, prop::kWordWrap)) {
      const auto wrap = ParseBool(text);
      if (!wrap) return false;
      DefineProperty(prop::kWordWrap, BoolText(*wrap));
      // Clears the old static type bits before adding the alignment for the new wrap setting;
      // otherwise the two types would mix.
      LONG_PTR style = ::GetWindowLongPtrA(Handle(), GWL_STYLE) & ~static_cast<LONG_PTR>(SS_TYPEMASK);
      ::SetWindowLongPtrA(Handle(), GWL_STYLE, style | TextAlignment(*this, *wrap));
      ::InvalidateRect(Handle(), nullptr, TRUE);
      AdjustSize();
      return true;
    }
    const bool changed = WinComponent::SetProperty(name, text);
    // A change to Caption or to any Font.* property re-fits the label, but only when the base
    // class accepted it.
    if (changed && (script::IEquals(name, prop::kCaption) || script::IStartsWith(name, "Font."))) AdjustSize();
    return changed;
  }

 private:
  // An auto-sized label fits its text, as its toolkit sizes it when loaded and whenever the text
  // changes: a single-line label takes the text's width, a wrapping one keeps its width and takes
  // the height of the wrapped text. A right-aligned label keeps its right edge.
  void AdjustSize() {
    // A missing AutoSize counts as on, so only an explicit False keeps the label's size.
    if (Handle() == nullptr || StoredIs(*this, "AutoSize", "False")) return;
    // A static text with any BorderStyle other than sbsNone keeps its size; a missing BorderStyle
    // counts as none.
    if (staticText_ && !StoredIs(*this, "BorderStyle", "sbsNone") && Stored("BorderStyle") != nullptr) return;
    const std::string text = *Property(prop::kCaption);
    if (text.empty()) return;
    RECT bounds{};
    ::GetWindowRect(Handle(), &bounds);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(Handle()), reinterpret_cast<POINT*>(&bounds), 2);
    const bool wordWrap = StoredIs(*this, prop::kWordWrap, "True");
    // When wrapping, the width is fixed at the current width and DT_CALCRECT grows the bottom.
    // Otherwise it starts at zero width and DT_CALCRECT extends the right edge to the text's
    // width.
    RECT measured{0, 0, wordWrap ? bounds.right - bounds.left : 0, 0};
    UINT format = DT_CALCRECT | DT_EXPANDTABS | (wordWrap ? DT_WORDBREAK : 0u);
    if (StoredIs(*this, "ShowAccelChar", "False")) format |= DT_NOPREFIX;
    if (HDC dc = ::GetDC(Handle())) {
      const HGDIOBJ old = ::SelectObject(dc, Font());
      ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &measured, format);
      ::SelectObject(dc, old);
      ::ReleaseDC(Handle(), dc);
    }
    const LONG width = wordWrap ? bounds.right - bounds.left : measured.right;
    // A right-aligned label keeps its right edge. For example, bounds from 100 to 200 with a
    // measured width of 60 give a new left of 140. The height is always the measured text height.
    const LONG left = StoredIs(*this, "Alignment", "taRightJustify") ? bounds.right - width : bounds.left;
    ::SetWindowPos(Handle(), nullptr, left, bounds.top, width, measured.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  bool staticText_;
};

// The positions a mask gives the text: every mask character except the case switches, the
// blank-suppression mark and the escapes themselves.
int MaskPositions(std::string_view editMask) {
  // Only the part before the first ';' is the mask. For example, "!>LL\-000;1;_" reads
  // "!>LL\-000": "!" and ">" are skipped, and the escaped "-" counts once, giving 6 positions.
  const std::string_view mask = editMask.substr(0, editMask.find(';'));
  int positions = 0;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == '>' || c == '<' || c == '!') continue;
    if (c == '\\') ++i;
    ++positions;
  }
  return positions;
}

class EditComponent : public WinComponent {
 public:
  explicit EditComponent(const FormObject& object) : WinComponent(object) {
    if (Stored(prop::kText) == nullptr) DefineProperty(prop::kText, "");
    if (Stored(prop::kReadOnly) == nullptr) DefineProperty(prop::kReadOnly, "False");
    if (Stored(prop::kMaxLength) == nullptr) DefineProperty(prop::kMaxLength, "0");
    // Text boxes are white even when read-only, unless the definition says otherwise.
    if (Stored(prop::kColor) == nullptr) DefineProperty(prop::kColor, "clWindow");
    // SelLength is always reset to "0", whatever the definition stored; once a window exists,
    // Property reads the live selection instead.
    DefineProperty(prop::kSelLength, "0");
  }

  void Create(const CreateContext& context) override {
    DWORD style = WS_TABSTOP | ES_AUTOHSCROLL;
    if (StoredIs(*this, prop::kReadOnly, "True")) style |= ES_READONLY;
    if (StoredIs(*this, "CharCase", "ecUpperCase")) style |= ES_UPPERCASE;
    if (StoredIs(*this, "CharCase", "ecLowerCase")) style |= ES_LOWERCASE;
    const std::string* password = Stored("PasswordChar");
    // PasswordChar takes effect only when it is exactly one non-NUL character. It is sent as an
    // unsigned char so that bytes above 127 are not sign-extended.
    const bool hidden = password != nullptr && password->size() == 1 && (*password)[0] != '\0';
    if (hidden) style |= ES_PASSWORD;
    // Edits get a sunken client edge unless BorderStyle is bsNone.
    const DWORD exStyle = StoredIs(*this, "BorderStyle", "bsNone") ? 0 : WS_EX_CLIENTEDGE;
    if (CreateChild(context, "EDIT", style, exStyle) == nullptr) return;
    if (hidden) ::SendMessageA(Handle(), EM_SETPASSWORDCHAR, static_cast<unsigned char>((*password)[0]), 0);
    // The length limit can only be sent once the window exists; before that, MaxLength stays in
    // the stored property.
    ApplyLimit();
  }

  bool OnCommand(UINT notifyCode) override {
    if (notifyCode != EN_CHANGE) return false;
    Fire(ComponentEvent::kChange);
    return true;
  }

  // While a window exists, ReadOnly is read from the control's style and SelLength from its
  // current selection.
  std::optional<std::string> Property(std::string_view name) const override {
    if (Handle() != nullptr) {
      if (script::IEquals(name, prop::kReadOnly)) {
        return BoolText((::GetWindowLongPtrA(Handle(), GWL_STYLE) & ES_READONLY) != 0);
      }
      if (script::IEquals(name, prop::kSelLength)) return std::to_string(SelectionLength());
    }
    return WinComponent::Property(name);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, prop::kReadOnly)) {
      const auto value = ParseBool(text);
      if (!value) return false;
      DefineProperty(prop::kReadOnly, BoolText(*value));
      if (Handle() != nullptr) ::SendMessageA(Handle(), EM_SETREADONLY, *value ? TRUE : FALSE, 0);
      return true;
    }
    if (script::IEquals(name, prop::kMaxLength)) {
      const auto value = ParseInt32(text);
      // Negative and unparsable values are rejected, and the parsed number is stored in plain
      // decimal form.
      if (!value || *value < 0) return false;
      DefineProperty(prop::kMaxLength, std::to_string(*value));
      ApplyLimit();
      return true;
    }
    if (script::IEquals(name, prop::kSelLength)) {
      const auto value = ParseInt32(text);
      if (!value || *value < 0) return false;
      if (Handle() != nullptr) {
        // Keeps the selection's start and moves its end to start plus the requested length.
        DWORD start = 0;
        ::SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
        ::SendMessageA(Handle(), EM_SETSEL, start, static_cast<LPARAM>(start + static_cast<DWORD>(*value)));
      }
      return true;
    }
    return WinComponent::SetProperty(name, text);
  }

 protected:
  virtual int SelectionLength() const {
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // EM_GETSEL gives the start and end offsets of the selection, so a plain caret gives 0.
    return static_cast<int>(end - start);
  }
  // The constructor always defines MaxLength, so the dereference has a value; an unparsable value
  // gives 0.
  virtual int Limit() const { return ParseInt32(*Stored(prop::kMaxLength)).value_or(0); }
  void ApplyLimit() {
    if (Handle() == nullptr) return;
    // 0 lifts the limit (to the control's maximum), as MaxLength 0 means "no limit".
    ::SendMessageA(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(Limit()), 0);
  }
};

// The mask itself is kept as a property for the rules; typing is not filtered by it. The caret
// reports what the engine asks of a masked edit: a one-character selection until it has passed
// the last mask position.
class MaskEditComponent final : public EditComponent {
 public:
  explicit MaskEditComponent(const FormObject& object) : EditComponent(object) {
    // Ensures that EditMask exists, since SelectionLength and Limit dereference it.
    if (Stored("EditMask") == nullptr) DefineProperty("EditMask", "");
  }
  ~MaskEditComponent() override {
    // KeyProc removes itself on WM_NCDESTROY, so the subclass is removed here only while the
    // window still exists.
    if (Handle() != nullptr && ::IsWindow(Handle())) ::RemoveWindowSubclass(Handle(), &KeyProc, 1);
  }

  void Create(const CreateContext& context) override {
    EditComponent::Create(context);
    // Subclass id 1 carries this component as its reference data; KeyProc uses it to fire events.
    if (Handle() != nullptr) ::SetWindowSubclass(Handle(), &KeyProc, 1, reinterpret_cast<DWORD_PTR>(this));
  }

 protected:
  int SelectionLength() const override {
    const int selected = EditComponent::SelectionLength();
    const int positions = MaskPositions(*Stored("EditMask"));
    // A real selection is reported as it is, and so is any selection when the mask has no
    // positions.
    if (selected > 0 || positions == 0) return selected;
    DWORD end = 0;
    ::SendMessageA(Handle(), EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
    // With no selection, EM_GETSEL's end is the caret. For example, with mask "000", a caret at 2
    // reports 1 and a caret at 3 reports 0.
    return static_cast<int>(end) < positions ? 1 : 0;
  }
  int Limit() const override {
    const int positions = MaskPositions(*Stored("EditMask"));
    // The mask's positions cap the text length; for example, "000-00" allows 6 characters. An
    // empty mask falls back to MaxLength.
    return positions > 0 ? positions : EditComponent::Limit();
  }

 private:
  static LRESULT CALLBACK KeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR selfData) {
    // Removing the subclass on WM_NCDESTROY keeps it from outliving the window.
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(window, &KeyProc, 1);
    const LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
    // The event fires after default processing, so handlers see the text with the key's effect
    // already applied.
    if (message == WM_KEYUP) reinterpret_cast<MaskEditComponent*>(selfData)->Fire(ComponentEvent::kKeyUp);
    return result;
  }
};

}  // namespace

std::unique_ptr<WinComponent> MakeLabel(const FormObject& object) {
  return std::make_unique<LabelComponent>(object, false);
}
// Static texts share the label code, with staticText_ set to enable border styles.
std::unique_ptr<WinComponent> MakeStaticText(const FormObject& object) {
  return std::make_unique<LabelComponent>(object, true);
}
std::unique_ptr<WinComponent> MakeEdit(const FormObject& object) { return std::make_unique<EditComponent>(object); }
std::unique_ptr<WinComponent> MakeMaskEdit(const FormObject& object) {
  return std::make_unique<MaskEditComponent>(object);
}

}  // namespace vantrel::dialogs::win
