/*
 * Maps each basic form class name to the function that builds its window component. Several names
 * share a maker: TBitBtn, TRzBmpButton and the three Aero button names are built as a TButton, and
 * TGlowLabel as a TLabel.
 */
#include "basic_components.h"
#include "vantrel/dialogs/win/win_component.h"

namespace vantrel::dialogs::win {

std::vector<ComponentMakerEntry> BasicComponentMakers() {
  return {
      {"TLabel", &MakeLabel},
      {"TGlowLabel", &MakeLabel},
      {"TStaticText", &MakeStaticText},
      {"TButton", &MakeButton},
      {"TBitBtn", &MakeButton},
      {"TSpeedButton", &MakeSpeedButton},
      {"TRzBmpButton", &MakeButton},
      {"TAeroButton", &MakeButton},
      {"TAeroBackButton", &MakeButton},
      {"TAeroPngButton", &MakeButton},
      {"TEdit", &MakeEdit},
      {"TMaskEdit", &MakeMaskEdit},
      {"TRzCheckBox", &MakeCheckBox},
      {"TRzRadioButton", &MakeRadioButton},
      {"TPanel", &MakePanel},
      {"TGroupBox", &MakeGroupBox},
      {"TBevel", &MakeBevel},
  };
}

}  // namespace vantrel::dialogs::win
