#pragma once
// A top-level window that plays the dialog for components under test: it routes WM_COMMAND and
// WM_NOTIFY to the component of the control identifier, as the dialog window does, and paints
// windowless components.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vantrel/dialogs/form_object.h"
#include "vantrel/dialogs/win/win_component.h"
#include "vantrel/platform/unique_resource.h"

namespace vantrel::dialogs::win::testing {

inline FormValue Int(std::int64_t value) {
  FormValue v;
  v.kind = FormValue::Kind::kInt32;
  v.integer = value;
  return v;
}
inline FormValue Str(std::string text) {
  FormValue v;
  v.kind = FormValue::Kind::kString;
  v.text = std::move(text);
  return v;
}
inline FormValue Ident(std::string text) {
  FormValue v;
  v.kind = FormValue::Kind::kIdent;
  v.text = std::move(text);
  return v;
}
inline FormValue Bool(bool value) {
  FormValue v;
  v.kind = value ? FormValue::Kind::kTrue : FormValue::Kind::kFalse;
  return v;
}
inline FormValue Lines(const std::vector<std::string>& lines) {
  FormValue v;
  v.kind = FormValue::Kind::kList;
  for (const std::string& line : lines) v.list.push_back(Str(line));
  return v;
}
inline FormValue Binary(std::vector<std::uint8_t> bytes) {
  FormValue v;
  v.kind = FormValue::Kind::kBinary;
  v.bytes = std::move(bytes);
  return v;
}

// An object at 10,10 of 200x120 unless the properties say otherwise.
inline FormObject Object(std::string className, std::string name, std::vector<FormProperty> properties = {}) {
  FormObject object;
  object.className = std::move(className);
  object.name = std::move(name);
  object.properties = {{"Left", Int(10)}, {"Top", Int(10)}, {"Width", Int(200)}, {"Height", Int(120)}};
  for (FormProperty& property : properties) {
    bool replaced = false;
    for (FormProperty& existing : object.properties) {
      if (existing.name == property.name) {
        existing.value = property.value;
        replaced = true;
      }
    }
    if (!replaced) object.properties.push_back(std::move(property));
  }
  return object;
}

class TestDialog {
 public:
  TestDialog() {
    static const bool registered = [] {
      INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
      ::InitCommonControlsEx(&controls);
      WNDCLASSEXA windowClass{};
      windowClass.cbSize = sizeof windowClass;
      windowClass.lpfnWndProc = &Proc;
      windowClass.hInstance = ::GetModuleHandleA(nullptr);
      windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      windowClass.lpszClassName = "VantrelControlsTestDialog";
      return ::RegisterClassExA(&windowClass) != 0;
    }();
    (void)registered;
    // Never the foreground window: keys other tests type on the same display must not reach it.
    window_.reset(::CreateWindowExA(WS_EX_NOACTIVATE, "VantrelControlsTestDialog", "controls", WS_OVERLAPPEDWINDOW, 0,
                                    0, 700, 560, nullptr, nullptr, ::GetModuleHandleA(nullptr), this));
    ::SetWindowLongPtrA(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::ShowWindow(window_.get(), SW_SHOWNOACTIVATE);
  }

  HWND Window() const { return window_.get(); }

  // Makes and creates the component; parent defaults to the dialog window.
  WinComponent& Add(const FormObject& object, HWND parent = nullptr) {
    std::unique_ptr<WinComponent> component = MakeWinComponent(object);
    const int id = 100 + static_cast<int>(components_.size());
    CreateContext context;
    context.parent = parent != nullptr ? parent : window_.get();
    context.id = id;
    context.font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    component->Create(context);
    WinComponent& made = *component;
    byId_[id] = component.get();
    components_.push_back(std::move(component));
    return made;
  }

  // Paints the windowless components into a memory picture of the client area, the way the
  // dialog paints them over its background (the button face), and reads one pixel of it.
  COLORREF PaintedPixel(int x, int y) const {
    RECT client{};
    ::GetClientRect(window_.get(), &client);
    platform::UniqueScreenDc screen(::GetDC(nullptr));
    platform::UniqueMemoryDc memory(::CreateCompatibleDC(screen.get()));
    platform::UniqueGdiObject bitmap(::CreateCompatibleBitmap(screen.get(), client.right, client.bottom));
    const HGDIOBJ previous = ::SelectObject(memory.get(), bitmap.get());
    ::FillRect(memory.get(), &client, ::GetSysColorBrush(COLOR_BTNFACE));
    for (const auto& component : components_) {
      const int saved = ::SaveDC(memory.get());
      component->PaintOnParent(memory.get());
      ::RestoreDC(memory.get(), saved);
    }
    const COLORREF color = ::GetPixel(memory.get(), x, y);
    ::SelectObject(memory.get(), previous);
    return color;
  }

  // Lets the posted and sent messages of the controls run.
  static void Pump() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
  }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TestDialog*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self != nullptr) {
      if (message == WM_COMMAND && lParam != 0) {
        const auto found = self->byId_.find(LOWORD(wParam));
        if (found != self->byId_.end() && found->second->OnCommand(HIWORD(wParam))) return 0;
      } else if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        const auto found = self->byId_.find(static_cast<int>(header->idFrom));
        LRESULT result = 0;
        if (found != self->byId_.end() && found->second->OnNotify(*header, result)) return result;
      } else if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window, &paint);
        for (auto& component : self->components_) component->PaintOnParent(dc);
        ::EndPaint(window, &paint);
        return 0;
      }
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
  }

  std::vector<std::unique_ptr<WinComponent>> components_;  // destroyed after the window (declared first)
  std::map<int, WinComponent*> byId_;
  platform::UniqueWindow window_;
};

}  // namespace vantrel::dialogs::win::testing
