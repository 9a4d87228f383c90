#pragma once
// The basic control classes: labels, buttons, edits, check boxes and radio buttons, panels,
// group boxes and bevels.

#include <memory>

#include "vantrel/dialogs/win/win_component.h"

namespace vantrel::dialogs::win {

std::unique_ptr<WinComponent> MakeLabel(const FormObject& object);        // TLabel, TGlowLabel
std::unique_ptr<WinComponent> MakeStaticText(const FormObject& object);   // TStaticText
std::unique_ptr<WinComponent> MakeEdit(const FormObject& object);         // TEdit
std::unique_ptr<WinComponent> MakeMaskEdit(const FormObject& object);     // TMaskEdit
std::unique_ptr<WinComponent> MakeButton(const FormObject& object);       // the push buttons
std::unique_ptr<WinComponent> MakeSpeedButton(const FormObject& object);  // no focus of its own
std::unique_ptr<WinComponent> MakeCheckBox(const FormObject& object);     // TRzCheckBox
std::unique_ptr<WinComponent> MakeRadioButton(const FormObject& object);  // TRzRadioButton
std::unique_ptr<WinComponent> MakePanel(const FormObject& object);        // TPanel
std::unique_ptr<WinComponent> MakeGroupBox(const FormObject& object);     // TGroupBox
std::unique_ptr<WinComponent> MakeBevel(const FormObject& object);        // TBevel

}  // namespace vantrel::dialogs::win
