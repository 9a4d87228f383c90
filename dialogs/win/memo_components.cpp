// TMemo (a multi-line EDIT) and TRichEdit (the rich edit control), with the scroll-to-end hook that
// licence pages use: once the reader has reached the last line, MaxLength becomes 2147483647 and
// the dialog's rules (attached to kScrolledToEnd) can enable the accept box.
#include <richedit.h>

#include <fstream>
#include <iterator>

#include "extended_component.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {
namespace {

constexpr std::string_view kScrolledMaxLength = "2147483647";

// The rich edit library stays loaded for the life of the process: its windows may outlive any
// one dialog, and unloading a window class's module under a live window crashes.
const char* RichEditClass() {
  static const char* const name = [] {
    if (::LoadLibraryA("msftedit.dll") != nullptr) return "RICHEDIT50W";
    if (::LoadLibraryA("riched20.dll") != nullptr) return RICHEDIT_CLASSA;
    return "EDIT";
  }();
  return name;
}

class MemoComponent : public ExtendedComponent {
 public:
  MemoComponent(const FormObject& object, bool rich) : ExtendedComponent(object), rich_(rich) {
    DefineDefault(prop::kText, "");
    DefineDefault("Lines", StoredText(prop::kText));
    DefineDefault(prop::kReadOnly, "False");
    DefineDefault(prop::kMaxLength, "0");
    DefineDefault(prop::kWordWrap, "True");
    DefineDefault("ScrollBars", "ssNone");
    // A read-only memo (a licence) stays white like any other text box rather than turning grey.
    DefineDefault(prop::kColor, "clWindow");
  }

  void Create(const CreateContext& context) override {
    ExtendedComponent::Create(context);
    const bool wrap = StoredBoolean(prop::kWordWrap, true);
    // An edit control keeps scroll ranges only for the bars it was made with; a memo's bars come
    // and go with its text (ApplyScrollBars), so it is made with every bar it may need.
    DWORD style = WS_CHILD | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    style |= rich_ ? ScrollBarStyle() : WS_VSCROLL | (wrap ? 0 : WS_HSCROLL);
    if (!wrap) style |= ES_AUTOHSCROLL;
    if (StoredBoolean(prop::kReadOnly, false)) style |= ES_READONLY;
    const DWORD exStyle = script::IEquals(StoredText("BorderStyle"), "bsNone") ? 0 : WS_EX_CLIENTEDGE;
    HWND window = CreateChild(context, rich_ ? RichEditClass() : "EDIT", style, exStyle);
    if (window == nullptr) return;
    if (rich_) ::SendMessageA(window, EM_SETEVENTMASK, 0, ENM_CHANGE);
    ApplyMaxLength();
    ::SetWindowTextA(window, StoredText(prop::kText).c_str());
    if (!rich_) ApplyScrollBars();
    if (HasHandler(ComponentEvent::kScrolledToEnd)) InstallHook();
  }

  std::optional<std::string> Property(std::string_view name) const override {
    if (Handle() != nullptr) {
      if (script::IEquals(name, prop::kText) || script::IEquals(name, "Lines")) return LiveText();
      if (script::IEquals(name, prop::kReadOnly)) {
        return BoolText((::GetWindowLongPtrA(Handle(), GWL_STYLE) & ES_READONLY) != 0);
      }
    }
    return ExtendedComponent::Property(name);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, prop::kText) || script::IEquals(name, "Lines")) {
      Store(prop::kText, text);
      Store("Lines", text);
      if (Handle() != nullptr) ::SetWindowTextA(Handle(), std::string(text).c_str());
      // A rich edit shows and hides its bars itself.
      if (!rich_) ApplyScrollBars();
      return true;
    }
    if (script::IEquals(name, prop::kReadOnly)) {
      const auto value = ParseBool(text);
      if (!value) return false;
      Store(name, BoolText(*value));
      if (Handle() != nullptr) ::SendMessageA(Handle(), EM_SETREADONLY, *value ? TRUE : FALSE, 0);
      return true;
    }
    if (script::IEquals(name, prop::kMaxLength)) {
      const auto value = ParseInteger(text);
      if (!value || *value < 0 || *value > 2147483647) return false;
      Store(name, std::to_string(*value));
      ApplyMaxLength();
      return true;
    }
    if (script::IEquals(name, prop::kWordWrap)) {
      if (!ParseBool(text)) return false;
      Store(name, BoolText(*ParseBool(text)));
      return true;
    }
    if (script::IEquals(name, "ScrollBars")) {
      if (!IsScrollBarsName(text)) return false;
      Store(name, text);
      ApplyScrollBars();
      return true;
    }
    return ExtendedComponent::SetProperty(name, text);
  }

  void SetHandler(ComponentEvent event, std::function<void()> handler) override {
    ExtendedComponent::SetHandler(event, std::move(handler));
    if (event != ComponentEvent::kScrolledToEnd) return;
    if (HasHandler(event)) {
      InstallHook();
    } else {
      hook_.Detach();
    }
  }

  bool OnCommand(UINT notifyCode) override {
    if (notifyCode != EN_CHANGE) return false;
    Fire(ComponentEvent::kChange);
    return true;
  }

  bool HasVerticalScrollBar() const override {
    if (Handle() == nullptr || (::GetWindowLongPtrA(Handle(), GWL_STYLE) & WS_VSCROLL) == 0) return false;
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (!::GetScrollInfo(Handle(), SB_VERT, &info)) return false;
    // A bar shown (or greyed) while everything fits does not scroll.
    return static_cast<long long>(info.nMax) - info.nMin + 1 > static_cast<long long>(info.nPage);
  }

  bool LoadRichTextFile(const std::string& path) override {
    if (!rich_ || Handle() == nullptr) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    StreamSource source{content, 0};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, &StreamIn};
    const WPARAM format = content.starts_with("{\\rtf") ? SF_RTF : SF_TEXT;
    ::SendMessageA(Handle(), EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
    if (stream.dwError != 0) return false;
    Store(prop::kText, LiveText());
    return true;
  }

 private:
  struct StreamSource {
    const std::string& content;
    std::size_t offset;
  };

  static DWORD CALLBACK StreamIn(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read) {
    auto* source = reinterpret_cast<StreamSource*>(cookie);
    const std::size_t count =
        std::min(static_cast<std::size_t>(size), source->content.size() - source->offset);
    std::copy_n(source->content.data() + source->offset, count, buffer);
    source->offset += count;
    *read = static_cast<LONG>(count);
    return 0;
  }

  static bool IsScrollBarsName(std::string_view text) {
    for (std::string_view known : {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}) {
      if (known == text) return true;
    }
    return false;
  }

  DWORD ScrollBarStyle() const {
    const std::string bars = StoredText("ScrollBars");
    DWORD style = 0;
    if (bars == "ssVertical" || bars == "ssBoth") style |= WS_VSCROLL;
    if (bars == "ssHorizontal" || bars == "ssBoth") style |= WS_HSCROLL;
    return style;
  }

  // A memo shows the scroll bars its text needs, whatever the definition chose: a bar for lines
  // that do not fit the height, and without word wrap one for a line wider than the box (widths
  // estimated with the font's average letter or digit).
  DWORD AutomaticScrollBarStyle() const {
    static constexpr char kSample[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    HWND window = Handle();
    HDC dc = ::GetDC(window);
    if (dc == nullptr) return ScrollBarStyle();
    const platform::ScopeExit release([&] { ::ReleaseDC(window, dc); });
    const auto font = reinterpret_cast<HGDIOBJ>(::SendMessageA(window, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = ::SelectObject(dc, font != nullptr ? font : ::GetStockObject(SYSTEM_FONT));
    SIZE sample{};
    ::GetTextExtentPoint32A(dc, kSample, 62, &sample);
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc, &metrics);
    ::SelectObject(dc, previous);
    const int average = (sample.cx + 31) / 62;
    RECT client{};
    ::GetClientRect(window, &client);
    const LONG_PTR style = ::GetWindowLongPtrA(window, GWL_STYLE);
    // The box as it would be without bars.
    const int width = client.right + ((style & WS_VSCROLL) != 0 ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
    const int height = client.bottom + ((style & WS_HSCROLL) != 0 ? ::GetSystemMetrics(SM_CYHSCROLL) : 0);
    DWORD wanted = 0;
    if (!StoredBoolean(prop::kWordWrap, true)) {
      std::size_t longest = 0;
      for (const std::string& line : SplitLines(LiveText())) longest = std::max(longest, line.size());
      if (static_cast<long long>(longest) * average + 1 >= width) wanted |= WS_HSCROLL;
    }
    const auto lines = static_cast<long long>(::SendMessageA(window, EM_GETLINECOUNT, 0, 0));
    if (lines * metrics.tmHeight + 1 >= height) wanted |= WS_VSCROLL;
    return wanted;
  }

  void ApplyScrollBars() {
    if (Handle() == nullptr) return;
    const DWORD wanted = rich_ ? ScrollBarStyle() : AutomaticScrollBarStyle();
    const LONG_PTR style = ::GetWindowLongPtrA(Handle(), GWL_STYLE);
    if ((style & (WS_VSCROLL | WS_HSCROLL)) == static_cast<LONG_PTR>(wanted)) return;
    ::SetWindowLongPtrA(Handle(), GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_VSCROLL | WS_HSCROLL)) | wanted);
    ::ShowScrollBar(Handle(), SB_VERT, (wanted & WS_VSCROLL) != 0);
    ::ShowScrollBar(Handle(), SB_HORZ, (wanted & WS_HSCROLL) != 0);
    ::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // The edit control works out its scroll range again only when it is given its text.
    if (!rich_) ::SetWindowTextA(Handle(), WindowText(Handle()).c_str());
  }

  void ApplyMaxLength() {
    if (Handle() == nullptr) return;
    const long long limit = StoredInteger(prop::kMaxLength, 0);
    if (rich_) {
      // Zero would mean the rich edit's own 64K default; a licence text is often longer.
      ::SendMessageA(Handle(), EM_EXLIMITTEXT, 0, limit == 0 ? 0x7FFFFFFE : static_cast<LPARAM>(limit));
    } else {
      ::SendMessageA(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    }
  }

  std::string LiveText() const {
    if (!rich_) return WindowText(Handle());
    // Rich edit keeps a bare CR per paragraph; the engine's lines are CR LF.
    GETTEXTLENGTHEX lengthQuery{GTL_USECRLF | GTL_PRECISE | GTL_NUMBYTES, CP_ACP};
    const LRESULT length = ::SendMessageA(Handle(), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthQuery), 0);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GETTEXTEX query{static_cast<DWORD>(text.size()), GT_USECRLF, CP_ACP, nullptr, nullptr};
    const LRESULT copied = ::SendMessageA(Handle(), EM_GETTEXTEX, reinterpret_cast<WPARAM>(&query),
                                          reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(copied, 0)));
    return text;
  }

  void InstallHook() {
    if (Handle() != nullptr && !hook_.Attached()) hook_.Attach(Handle(), &HookProc, reinterpret_cast<DWORD_PTR>(this));
  }

  static LRESULT CALLBACK HookProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<MemoComponent*>(data);
    const LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
      ::RemoveWindowSubclass(window, &HookProc, 1);
      self->hook_.Forget();
    } else if (message == WM_KEYDOWN || message == WM_VSCROLL || message == WM_MOUSEWHEEL) {
      self->CheckScrolledToEnd();
    }
    return result;
  }

  void CheckScrolledToEnd() {
    if (StoredText(prop::kMaxLength) == kScrolledMaxLength) return;
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    // Without a scroll bar the call fails and the zeros read as "at the end".
    if (!::GetScrollInfo(Handle(), SB_VERT, &info)) info = SCROLLINFO{sizeof info, 0, 0, 0, 0, 0, 0};
    const long long remaining = static_cast<long long>(info.nMax) - info.nPos;
    if (remaining >= 0 && static_cast<long long>(info.nPage) < remaining) return;
    Store(prop::kMaxLength, kScrolledMaxLength);
    ApplyMaxLength();
    Fire(ComponentEvent::kScrolledToEnd);
  }

  bool rich_;
  WindowSubclass hook_;
};

}  // namespace

std::unique_ptr<WinComponent> MakeMemo(const FormObject& object) {
  return std::make_unique<MemoComponent>(object, false);
}

std::unique_ptr<WinComponent> MakeRichEdit(const FormObject& object) {
  return std::make_unique<MemoComponent>(object, true);
}

}  // namespace vantrel::dialogs::win
