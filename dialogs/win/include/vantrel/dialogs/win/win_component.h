#pragma once
// A definition component realised as a Windows control.
//
// The base keeps every definition property in the model (ModelComponent) and realises the ones
// every control shares: bounds, Visible, Enabled, Caption/Text of windowed controls, font. Each
// class overrides what it holds natively (a check box's Checked, a list's Items, ...), reading
// the live control so that rules and change handlers see what the user sees.

#include <windows.h>

#include <memory>
#include <vector>

#include "vantrel/dialogs/model_component.h"
#include "vantrel/platform/unique_resource.h"

namespace vantrel::dialogs::win {

struct CreateContext {
  HWND parent = nullptr;  // the dialog window or a container control
  int id = 0;             // control identifier, unique in the dialog and stable across runs
  int dpi = 96;           // the screen's pixels per inch; definition bounds are at 96
  HFONT font = nullptr;   // the dialog's font (owned by the dialog window)
  HWND dialog = nullptr;  // the dialog window itself
};

class WinComponent : public ModelComponent {
 public:
  // Declares the properties every control has (Enabled, Visible, bounds) where the definition
  // left them at their defaults.
  explicit WinComponent(const FormObject& object);
  ~WinComponent() override;

  // The component whose window this is (windows made by CreateChild), nullptr for others.
  static WinComponent* FromHandle(HWND window) noexcept;

  // Creates the native control(s); called once, parent first.
  virtual void Create(const CreateContext& context);
  HWND Handle() const noexcept { return handle_; }
  std::intptr_t NativeHandle() const override { return reinterpret_cast<std::intptr_t>(handle_); }
  // Children of this component are created inside its window (panels, group boxes, tab sheets).
  virtual bool IsContainer() const { return false; }

  // Notifications the dialog window forwards for this control; true when handled.
  virtual bool OnCommand(UINT notifyCode) {
    (void)notifyCode;
    return false;
  }
  virtual bool OnNotify(const NMHDR& header, LRESULT& result) {
    (void)header;
    (void)result;
    return false;
  }
  // Controls without a window (shapes, bevels, images) draw on their parent.
  virtual void PaintOnParent(HDC dc) { (void)dc; }
  // Mouse click on a windowless control's bounds (client coordinates of the parent).
  virtual bool HitTest(POINT point) const;

  std::optional<std::string> Property(std::string_view name) const override;
  bool SetProperty(std::string_view name, std::string_view text) override;
  void FocusNextInTabOrder() override;

  // The window this component lives in (its parent), the DPI it was created for, and the font
  // its window uses (its own when the definition changes the font, else the dialog's).
  HWND ParentWindow() const noexcept { return parent_; }
  int Dpi() const noexcept { return dpi_; }
  HFONT Font() const noexcept;
  // Redraws the component's area on its parent (windowless components after a change).
  void InvalidateOnParent() const;

 protected:
  // Creates the window of a windowed control with the definition's bounds scaled for the DPI.
  HWND CreateChild(const CreateContext& context, const char* windowClass, DWORD style, DWORD exStyle = 0);
  RECT ScaledBounds(int dpi) const;
  // Adopts a window made elsewhere (the dialog window for the form component).
  void SetHandle(HWND handle) noexcept { handle_ = handle; }
  // Remembers parent, DPI and font of a component without a window of its own.
  void CreateWindowless(const CreateContext& context);
  // Makes the component's own font when the definition's Font differs from the dialog's, and
  // gives it to the window.
  void ApplyFont();

 private:
  bool SetWindowProperty(std::string_view name, std::string_view text);
  void MoveTo(const RECT& bounds96);

  HWND handle_ = nullptr;
  HWND parent_ = nullptr;
  HFONT dialogFont_ = nullptr;
  int dpi_ = 96;
  platform::UniqueGdiObject ownFont_;
};

// Makes the component of a definition object; never nullptr for the 44 definition classes
// (a class no maker claims, such as the form's own root class, gets a windowless component that keeps its properties).
std::unique_ptr<WinComponent> MakeWinComponent(const FormObject& object);

// Class makers, filled by the files that realise the classes.
using ComponentMaker = std::unique_ptr<WinComponent> (*)(const FormObject& object);
struct ComponentMakerEntry {
  const char* className;
  ComponentMaker make;
};
// Labels, static texts, buttons, edits, check boxes, radio buttons, panels, group boxes, bevels.
std::vector<ComponentMakerEntry> BasicComponentMakers();
// Every other class: lists, combo boxes, memo and rich edit, page control, bars, images, shapes,
// trees, file-system lists and the stand-ins.
std::vector<ComponentMakerEntry> ExtendedComponentMakers();

}  // namespace vantrel::dialogs::win
