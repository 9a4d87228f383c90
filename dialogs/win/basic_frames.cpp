// Panels, group boxes and bevels.
#include <string>

#include "basic_components.h"
#include "control_text.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {

namespace {

// The window class is registered on the first panel's Create and reused by every later panel.
constexpr const char* kPanelClassName = "VantrelPanel";

bool StoredIs(const ModelComponent& component, std::string_view name, std::string_view value) {
  const auto text = component.ModelComponent::Property(name);
  return text && script::IEquals(*text, value);
}

// A missing or unparsable value gives the fallback; for example, no BevelWidth gives 1.
int StoredInt(const ModelComponent& component, std::string_view name, int fallback) {
  const auto text = component.ModelComponent::Property(name);
  return text ? ParseInt32(*text).value_or(fallback) : fallback;
}

// Maps bvRaised or bvLowered to the outer or inner edge flag. bvNone and any other value give 0,
// which Paint takes to mean no bevel. A missing property uses the fallback name.
UINT BevelEdge(const ModelComponent& component, std::string_view name, std::string_view fallback, bool outer) {
  const std::string bevel = component.ModelComponent::Property(name).value_or(std::string(fallback));
  if (script::IEquals(bevel, "bvRaised")) return outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
  if (script::IEquals(bevel, "bvLowered")) return outer ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
  return 0;
}

// A panel draws its own face, bevels and caption; the dialog decides its colour (the panel asks
// it as a static control would).
class PanelComponent final : public WinComponent {
 public:
  // Color defaults to clBtnFace unless ParentColor is True, in which case no Color is defined
  // here.
  explicit PanelComponent(const FormObject& object) : WinComponent(object) {
    if (Stored(prop::kCaption) == nullptr) DefineProperty(prop::kCaption, "");
    if (Stored(prop::kColor) == nullptr && !StoredIs(*this, "ParentColor", "True")) {
      DefineProperty(prop::kColor, "clBtnFace");
    }
  }

  bool IsContainer() const override { return true; }

  // WS_EX_CONTROLPARENT lets dialog keyboard navigation tab into the panel's children.
  void Create(const CreateContext& context) override {
    RegisterPanelClass();
    DWORD style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (StoredIs(*this, "BorderStyle", "bsSingle")) style |= WS_BORDER;
    CreateChild(context, kPanelClassName, style, WS_EX_CONTROLPARENT);
  }

  // The panel paints its caption and bevels itself, so any accepted change other than Visible
  // triggers a repaint.
  bool SetProperty(std::string_view name, std::string_view text) override {
    const bool result = WinComponent::SetProperty(name, text);
    if (result && Handle() != nullptr && !script::IEquals(name, prop::kVisible)) {
      ::InvalidateRect(Handle(), nullptr, TRUE);
    }
    return result;
  }

 private:
  // GetClassInfoExA is checked first, so repeated Create calls register the class only once. The
  // class has no background brush, which is why PanelProc swallows WM_ERASEBKGND and Paint fills
  // the whole client area.
  static void RegisterPanelClass() {
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    const HINSTANCE instance = ::GetModuleHandleA(nullptr);
    if (::GetClassInfoExA(instance, kPanelClassName, &existing)) return;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &PanelProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kPanelClassName;
    ::RegisterClassExA(&windowClass);
  }

  static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Reports the background as erased; Paint covers every pixel, and erasing first would only add
    // flicker.
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_PAINT) {
      PAINTSTRUCT paint{};
      HDC dc = ::BeginPaint(window, &paint);
      // The cast assumes that any window of this class belongs to a PanelComponent. With no
      // associated component, the paint is only validated.
      if (auto* panel = static_cast<PanelComponent*>(WinComponent::FromHandle(window))) panel->Paint(window, dc);
      ::EndPaint(window, &paint);
      return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
  }

  void Paint(HWND window, HDC dc) {
    RECT client{};
    ::GetClientRect(window, &client);
    // Asking the parent for WM_CTLCOLORSTATIC lets the dialog choose the panel's colour, as it
    // would for a static control. If the parent returns no brush, the system button face is used.
    auto brush = reinterpret_cast<HBRUSH>(::SendMessageA(
        ::GetParent(window), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
    ::FillRect(dc, &client, brush != nullptr ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
    // Each bevel pass draws a one-pixel edge and then shrinks the rectangle by one pixel. For
    // example, BevelWidth 2 with a raised outer bevel and a lowered inner one insets the caption
    // area by 4 pixels on every side. The defaults are bvRaised outside and bvNone inside.
    const int bevelWidth = StoredInt(*this, "BevelWidth", 1);
    if (const UINT outer = BevelEdge(*this, "BevelOuter", "bvRaised", true)) {
      for (int i = 0; i < bevelWidth; ++i) {
        ::DrawEdge(dc, &client, outer, BF_RECT);
        ::InflateRect(&client, -1, -1);
      }
    }
    if (const UINT inner = BevelEdge(*this, "BevelInner", "bvNone", false)) {
      for (int i = 0; i < bevelWidth; ++i) {
        ::DrawEdge(dc, &client, inner, BF_RECT);
        ::InflateRect(&client, -1, -1);
      }
    }
    // The caption is laid out in the rectangle left inside the bevels.
    const std::string caption = *Property(prop::kCaption);
    if (caption.empty()) return;
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
    // The caption is centred unless Alignment asks for left or right.
    if (StoredIs(*this, "Alignment", "taLeftJustify")) format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    if (StoredIs(*this, "Alignment", "taRightJustify")) format = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;
    // Selects the component's font for the text and restores the previous one afterwards.
    const HGDIOBJ oldFont = ::SelectObject(dc, Font());
    ::SetBkMode(dc, TRANSPARENT);
    // A disabled panel draws its caption in the system grey text colour.
    if (!::IsWindowEnabled(window)) ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
    ::DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &client, format);
    ::SelectObject(dc, oldFont);
  }
};

class GroupBoxComponent final : public WinComponent {
 public:
  explicit GroupBoxComponent(const FormObject& object) : WinComponent(object) {
    if (Stored(prop::kCaption) == nullptr) DefineProperty(prop::kCaption, "");
  }
  bool IsContainer() const override { return true; }
  // The native group box draws the frame and caption, and WS_EX_CONTROLPARENT lets Tab reach the
  // controls inside it.
  void Create(const CreateContext& context) override {
    CreateChild(context, "BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
  }
};

// A frame or line drawn on the parent; it takes no clicks.
class BevelComponent final : public WinComponent {
 public:
  explicit BevelComponent(const FormObject& object) : WinComponent(object) {}

  // Returning false makes clicks on the bevel's area fall through it.
  bool HitTest(POINT) const override { return false; }

  void PaintOnParent(HDC dc) override {
    // The bounds are scaled to the current DPI before drawing on the parent's DC.
    RECT bounds = ScaledBounds(Dpi());
    const bool raised = StoredIs(*this, prop::kStyle, "bsRaised");
    const std::string shape = ModelComponent::Property("Shape").value_or("bsBox");
    // Style bsRaised gives bump lines and a raised box, and any other style gives etched lines and
    // a sunken box. A missing Shape means bsBox, and an unknown shape draws nothing.
    const UINT line = raised ? EDGE_BUMP : EDGE_ETCHED;
    if (script::IEquals(shape, "bsBox")) {
      ::DrawEdge(dc, &bounds, raised ? BDR_RAISEDOUTER : BDR_SUNKENOUTER, BF_RECT);
    } else if (script::IEquals(shape, "bsFrame")) {
      ::DrawEdge(dc, &bounds, line, BF_RECT);
    } else if (script::IEquals(shape, "bsTopLine")) {
      ::DrawEdge(dc, &bounds, line, BF_TOP);
    } else if (script::IEquals(shape, "bsBottomLine")) {
      ::DrawEdge(dc, &bounds, line, BF_BOTTOM);
    } else if (script::IEquals(shape, "bsLeftLine")) {
      ::DrawEdge(dc, &bounds, line, BF_LEFT);
    } else if (script::IEquals(shape, "bsRightLine")) {
      ::DrawEdge(dc, &bounds, line, BF_RIGHT);
    }
  }
};

}  // namespace

std::unique_ptr<WinComponent> MakePanel(const FormObject& object) { return std::make_unique<PanelComponent>(object); }
std::unique_ptr<WinComponent> MakeGroupBox(const FormObject& object) {
  return std::make_unique<GroupBoxComponent>(object);
}
std::unique_ptr<WinComponent> MakeBevel(const FormObject& object) { return std::make_unique<BevelComponent>(object); }

}  // namespace vantrel::dialogs::win
