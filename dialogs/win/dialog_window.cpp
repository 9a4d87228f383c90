/*
 * Builds a fixed-size top-level Win32 window from a parsed form definition and routes that
 * window's messages to one WinComponent per definition child. Build registers the window class,
 * scales the font and frame from 96 pixels per inch to the screen, creates the window and stores
 * this object in GWLP_USERDATA for the WindowProc thunk. It then attaches a FormComponent for the
 * root and creates the children depth-first through CreateComponents, each with control id
 * kFirstControlId plus its index in components_, which is what ComponentById relies on. Windowed
 * containers are subclassed with ContainerProc so that their children's notifications and colour
 * requests reach OnMessage. Components without a window of their own are painted and hit-tested by
 * the dialog on their parent window. HandleTabKey takes a queued MSG and returns true when it has
 * moved the focus for a Tab key.
 */
#include "dialog_window.h"

#include <algorithm>
#include <climits>
#include <commctrl.h>
#include <shlwapi.h>
#include <stdexcept>

#include "control_text.h"
#include "vantrel/dialogs/definition_classes.h"
#include "vantrel/dialogs/property_values.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {

namespace {

// The face that MakeDialogFont swaps for kSystemDialogFace; the comparison ignores case.
constexpr std::string_view kDefinitionDialogFace = "MS Sans Serif";
constexpr const char* kSystemDialogFace = "MS Shell Dlg 2";
// Negative, so the LOGFONT height selects by character height rather than cell height.
constexpr int kDefaultFontHeight = -11;  // 8 points at 96 pixels per inch
// The text of the item Build appends to the system menu; choosing it arrives as WM_SYSCOMMAND with
// kAboutCommand.
constexpr std::string_view kAboutItem = "About Vantrel Wizard...";
constexpr const char* kAboutTitle = "Vantrel Wizard";
constexpr const char* kAboutText = "Vantrel Wizard\r\n\r\nThis setup was built with Vantrel.";

// Vertical pixels per logical inch of the screen, or 96 when no screen DC is available or it
// reports a non-positive value; every definition size is scaled with MulDiv(x, dpi, 96).
int ScreenDpi() {
  platform::UniqueScreenDc screen(::GetDC(nullptr));
  const int dpi = screen ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
  return dpi > 0 ? dpi : 96;
}

// Falls back both when the property is absent and when its text does not parse as a 32-bit
// integer.
int IntProperty(const FormObject& object, std::string_view name, int fallback) {
  const FormProperty* property = object.Find(name);
  if (property == nullptr) return fallback;
  return ParseInt32(ValueText(property->value)).value_or(fallback);
}

// Only an absent property gives the fallback; a present property with empty text gives an empty
// string.
std::string TextProperty(const FormObject& object, std::string_view name, std::string fallback = {}) {
  const FormProperty* property = object.Find(name);
  return property == nullptr ? fallback : ValueText(property->value);
}

// The dialog's font: the definition's, with its old default face replaced by the system's
// dialog face and its height (pixels at 96 per inch) scaled for the screen.
platform::UniqueGdiObject MakeDialogFont(const FormObject& root, int dpi) {
  LOGFONTA font{};
  // MulDiv rounds to the nearest pixel: the default -11 at 120 dpi is -13.75, which becomes -14.
  font.lfHeight = ::MulDiv(IntProperty(root, "Font.Height", kDefaultFontHeight), dpi, 96);
  font.lfWeight = FW_NORMAL;
  // lfCharSet is a single byte, so only the low byte of the stored value is kept.
  font.lfCharSet = static_cast<BYTE>(IntProperty(root, "Font.Charset", DEFAULT_CHARSET) & 0xFF);
  font.lfQuality = DEFAULT_QUALITY;
  const std::string face = TextProperty(root, "Font.Name");
  // An empty face, the definition's default face, or a name too long to fit lfFaceName with its
  // terminator all fall back to the system dialog face, so a name is never cut short.
  if (face.empty() || script::IEquals(face, kDefinitionDialogFace) || face.size() >= LF_FACESIZE) {
    lstrcpynA(font.lfFaceName, kSystemDialogFace, LF_FACESIZE);
  } else {
    lstrcpynA(font.lfFaceName, face.c_str(), LF_FACESIZE);
  }
  // The default "[]" and any unparsable text both give no styles; of the style bits only bold and
  // italic are used.
  const std::uint8_t styles = ParseFontStyles(TextProperty(root, "Font.Style", "[]")).value_or(0);
  if ((styles & kFontBold) != 0) font.lfWeight = FW_BOLD;
  font.lfItalic = (styles & kFontItalic) != 0;
  platform::UniqueGdiObject made(::CreateFontIndirectA(&font));
  if (!made) made.reset(::GetStockObject(DEFAULT_GUI_FONT));  // stock objects ignore DeleteObject
  return made;
}

// Registers the class once per module: it returns early when the class already exists, accepts
// ERROR_CLASS_ALREADY_EXISTS from a registration that loses a race, and throws with the error code
// on any other failure.
void RegisterDialogClass() {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  const HINSTANCE instance = ::GetModuleHandleA(nullptr);
  if (::GetClassInfoExA(instance, kDialogClassName, &existing)) return;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // No close: the close button and the Close item stay grey even when the system rebuilds the menu.
  windowClass.style = CS_DBLCLKS | CS_NOCLOSE;
  // Each window has its procedure replaced by DialogWindow::WindowProc right after creation, so
  // messages sent during CreateWindowEx get default handling only.
  windowClass.lpfnWndProc = ::DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  // Icon resource 1 of the executable, or the system application icon when there is none.
  windowClass.hIcon = ::LoadIconA(instance, MAKEINTRESOURCEA(1));
  if (windowClass.hIcon == nullptr) windowClass.hIcon = ::LoadIconA(nullptr, IDI_APPLICATION);
  windowClass.lpszClassName = kDialogClassName;
  if (!::RegisterClassExA(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error("cannot register the dialog window class, error " + std::to_string(::GetLastError()));
  }
}

// The dialog itself as a component: its caption is the window's, its colour repaints it.
class FormComponent final : public WinComponent {
 public:
  // Caption and Color are always defined, so property lookups on the form find a value; clBtnFace
  // is the colour BackgroundOf then paints the dialog with.
  explicit FormComponent(const FormObject& root) : WinComponent(root) {
    if (Stored(prop::kCaption) == nullptr) DefineProperty(prop::kCaption, "");
    if (Stored(prop::kColor) == nullptr) DefineProperty(prop::kColor, "clBtnFace");
  }
  // The component adopts the dialog's existing window as its handle instead of creating a control.
  void Attach(const CreateContext& context, HWND window) {
    CreateWindowless(context);
    SetHandle(window);
  }
  // Colour text that ColorFromText rejects returns false and leaves the stored colour unchanged; a
  // valid colour is stored and the window and all its children are erased and invalidated so that
  // WM_ERASEBKGND and the WM_CTLCOLOR handlers pick the new brush through BackgroundOf.
  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, prop::kColor)) {
      if (!ColorFromText(text)) return false;
      DefineProperty(prop::kColor, text);
      ::RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
      return true;
    }
    return WinComponent::SetProperty(name, text);
  }
};

// Reads the stored model value, bypassing overrides; an absent property counts as "False" and
// unparsable text as false.
bool StoredBool(const WinComponent& component, std::string_view name) {
  return ParseBool(component.ModelComponent::Property(name).value_or("False")).value_or(false);
}

}  // namespace

// Throws std::runtime_error when the class cannot be registered or the window cannot be created;
// the partly built dialog is then freed by its unique_ptr.
std::unique_ptr<DialogWindow> DialogWindow::Build(const FormObject& root, std::string key) {
  RegisterDialogClass();
  std::unique_ptr<DialogWindow> dialog(new DialogWindow());
  dialog->key = std::move(key);
  dialog->dpi_ = ScreenDpi();
  dialog->font_ = MakeDialogFont(root, dialog->dpi_);

  // A dialog frame that cannot be resized; a minimise box only where the definition keeps one.
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DS_MODALFRAME;
  // WS_EX_CONTROLPARENT lets dialog navigation such as GetNextDlgTabItem, used on activation,
  // descend into container children.
  DWORD exStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;
  // Three cases: "bsNone" gives a borderless popup; "bsDialog", also the default, keeps the modal
  // frame; any other value drops the modal frame and adds a minimise box when BorderIcons mentions
  // biMinimize, which it does by default, so "bsSingle" with no BorderIcons gets one.
  const std::string border = TextProperty(root, "BorderStyle", "bsDialog");
  if (script::IEquals(border, "bsNone")) {
    style = WS_POPUP | WS_CLIPCHILDREN;
    exStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
  } else if (!script::IEquals(border, "bsDialog")) {
    exStyle &= ~static_cast<DWORD>(WS_EX_DLGMODALFRAME);
    style &= ~static_cast<DWORD>(DS_MODALFRAME);
    if (script::IFind(TextProperty(root, "BorderIcons", "[biMinimize]"), "biMinimize") != std::string::npos) {
      style |= WS_MINIMIZEBOX;
    }
  }

  const int dpi = dialog->dpi_;
  RECT frame{};
  // Client sizes give the client area, which AdjustWindowRectEx grows to the outer frame;
  // otherwise Width and Height are the outer size. A missing one of the pair counts as 0.
  // ClientWidth 400 at 120 dpi gives a 500-pixel client width before the frame is added.
  if (root.Find("ClientWidth") != nullptr || root.Find("ClientHeight") != nullptr) {
    frame = {0, 0, ::MulDiv(IntProperty(root, "ClientWidth", 0), dpi, 96),
             ::MulDiv(IntProperty(root, "ClientHeight", 0), dpi, 96)};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  } else {
    frame = {0, 0, ::MulDiv(IntProperty(root, "Width", 0), dpi, 96), ::MulDiv(IntProperty(root, "Height", 0), dpi, 96)};
  }
  const std::string caption = TextProperty(root, "Caption");
  // The style has no WS_VISIBLE, so the window is created hidden at the screen origin.
  HWND window = ::CreateWindowExA(exStyle, kDialogClassName, caption.c_str(), style, 0, 0, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) {
    throw std::runtime_error("cannot create the window of dialog " + dialog->key + ", error " +
                             std::to_string(::GetLastError()));
  }
  // The user-data pointer is stored before the procedure is replaced, so the first message through
  // WindowProc already finds the dialog.
  dialog->window_.reset(window);
  ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(dialog.get()));
  ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogWindow::WindowProc));
  ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(dialog->font_.get()), FALSE);

  // The root component gets a context with no parent window and id 0; form_ is what BackgroundOf
  // consults for the dialog window's own colour.
  auto form = std::make_unique<FormComponent>(root);
  form->Attach(CreateContext{nullptr, 0, dpi, static_cast<HFONT>(dialog->font_.get()), window}, window);
  dialog->form_ = std::move(form);

  // The message filter stays as it is: a lower-integrity process must not press Next on an elevated
  // setup.
  if (HMENU menu = ::GetSystemMenu(window, FALSE)) {
    ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(menu, MF_STRING, kAboutCommand, std::string(kAboutItem).c_str());
  }

  // Children are created after the system menu is set up, with consecutive ids in depth-first
  // order.
  dialog->CreateComponents(root, window);
  ::SetTimer(window, kPollTimerId, kPollIntervalMs, nullptr);
  RECT size{};
  ::GetWindowRect(window, &size);
  // Recorded last: until sizeFixed_ is set, WM_WINDOWPOSCHANGING passes sizes through; afterwards
  // every resize is forced back to this outer size.
  dialog->fixedSize_ = {size.right - size.left, size.bottom - size.top};
  dialog->sizeFixed_ = true;
  return dialog;
}

// Clearing the user data first sends any message raised while the window is destroyed to
// DefWindowProc instead of OnMessage on an object being torn down.
DialogWindow::~DialogWindow() {
  // The windows go first, while the components and fonts they use still exist.
  if (HWND window = window_.get()) ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  window_.reset();
  components_.clear();
}

// Valid only on a dialog made by Build, which always sets form_.
Component& DialogWindow::Form() { return *form_; }

// The pointers stay owned by the dialog; components are only removed in the destructor, so they
// remain valid while the dialog lives.
std::vector<Component*> DialogWindow::Components() {
  std::vector<Component*> all;
  all.reserve(components_.size());
  for (const auto& component : components_) all.push_back(component.get());
  return all;
}

// Only TShape can be added, and only while the window exists; any other class gives null. The
// shape takes the next free id and the dialog window as parent, so the dialog's WM_PAINT draws it
// and the invalidation shows it at once.
Component* DialogWindow::AddComponent(std::string_view className, std::string_view name) {
  if (!script::IEquals(className, "TShape") || window_.get() == nullptr) return nullptr;
  FormObject object;
  object.className = "TShape";
  object.name = std::string(name);
  const auto add = [&object](std::string_view property, FormValue::Kind kind, std::string text, std::int64_t number) {
    FormValue value;
    value.kind = kind;
    value.text = std::move(text);
    value.integer = number;
    object.properties.push_back(FormProperty{std::string(property), std::move(value)});
  };
  // A new shape's own defaults, so that its colours can be assigned.
  add("Width", FormValue::Kind::kInt8, "", 65);
  add("Height", FormValue::Kind::kInt8, "", 65);
  add("Pen.Color", FormValue::Kind::kIdent, "clBlack", 0);
  add("Brush.Color", FormValue::Kind::kIdent, "clWhite", 0);
  std::unique_ptr<WinComponent> component = MakeWinComponent(object);
  const CreateContext context{window_.get(), kFirstControlId + static_cast<int>(components_.size()), dpi_,
                              static_cast<HFONT>(font_.get()), window_.get()};
  component->Create(context);
  components_.push_back(std::move(component));
  ::InvalidateRect(window_.get(), nullptr, TRUE);
  return components_.back().get();
}

// Depth-first, parent before children, so a panel created at index 0 gets id kFirstControlId and
// its two buttons the next two ids. The child named kFormDesignerName is skipped together with its
// subtree. Windowed containers become the parent window of their children and are subclassed;
// children of anything else are created on the same parent window.
void DialogWindow::CreateComponents(const FormObject& parent, HWND parentWindow) {
  for (const FormObject& child : parent.children) {
    if (script::IEquals(child.name, kFormDesignerName)) continue;
    // The id is computed from components_.size() before the push, so it equals the index this
    // component receives.
    std::unique_ptr<WinComponent> component = MakeWinComponent(child);
    const CreateContext context{parentWindow, kFirstControlId + static_cast<int>(components_.size()), dpi_,
                                static_cast<HFONT>(font_.get()), window_.get()};
    component->Create(context);
    WinComponent* made = component.get();
    components_.push_back(std::move(component));
    if (made->IsContainer() && made->Handle() != nullptr) {
      ::SetWindowSubclass(made->Handle(), &DialogWindow::ContainerProc, 1, reinterpret_cast<DWORD_PTR>(this));
      CreateComponents(child, made->Handle());
    } else {
      CreateComponents(child, parentWindow);
    }
  }
}

// The inverse of the id assignment; ids below the first or past the last component give null.
WinComponent* DialogWindow::ComponentById(UINT_PTR id) const {
  if (id < kFirstControlId || id - kFirstControlId >= components_.size()) return nullptr;
  return components_[id - kFirstControlId].get();
}

// Null user data, which happens before Build stores it and after the destructor or WM_NCDESTROY
// clears it, gives plain default handling.
LRESULT CALLBACK DialogWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<DialogWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
  return self->OnMessage(window, message, wParam, lParam);
}

// Containers pass their children's notifications on to the dialog, and draw the windowless
// components that sit on them.
LRESULT CALLBACK DialogWindow::ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                             DWORD_PTR selfData) {
  // The dialog pointer given to SetWindowSubclass with subclass id 1.
  auto* self = reinterpret_cast<DialogWindow*>(selfData);
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
      // Forwarded to the dialog window, so OnMessage handles controls by id or handle however
      // deeply they are nested, and its result goes back to the control.
      if (self->Handle() != nullptr) return ::SendMessageA(self->Handle(), message, wParam, lParam);
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // A nonzero lParam names a scroll-bar or trackbar control; a zero lParam is the container's
      // own scroll bar and gets default handling.
      if (lParam != 0 && self->Handle() != nullptr) return ::SendMessageA(self->Handle(), message, wParam, lParam);
      break;
    case WM_PAINT: {
      // The container paints itself first, and the windowless components are then drawn over it
      // through a separate DC.
      const LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
      if (HDC dc = ::GetDC(window)) {
        self->PaintWindowless(window, dc);
        ::ReleaseDC(window, dc);
      }
      return result;
    }
    case WM_ERASEBKGND: {
      // A group box leaves its inside to its parent, which clips it away as a child window.
      char className[16] = {};
      ::GetClassNameA(window, className, sizeof className);
      // Only Button-class containers are filled; the 16-character buffer is enough for that
      // comparison, and longer class names are cut short and simply fail it.
      if (lstrcmpiA(className, "Button") != 0) break;
      RECT client{};
      ::GetClientRect(window, &client);
      COLORREF color = 0;
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, self->BackgroundOf(window, color));
      return 1;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      // A press or release on a windowless component is consumed; anything else reaches the
      // container.
      if (self->OnMouse(window, message, lParam)) return 0;
      break;
    // Removed with the same procedure and id it was installed with, at the window's final message.
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(window, &DialogWindow::ContainerProc, 1);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

// Paints, in creation order, the components without a window whose parent window is this one, so
// later ones cover earlier ones, matching the reverse search in WindowlessAt. Visible counts as
// true when absent or unparsable; SaveDC and RestoreDC keep one component's pens, brushes and
// modes from reaching the next.
void DialogWindow::PaintWindowless(HWND parent, HDC dc) {
  for (const auto& component : components_) {
    if (component->Handle() != nullptr || component->ParentWindow() != parent) continue;
    if (!ParseBool(component->Property(prop::kVisible).value_or("True")).value_or(true)) continue;
    const int saved = ::SaveDC(dc);
    component->PaintOnParent(dc);
    ::RestoreDC(dc, saved);
  }
}

WinComponent* DialogWindow::WindowlessAt(HWND parent, POINT point) const {
  // The last one defined lies on top.
  for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
    const WinComponent& component = **it;
    if (component.Handle() == nullptr && component.ParentWindow() == parent && component.HitTest(point)) {
      return it->get();
    }
  }
  return nullptr;
}

bool DialogWindow::OnMouse(HWND parent, UINT message, LPARAM lParam) {
  // Client coordinates go through short so that negative values keep their sign.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  WinComponent* component = WindowlessAt(parent, point);
  if (message == WM_LBUTTONDOWN) {
    // Every press replaces the previous one, with null when it misses all windowless components.
    pressed_ = component;
    return component != nullptr;
  }
  // A release always clears the press; a click fires only when press and release hit the same
  // component, so pressing A and releasing over B returns false and leaves the message to default
  // handling.
  WinComponent* pressed = std::exchange(pressed_, nullptr);
  if (component == nullptr || component != pressed) return false;
  // Click before mouse-up, as the definitions' toolkit reports them.
  component->Fire(ComponentEvent::kClick);
  component->Fire(ComponentEvent::kMouseUp);
  return true;
}

// One brush per COLORREF, created on first use and kept in brushes_ for the dialog's life; callers
// return these brushes from WM_CTLCOLOR handlers and never delete them.
HBRUSH DialogWindow::Brush(COLORREF color) {
  auto found = brushes_.find(color);
  if (found == brushes_.end()) {
    found = brushes_.emplace(color, platform::UniqueGdiObject(::CreateSolidBrush(color))).first;
  }
  return static_cast<HBRUSH>(found->second.get());
}

// Walks from the window up its parents for at most kMaxFormNesting steps. The dialog window always
// uses its own Color; another component uses its Color only when it has one, ParentColor is false
// and it is not a TGroupBox. A colour that IsNoColor accepts passes on to the parent, so a label
// with ParentColor True inside a panel gets the panel's colour. The chosen colour is returned
// through color, and the system button face is the fallback.
HBRUSH DialogWindow::BackgroundOf(HWND window, COLORREF& color) {
  for (int depth = 0; window != nullptr && depth < kMaxFormNesting; ++depth) {
    const WinComponent* component = window == Handle() ? form_.get() : WinComponent::FromHandle(window);
    if (component == nullptr) break;
    const std::optional<std::string> text = component->ModelComponent::Property(prop::kColor);
    const bool ownColor =
        window == Handle() || (text && !StoredBool(*component, "ParentColor") && !component->Is("TGroupBox"));
    if (ownColor && text) {
      // Colour text that cannot be parsed counts as the system button face.
      const std::uint32_t value = ColorFromText(*text).value_or(kSystemColorFlag | COLOR_BTNFACE);
      if (!IsNoColor(value)) {
        color = ColorRef(value);
        return Brush(color);
      }
    }
    // The walk ends at the dialog window and never goes past it into an owner.
    if (window == Handle()) break;
    window = ::GetParent(window);
  }
  color = ::GetSysColor(COLOR_BTNFACE);
  return ::GetSysColorBrush(COLOR_BTNFACE);
}

// Buttons, and controls without a component, get default colours. Text uses the system window text
// for edit-like controls and button text otherwise, then Font.Color, then grey when disabled. A
// component's own Color is used unless Transparent or ParentColor is set; edit-like controls
// without one keep the default brush, and the rest take their parent's background with a
// transparent text background.
LRESULT DialogWindow::OnControlColor(HWND control, HDC dc, UINT message, WPARAM wParam, LPARAM lParam) {
  const WinComponent* component = WinComponent::FromHandle(control);
  char className[32] = {};
  ::GetClassNameA(control, className, sizeof className);
  // A control counts as edit-like by its class name or by the message kind.
  const bool editLike = lstrcmpiA(className, "Edit") == 0 || lstrcmpiA(className, "ListBox") == 0 ||
                        lstrcmpiA(className, "ComboBox") == 0 || message == WM_CTLCOLOREDIT ||
                        message == WM_CTLCOLORLISTBOX;
  if (component == nullptr || message == WM_CTLCOLORBTN) {
    return ::DefWindowProcA(Handle(), message, wParam, lParam);
  }
  COLORREF textColor = ::GetSysColor(editLike ? COLOR_WINDOWTEXT : COLOR_BTNTEXT);
  if (const auto fontColor = component->ModelComponent::Property("Font.Color")) {
    if (const auto value = ColorFromText(*fontColor); value && !IsNoColor(*value)) textColor = ColorRef(*value);
  }
  if (!::IsWindowEnabled(control)) textColor = ::GetSysColor(COLOR_GRAYTEXT);
  ::SetTextColor(dc, textColor);
  const std::optional<std::string> ownColor = component->ModelComponent::Property(prop::kColor);
  const bool transparent = StoredBool(*component, "Transparent") || StoredBool(*component, "ParentColor");
  if (ownColor && !transparent) {
    if (const auto value = ColorFromText(*ownColor); value && !IsNoColor(*value)) {
      const COLORREF color = ColorRef(*value);
      ::SetBkColor(dc, color);
      return reinterpret_cast<LRESULT>(Brush(color));
    }
  }
  if (editLike) {
    // Default handling sets its own text colour on the DC, so the chosen colour is applied again
    // afterwards.
    const LRESULT standard = ::DefWindowProcA(Handle(), message, wParam, lParam);
    ::SetTextColor(dc, textColor);
    return standard;
  }
  COLORREF color = 0;
  HBRUSH brush = BackgroundOf(::GetParent(control), color);
  ::SetBkColor(dc, color);
  ::SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(brush);
}

// Appends, in tab order, the focusable windows under parent: windowed components sorted by
// TabOrder, where a missing or unparsable order sorts last at INT_MAX and the stable sort keeps
// creation order among equal orders. Hidden or disabled components are skipped with everything
// inside them, containers contribute their children in their own place rather than themselves, and
// only windows with WS_TABSTOP count.
void DialogWindow::CollectTabStops(HWND parent, std::vector<HWND>& stops) const {
  std::vector<std::pair<int, const WinComponent*>> children;
  for (const auto& component : components_) {
    if (component->Handle() == nullptr || component->ParentWindow() != parent) continue;
    const auto order = component->ModelComponent::Property(prop::kTabOrder);
    children.emplace_back(order ? ParseInt32(*order).value_or(INT_MAX) : INT_MAX, component.get());
  }
  std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Of a group of radio buttons only the checked one is a stop (the first when none is).
  HWND firstRadio = nullptr;
  bool radioChecked = false;
  // The position the first radio button would take, where it is inserted when none is checked:
  // with an edit, two unchecked radios and then a button, stops become edit, first radio, button.
  // The grouping covers all radio buttons directly under one parent.
  std::size_t radioSlot = stops.size();
  for (const auto& [order, component] : children) {
    HWND window = component->Handle();
    if (!::IsWindowVisible(window) || !::IsWindowEnabled(window)) continue;
    if (component->IsContainer()) {
      CollectTabStops(window, stops);
      continue;
    }
    if ((::GetWindowLongPtrA(window, GWL_STYLE) & WS_TABSTOP) == 0) continue;
    if (component->Is("TRzRadioButton")) {
      if (firstRadio == nullptr) {
        firstRadio = window;
        radioSlot = stops.size();
      }
      if (::SendMessageA(window, BM_GETCHECK, 0, 0) != BST_CHECKED) continue;
      radioChecked = true;
    }
    stops.push_back(window);
  }
  if (firstRadio != nullptr && !radioChecked) {
    stops.insert(stops.begin() + static_cast<std::ptrdiff_t>(radioSlot), firstRadio);
  }
}

// Returns false, leaving the message to normal dispatch, for anything but a Tab key-down, when
// Ctrl or Alt is held, for a window outside the dialog, or when the focused control asks for Tab
// itself; otherwise it consumes the key, even when there is nothing to focus.
bool DialogWindow::HandleTabKey(const MSG& message) {
  HWND window = Handle();
  if (window == nullptr || message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
  if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) return false;
  if (message.hwnd != window && !::IsChild(window, message.hwnd)) return false;
  if ((::SendMessageA(message.hwnd, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message)) &
       DLGC_WANTTAB) != 0) {
    return false;
  }
  std::vector<HWND> stops;
  CollectTabStops(window, stops);
  if (stops.empty()) return true;
  HWND focus = ::GetFocus();
  auto current = stops.end();
  // Walks up from the focus so that focus inside a composite control still finds the stop that
  // contains it.
  for (HWND at = focus; at != nullptr && at != window && current == stops.end(); at = ::GetParent(at)) {
    current = std::find(stops.begin(), stops.end(), at);
  }
  const bool backwards = ::GetKeyState(VK_SHIFT) < 0;
  std::size_t next = 0;
  if (current == stops.end()) {
    // With no current stop, Tab goes to the first and Shift+Tab to the last; otherwise the index
    // wraps, so Shift+Tab from index 0 of 3 stops gives (0 + 3 - 1) % 3 = 2.
    next = backwards ? stops.size() - 1 : 0;
  } else {
    const auto index = static_cast<std::size_t>(current - stops.begin());
    next = backwards ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
  }
  ::SetFocus(stops[next]);
  // An edit reached by the keyboard shows its whole text selected, as dialogs do.
  if ((::SendMessageA(stops[next], WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
    ::SendMessageA(stops[next], EM_SETSEL, 0, -1);
  }
  return true;
}

// Runs once per dialog. It turns on folder-name completion for windowed TEdit components whose Tag
// is "2", or whose Tag is "100" and whose Hint names a component of this dialog.
void DialogWindow::EnableFolderCompletion() {
  if (completionEnabled_) return;
  completionEnabled_ = true;
  for (const auto& component : components_) {
    if (component->Handle() == nullptr || !script::IEquals(component->ClassName(), "TEdit")) continue;
    const std::string role = component->ModelComponent::Property(prop::kTag).value_or("0");
    const std::string hint = component->Property(prop::kHint).value_or("");
    const bool folderEdit = role == "2" || (role == "100" && !hint.empty() && FindComponent(hint) != nullptr);
    // Without a COM apartment on this thread the edit simply stays without completion.
    if (folderEdit) (void)::SHAutoComplete(component->Handle(), SHACF_FILESYS_DIRS);
  }
}

// The callback, when there is one, is called with true before the modal box and with false after
// it closes.
void ShowProductInformation(HWND owner, const std::function<void(bool on)>& attention) {
  if (attention) attention(true);
  ::MessageBoxA(owner, kAboutText, kAboutTitle, MB_OK | MB_ICONINFORMATION);
  if (attention) attention(false);
}

// The timer is stopped while the tick runs, so a tick that pumps messages is not entered again,
// and the tick runs only while the window is visible. Re-arming afterwards uses only the window
// handle and only if the window still exists.
void DialogWindow::OnPollTimer(HWND window) {
  ::KillTimer(window, kPollTimerId);
  // A copy: the tick may free this dialog (and its handler) before it returns.
  const std::function<void()> tick = ::IsWindowVisible(window) ? onPollTimer : nullptr;
  if (tick) {
    try {
      tick();
    } catch (...) {
      // Nothing crosses the window procedure; the next tick tries again.
    }
  }
  if (::IsWindow(window)) ::SetTimer(window, kPollTimerId, kPollIntervalMs, nullptr);
}

// A set onCloseRefused alone decides what happens; otherwise the window is shown, raised, restored
// from minimised and brought to the foreground.
void DialogWindow::RestoreFromCloseRequest() {
  if (onCloseRefused) {
    onCloseRefused();
    return;
  }
  HWND window = Handle();
  ::ShowWindow(window, SW_SHOW);
  ::BringWindowToTop(window);
  ::SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  ::SetForegroundWindow(window);
}

LRESULT DialogWindow::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      // A nonzero lParam is a control notification: the component is found by id, then by handle,
      // and the message counts as handled even when neither finds one.
      if (lParam != 0) {
        WinComponent* component = ComponentById(LOWORD(wParam));
        if (component == nullptr) component = WinComponent::FromHandle(reinterpret_cast<HWND>(lParam));
        if (component != nullptr) component->OnCommand(HIWORD(wParam));
        return 0;
      }
      // Escape presses the definition's cancel button, as its toolkit does.
      if (LOWORD(wParam) == IDCANCEL) {
        // Presses the first enabled, visible windowed TButton with Cancel set, in creation order;
        // BM_CLICK sends it through its normal command path.
        for (const auto& component : components_) {
          if (component->Handle() != nullptr && component->Is("TButton") && StoredBool(*component, "Cancel") &&
              ::IsWindowEnabled(component->Handle()) && ::IsWindowVisible(component->Handle())) {
            ::SendMessageA(component->Handle(), BM_CLICK, 0, 0);
            break;
          }
        }
      }
      return 0;
    }
    // Answers the dialog-manager query for the default button with the first windowed TButton
    // whose Default is set, as DC_HASDEFID with its id; 0 means there is none.
    case DM_GETDEFID:
      for (const auto& component : components_) {
        if (component->Handle() != nullptr && component->Is("TButton") && StoredBool(*component, "Default")) {
          return MAKELRESULT(::GetDlgCtrlID(component->Handle()), DC_HASDEFID);
        }
      }
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Found by sender id first, then by sender handle; a notification no component handles
      // returns 0.
      WinComponent* component = ComponentById(header->idFrom);
      if (component == nullptr) component = WinComponent::FromHandle(header->hwndFrom);
      LRESULT result = 0;
      if (component != nullptr && component->OnNotify(*header, result)) return result;
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return OnControlColor(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message, wParam, lParam);
    case WM_ERASEBKGND: {
      RECT client{};
      ::GetClientRect(window, &client);
      COLORREF color = 0;
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, BackgroundOf(window, color));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = ::BeginPaint(window, &paint);
      // Only windowless components are drawn here; the background comes from WM_ERASEBKGND.
      PaintWindowless(window, dc);
      ::EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      if (OnMouse(window, message, lParam)) return 0;
      break;
    case WM_WINDOWPOSCHANGING: {
      // The page has the size its definition gives; nobody resizes it.
      auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
      // Moves that carry SWP_NOSIZE pass untouched; any size change is replaced with the fixed
      // size, and default handling is not called.
      if (sizeFixed_ && (position->flags & SWP_NOSIZE) == 0) {
        position->cx = fixedSize_.cx;
        position->cy = fixedSize_.cy;
      }
      return 0;
    }
    case WM_NCHITTEST: {
      const LRESULT hit = ::DefWindowProcA(window, message, wParam, lParam);
      // HTLEFT to HTBOTTOMRIGHT are the sizing edges and corners; reporting them as HTBORDER stops
      // resizing from the frame.
      return hit >= HTLEFT && hit <= HTBOTTOMRIGHT ? HTBORDER : hit;
    }
    case WM_TIMER:
      // Other timers get default handling.
      if (wParam == kPollTimerId) {
        OnPollTimer(window);
        return 0;
      }
      break;
    case WM_INITMENUPOPUP:
      ::DefWindowProcA(window, message, wParam, lParam);
      // A nonzero high word of lParam marks the window menu; Close is greyed again after default
      // handling prepares that menu.
      if (HIWORD(lParam) != 0) ::EnableMenuItem(reinterpret_cast<HMENU>(wParam), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      return 0;
    case WM_SYSCOMMAND:
      if (wParam == kAboutCommand) {
        const std::function<void(bool)> attention = onTaskbarAttention;
        ShowProductInformation(window, attention);
        return 0;
      }
      // The low four bits of a system command are used by the system, so they are masked; a
      // refused close goes through RestoreFromCloseRequest, and an allowed one falls to default
      // handling, which sends WM_CLOSE.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        if (!closingAllowed) {
          RestoreFromCloseRequest();
          return 0;
        }
      }
      break;
    case WM_ACTIVATE:
      // As a dialog does: the control that had the focus gets it back when the page is activated.
      if (LOWORD(wParam) == WA_INACTIVE) {
        // On deactivation, a focused child window is remembered.
        HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(window, focus)) lastFocus_ = focus;
      } else if (HIWORD(wParam) == 0) {
        // On activation while not minimised, the remembered window gets the focus back if it is
        // still a live child, otherwise the first tab item.
        HWND focus = lastFocus_ != nullptr && ::IsWindow(lastFocus_) && ::IsChild(window, lastFocus_)
                         ? lastFocus_
                         : ::GetNextDlgTabItem(window, nullptr, FALSE);
        if (focus != nullptr) ::SetFocus(focus);
      }
      return 0;
    case WM_CLOSE:
      // Closing only hides the window; it is not destroyed here.
      if (closingAllowed) {
        ::ShowWindow(window, SW_HIDE);
      } else {
        RestoreFromCloseRequest();
      }
      return 0;
    case WM_NCDESTROY:
      // Destroyed by someone else: the owner lets go, and a modal loop waiting for a message wakes up.
      ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      // Releasing the handle keeps the owner from destroying a window that is already gone, and
      // clearing pressed_ prevents a later release from firing on a stale press.
      window_.release();
      pressed_ = nullptr;
      ::PostThreadMessageA(::GetCurrentThreadId(), WM_NULL, 0, 0);
      return ::DefWindowProcA(window, message, wParam, lParam);
    default:
      break;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace vantrel::dialogs::win
