#pragma once
// One dialog window built from a definition: the window of the registered dialog class, its font
// for the screen's DPI, and the components of the definition created inside it.

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/dialogs/component.h"
#include "vantrel/dialogs/form_object.h"
#include "vantrel/dialogs/win/win_component.h"
#include "vantrel/platform/unique_resource.h"

namespace vantrel::dialogs::win {

// The window class of every dialog; tests and accessibility tools find pages by it.
inline constexpr const char* kDialogClassName = "VantrelDialog";
// The system menu's item that shows the information box.
inline constexpr UINT kAboutCommand = 1025;
inline constexpr int kFirstControlId = 1000;
// Every dialog window polls the progress of a running worker once a second.
inline constexpr UINT_PTR kPollTimerId = 1;
inline constexpr UINT kPollIntervalMs = 1000;

// The product information box of the system menu's About item, owned by owner. attention (may be
// empty) is called with true before the box shows and false after it closed: the taskbar button
// shows paused meanwhile.
void ShowProductInformation(HWND owner, const std::function<void(bool on)>& attention);

class DialogWindow final : public DialogForm {
 public:
  // Builds the hidden window and every component of the definition's root object. Throws
  // std::runtime_error naming what failed.
  static std::unique_ptr<DialogWindow> Build(const FormObject& root, std::string key);
  ~DialogWindow() override;
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  Component& Form() override;
  std::vector<Component*> Components() override;
  // Only shapes: windowless, drawn by the dialog like the definition's own.
  Component* AddComponent(std::string_view className, std::string_view name) override;

  // nullptr once the window has been destroyed (by anyone).
  HWND Handle() const noexcept { return window_.get(); }
  int Dpi() const noexcept { return dpi_; }
  // Moves the focus on a Tab or Shift+Tab key the way the definition orders its controls (by
  // TabOrder among siblings, a container's controls where the container stands); true when the
  // key was used.
  bool HandleTabKey(const MSG& message);
  // Gives the folder edits (role 2, and mirrors of another component) file-system folder
  // completion; once per window, when it is first shown.
  void EnableFolderCompletion();
  // Called when the user asks to close the window while closing is not allowed; the default
  // brings this window back to the front.
  std::function<void()> onCloseRefused;
  // The poll timer's tick while this window is on screen; the timer is stopped during the call and
  // restarted after it, so a slow tick never piles up behind itself.
  std::function<void()> onPollTimer;
  // Taskbar attention around the boxes this window opens itself (the product information).
  std::function<void(bool on)> onTaskbarAttention;

 private:
  DialogWindow() = default;
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR self);
  LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateComponents(const FormObject& parent, HWND parentWindow);
  WinComponent* ComponentById(UINT_PTR id) const;
  void PaintWindowless(HWND parent, HDC dc);
  WinComponent* WindowlessAt(HWND parent, POINT point) const;
  bool OnMouse(HWND parent, UINT message, LPARAM lParam);
  // The brush and colour a control on this parent is painted on.
  HBRUSH BackgroundOf(HWND window, COLORREF& color);
  HBRUSH Brush(COLORREF color);
  LRESULT OnControlColor(HWND control, HDC dc, UINT message, WPARAM wParam, LPARAM lParam);
  void RestoreFromCloseRequest();
  void OnPollTimer(HWND window);
  void CollectTabStops(HWND parent, std::vector<HWND>& stops) const;

  platform::UniqueWindow window_;
  platform::UniqueGdiObject font_;
  std::unique_ptr<WinComponent> form_;
  std::vector<std::unique_ptr<WinComponent>> components_;
  std::map<COLORREF, platform::UniqueGdiObject> brushes_;
  SIZE fixedSize_{};
  bool sizeFixed_ = false;
  bool completionEnabled_ = false;
  int dpi_ = 96;
  WinComponent* pressed_ = nullptr;
  HWND lastFocus_ = nullptr;
};

}  // namespace vantrel::dialogs::win
