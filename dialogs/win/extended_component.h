#pragma once
// The base of the extended control classes: model defaults for the properties a class publishes
// even when its definition leaves them out, and typed reads of the stored texts.

#include <memory>
#include <string>
#include <string_view>

#include "control_support.h"
#include "vantrel/dialogs/win/win_component.h"

namespace vantrel::dialogs::win {

class ExtendedComponent : public WinComponent {
 public:
  using WinComponent::WinComponent;

 protected:
  void DefineDefault(std::string_view name, std::string_view text) {
    if (Stored(name) == nullptr) DefineProperty(name, text);
  }
  std::string StoredText(std::string_view name) const {
    const std::string* text = Stored(name);
    return text != nullptr ? *text : std::string();
  }
  long long StoredInteger(std::string_view name, long long fallback) const {
    const std::string* text = Stored(name);
    if (text == nullptr) return fallback;
    return ParseInteger(*text).value_or(fallback);
  }
  bool StoredBoolean(std::string_view name, bool fallback) const {
    const std::string* text = Stored(name);
    if (text == nullptr) return fallback;
    return ParseBool(*text).value_or(fallback);
  }
  // Keeps a converted value in the model; the caller has already checked the text.
  void Store(std::string_view name, std::string_view text) { ModelComponent::SetProperty(name, text); }
  bool Shown() const { return StoredBoolean("Visible", true); }
};

// Makers of the extended classes, one per file that realises them.
std::unique_ptr<WinComponent> MakeMemo(const FormObject& object);
std::unique_ptr<WinComponent> MakeRichEdit(const FormObject& object);
std::unique_ptr<WinComponent> MakeListBox(const FormObject& object);
std::unique_ptr<WinComponent> MakeComboBox(const FormObject& object);
std::unique_ptr<WinComponent> MakeCheckListBox(const FormObject& object);
std::unique_ptr<WinComponent> MakeTreeView(const FormObject& object);
std::unique_ptr<WinComponent> MakeFileListBox(const FormObject& object);
std::unique_ptr<WinComponent> MakeDirectoryListBox(const FormObject& object);
std::unique_ptr<WinComponent> MakeDriveComboBox(const FormObject& object);
std::unique_ptr<WinComponent> MakeFilterComboBox(const FormObject& object);
std::unique_ptr<WinComponent> MakeShellTree(const FormObject& object);
std::unique_ptr<WinComponent> MakeShellList(const FormObject& object);
std::unique_ptr<WinComponent> MakeShellCombo(const FormObject& object);
std::unique_ptr<WinComponent> MakePageControl(const FormObject& object);
std::unique_ptr<WinComponent> MakeTabSheet(const FormObject& object);
std::unique_ptr<WinComponent> MakeProgressBar(const FormObject& object);
std::unique_ptr<WinComponent> MakeGauge(const FormObject& object);
std::unique_ptr<WinComponent> MakeTrackBar(const FormObject& object);
std::unique_ptr<WinComponent> MakeUpDown(const FormObject& object);
std::unique_ptr<WinComponent> MakeImage(const FormObject& object);
std::unique_ptr<WinComponent> MakeShape(const FormObject& object);
std::unique_ptr<WinComponent> MakeWindowlessStandIn(const FormObject& object);
std::unique_ptr<WinComponent> MakeBoxedStandIn(const FormObject& object);

}  // namespace vantrel::dialogs::win
