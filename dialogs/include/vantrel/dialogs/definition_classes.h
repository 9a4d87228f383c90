#pragma once
// The control classes a dialog definition may hold. Any other class fails the definition.

#include <array>
#include <string_view>

namespace vantrel::dialogs {

inline constexpr std::array<std::string_view, 44> kDefinitionClasses{
    "TLabel",        "TEdit",          "TMemo",          "TButton",         "TRzCheckBox",    "TRzRadioButton",
    "TListBox",      "TComboBox",      "TGroupBox",      "TPanel",          "TBitBtn",        "TSpeedButton",
    "TMaskEdit",     "TImage",         "TShape",         "TBevel",          "TStaticText",    "TGauge",
    "TPageControl",  "TTabSheet",      "TRichEdit",      "TTrackBar",       "TProgressBar",   "TUpDown",
    "TAnimate",      "TCheckListBox",  "TTreeView",      "THTMLViewer",     "TFileListBox",   "TDirectoryListBox",
    "TDriveComboBox", "TFilterComboBox", "TPTShellTree", "TPTShellList",    "TPTShellCombo",  "TFlashFrame",
    "TRzFormShape",  "TRzBmpButton",   "TVistaGlass",    "TGlowLabel",      "TAeroButton",    "TAeroPngImage",
    "TAeroBackButton", "TAeroPngButton",
};

// The component named so is the designer's own and is never bound, refreshed or treated as a control.
inline constexpr std::string_view kFormDesignerName = "cmpFormDesigner";

// True for one of the definition classes (compared exactly, as the stream reader does).
constexpr bool IsDefinitionClass(std::string_view className) {
  for (std::string_view known : kDefinitionClasses) {
    if (known == className) return true;
  }
  return false;
}

}  // namespace vantrel::dialogs
