/*
 * Maps each extended form class name to the function that builds its component, in the same form
 * as the basic makers. TAeroPngImage is built as a TImage, and the last five names share the two
 * makers the comment below describes.
 */
#include "extended_component.h"

namespace vantrel::dialogs::win {

std::vector<ComponentMakerEntry> ExtendedComponentMakers() {
  return {
      {"TMemo", &MakeMemo},
      {"TRichEdit", &MakeRichEdit},
      {"TListBox", &MakeListBox},
      {"TComboBox", &MakeComboBox},
      {"TCheckListBox", &MakeCheckListBox},
      {"TTreeView", &MakeTreeView},
      {"TFileListBox", &MakeFileListBox},
      {"TDirectoryListBox", &MakeDirectoryListBox},
      {"TDriveComboBox", &MakeDriveComboBox},
      {"TFilterComboBox", &MakeFilterComboBox},
      {"TPTShellTree", &MakeShellTree},
      {"TPTShellList", &MakeShellList},
      {"TPTShellCombo", &MakeShellCombo},
      {"TPageControl", &MakePageControl},
      {"TTabSheet", &MakeTabSheet},
      {"TProgressBar", &MakeProgressBar},
      {"TGauge", &MakeGauge},
      {"TTrackBar", &MakeTrackBar},
      {"TUpDown", &MakeUpDown},
      {"TImage", &MakeImage},
      {"TAeroPngImage", &MakeImage},
      {"TShape", &MakeShape},
      // Stand-ins: an animation, a window-outline decoration and the glass frame draw nothing
      // here; web pages and movies show a bordered note.
      {"TAnimate", &MakeWindowlessStandIn},
      {"TRzFormShape", &MakeWindowlessStandIn},
      {"TVistaGlass", &MakeWindowlessStandIn},
      {"THTMLViewer", &MakeBoxedStandIn},
      {"TFlashFrame", &MakeBoxedStandIn},
  };
}

}  // namespace vantrel::dialogs::win
