// TPageControl (a tab control) and its TTabSheet children: each sheet is a container window laid
// over the tab control's display area; only the active one is shown.
#include <algorithm>

#include "extended_component.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {
namespace {

// Registered once per process by RegisterSheetClass; each sheet's container window is created with
// this class.
constexpr char kSheetClass[] = "VantrelTabSheet";
// A window property on the tab control that holds its PageControlComponent. A sheet created with
// that window as its parent reads it back to find its page control.
constexpr char kPageControlProperty[] = "VantrelPageControl";

class TabSheetComponent;

class PageControlComponent : public ExtendedComponent {
 public:
  explicit PageControlComponent(const FormObject& object) : ExtendedComponent(object) {
    DefineDefault("ActivePage", "");
    DefineDefault("TabIndex", "-1");
    // Sheets are made after their page control, so the requested page is kept here and AddSheet
    // picks it up when a sheet of that name arrives.
    wanted_ = StoredText("ActivePage");
  }
  // Defined after TabSheetComponent is complete, because it calls Detach on each sheet.
  ~PageControlComponent() override;

  bool IsContainer() const override { return true; }

  void Create(const CreateContext& context) override {
    ExtendedComponent::Create(context);
    HWND window = CreateChild(context, WC_TABCONTROLA, WS_CHILD | WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    if (window != nullptr) ::SetPropA(window, kPageControlProperty, this);
  }

  std::optional<std::string> Property(std::string_view name) const override;
  bool SetProperty(std::string_view name, std::string_view text) override;

  bool OnNotify(const NMHDR& header, LRESULT& result) override {
    result = 0;
    // Answered with result 0, which lets the selection change go ahead.
    if (header.code == TCN_SELCHANGING) return true;
    if (header.code != TCN_SELCHANGE) return false;
    const int tab = TabCtrl_GetCurSel(Handle());
    // Tabs map to sheets through each item's lParam, not by position, because hidden sheets get no
    // tab. With sheets A, B (TabVisible False) and C, tab 1 is C.
    if (TabSheetComponent* sheet = SheetOfTab(tab)) Activate(sheet);
    Fire(ComponentEvent::kChange);
    return true;
  }

  void AddSheet(TabSheetComponent* sheet);
  // This does not clear active_, but Activate drops any sheet that is no longer in sheets_.
  void RemoveSheet(TabSheetComponent* sheet) { sheets_.erase(std::remove(sheets_.begin(), sheets_.end(), sheet), sheets_.end()); }
  void Retab();
  RECT DisplayArea() const {
    RECT area{};
    ::GetClientRect(Handle(), &area);
    // FALSE turns the client rectangle into the area below the tab row, where the sheets are laid.
    TabCtrl_AdjustRect(Handle(), FALSE, &area);
    return area;
  }

 private:
  TabSheetComponent* SheetOfTab(int tab) const;
  void Activate(TabSheetComponent* sheet);

  std::vector<TabSheetComponent*> sheets_;
  // May be a sheet with no tab. Activate then shows it while no tab is selected.
  TabSheetComponent* active_ = nullptr;
  std::string wanted_;  // the sheet to show once it is made
};

class TabSheetComponent : public ExtendedComponent {
 public:
  explicit TabSheetComponent(const FormObject& object) : ExtendedComponent(object) {
    DefineDefault(prop::kCaption, "");
    DefineDefault("TabVisible", "True");
  }
  ~TabSheetComponent() override {
    // page_ is null if the sheet never found a page control, or if the page control was destroyed
    // first and called Detach.
    if (page_ != nullptr) page_->RemoveSheet(this);
  }

  bool IsContainer() const override { return true; }

  void Create(const CreateContext& context) override {
    ExtendedComponent::Create(context);
    RegisterSheetClass();
    HWND window = CreateChild(context, kSheetClass, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT);
    if (window == nullptr) return;
    // Null when the parent is not a page control. The sheet is then in no list, and no page
    // control shows or hides it.
    page_ = static_cast<PageControlComponent*>(::GetPropA(context.parent, kPageControlProperty));
    if (page_ == nullptr) return;
    const RECT area = page_->DisplayArea();
    ::SetWindowPos(window, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   SWP_NOACTIVATE);
    page_->AddSheet(this);
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    if (script::IEquals(name, "TabVisible")) {
      const auto value = ParseBool(text);
      if (!value) return false;
      Store(name, BoolText(*value));
      if (page_ != nullptr) page_->Retab();
      return true;
    }
    // The sheet's window is shown by its page control, not by Visible.
    if (script::IEquals(name, prop::kVisible)) {
      const auto value = ParseBool(text);
      if (!value) return false;
      Store(name, BoolText(*value));
      return true;
    }
    const bool done = ExtendedComponent::SetProperty(name, text);
    // Retabs only when the base class accepted the change, since the tab text comes from the
    // stored caption.
    if (done && script::IEquals(name, prop::kCaption) && page_ != nullptr) page_->Retab();
    return done;
  }

  std::string TabCaption() const { return StoredText(prop::kCaption); }
  bool TabShown() const { return StoredBoolean("TabVisible", true); }
  // Called by the page control's destructor, so that this sheet's destructor does not call
  // RemoveSheet on a destroyed object.
  void Detach() { page_ = nullptr; }

 private:
  // Notifications of the controls on a sheet go where those of every other control go: to the
  // dialog window, which routes them by control identifier.
  static LRESULT CALLBACK SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_COMMAND:
      case WM_NOTIFY:
      case WM_HSCROLL:
      case WM_VSCROLL:
      case WM_DRAWITEM:
      case WM_MEASUREITEM:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
        // When the sheet is itself the root, the message goes to DefWindowProcA instead of being
        // sent back to the same window.
        if (HWND root = ::GetAncestor(window, GA_ROOT); root != nullptr && root != window) {
          return ::SendMessageA(root, message, wParam, lParam);
        }
        break;
      default:
        break;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
  }

  static void RegisterSheetClass() {
    // The static lambda runs only on the first call. A class that is already registered counts as
    // success.
    static const bool registered = [] {
      WNDCLASSEXA sheetClass{};
      sheetClass.cbSize = sizeof sheetClass;
      sheetClass.lpfnWndProc = &SheetProc;
      sheetClass.hInstance = ::GetModuleHandleA(nullptr);
      sheetClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
      // The system colour index plus one, the form the window class takes for a colour brush.
      sheetClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      sheetClass.lpszClassName = kSheetClass;
      return ::RegisterClassExA(&sheetClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    (void)registered;
  }

  PageControlComponent* page_ = nullptr;
};

PageControlComponent::~PageControlComponent() {
  for (TabSheetComponent* sheet : sheets_) sheet->Detach();
  if (Handle() != nullptr) ::RemovePropA(Handle(), kPageControlProperty);
}

void PageControlComponent::AddSheet(TabSheetComponent* sheet) {
  sheets_.push_back(sheet);
  // The first sheet becomes active until a sheet named like wanted_ arrives. If several sheets
  // match, the last one added wins.
  if (active_ == nullptr || script::IEquals(sheet->Name(), wanted_)) active_ = sheet;
  Retab();
}

// Rebuilds every tab from scratch, so tab indices always follow sheets_ order with hidden sheets
// skipped. Activate(active_) then restores the selection.
void PageControlComponent::Retab() {
  if (Handle() == nullptr) return;
  TabCtrl_DeleteAllItems(Handle());
  int tab = 0;
  for (TabSheetComponent* sheet : sheets_) {
    if (!sheet->TabShown()) continue;
    std::string caption = sheet->TabCaption();
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = caption.data();
    item.lParam = reinterpret_cast<LPARAM>(sheet);
    ::SendMessageA(Handle(), TCM_INSERTITEMA, static_cast<WPARAM>(tab++), reinterpret_cast<LPARAM>(&item));
  }
  // The tab row's height depends on the tabs; a sheet laid over it would hide them.
  const RECT area = DisplayArea();
  for (TabSheetComponent* sheet : sheets_) {
    if (sheet->Handle() == nullptr) continue;
    ::SetWindowPos(sheet->Handle(), HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   SWP_NOACTIVATE);
  }
  Activate(active_);
}

TabSheetComponent* PageControlComponent::SheetOfTab(int tab) const {
  if (tab < 0) return nullptr;
  TCITEMA item{};
  item.mask = TCIF_PARAM;
  if (!::SendMessageA(Handle(), TCM_GETITEMA, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<TabSheetComponent*>(item.lParam);
}

void PageControlComponent::Activate(TabSheetComponent* sheet) {
  // An unknown or null sheet leaves nothing active: every sheet is hidden and the selection
  // becomes -1.
  if (std::find(sheets_.begin(), sheets_.end(), sheet) == sheets_.end()) sheet = nullptr;
  active_ = sheet;
  int selected = -1;
  const int tabs = TabCtrl_GetItemCount(Handle());
  for (int tab = 0; tab < tabs; ++tab) {
    // Each sheet has at most one tab, so at most one index matches. A sheet with no tab leaves
    // selected at -1.
    if (SheetOfTab(tab) == sheet) selected = tab;
  }
  TabCtrl_SetCurSel(Handle(), selected);
  for (TabSheetComponent* each : sheets_) {
    if (each->Handle() != nullptr) ::ShowWindow(each->Handle(), each == sheet ? SW_SHOWNA : SW_HIDE);
  }
  // Keeps ActivePage and TabIndex current, so Property can forward to the stored values.
  Store("ActivePage", sheet != nullptr ? sheet->Name() : std::string());
  Store("TabIndex", std::to_string(selected));
}

std::optional<std::string> PageControlComponent::Property(std::string_view name) const {
  return ExtendedComponent::Property(name);
}

bool PageControlComponent::SetProperty(std::string_view name, std::string_view text) {
  if (script::IEquals(name, "ActivePage")) {
    const auto found = std::find_if(sheets_.begin(), sheets_.end(),
                                    [&](const TabSheetComponent* sheet) { return script::IEquals(sheet->Name(), text); });
    // Before the window exists, or while no sheet has this name, the name is stored and
    // remembered. A sheet with that name added later becomes active.
    if (Handle() == nullptr || found == sheets_.end()) {
      Store(name, text);
      wanted_ = std::string(text);
      return true;
    }
    Activate(*found);
    return true;
  }
  if (script::IEquals(name, "TabIndex")) {
    const auto tab = ParseInteger(text);
    if (!tab) return false;
    // Without a window the index is only stored; AddSheet consults wanted_, not this value.
    if (Handle() == nullptr) {
      Store(name, std::to_string(*tab));
    } else {
      // A negative or out-of-range index gives a null sheet, which hides every sheet.
      Activate(SheetOfTab(static_cast<int>(*tab)));
    }
    return true;
  }
  return ExtendedComponent::SetProperty(name, text);
}

}  // namespace

std::unique_ptr<WinComponent> MakePageControl(const FormObject& object) {
  return std::make_unique<PageControlComponent>(object);
}
std::unique_ptr<WinComponent> MakeTabSheet(const FormObject& object) {
  return std::make_unique<TabSheetComponent>(object);
}

}  // namespace vantrel::dialogs::win
