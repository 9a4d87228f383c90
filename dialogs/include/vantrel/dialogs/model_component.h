#pragma once
// A component held entirely in memory: the properties of its definition object in text form, and
// its handlers. Host tests use it as the control; toolkits derive from it and keep here whatever
// their native control does not hold itself.

#include <map>
#include <string>

#include "vantrel/dialogs/component.h"
#include "vantrel/dialogs/form_object.h"

namespace vantrel::dialogs {

class ModelComponent : public Component {
 public:
  ModelComponent(std::string className, std::string name);
  // Takes the definition object's own properties (not its children).
  explicit ModelComponent(const FormObject& object);

  const std::string& ClassName() const override { return className_; }
  const std::string& Name() const override { return name_; }
  std::optional<std::string> Property(std::string_view name) const override;
  bool SetProperty(std::string_view name, std::string_view text) override;
  void SetHandler(ComponentEvent event, std::function<void()> handler) override;

  // Runs the handler of the event, if one is attached (what a toolkit does on a user action).
  void Fire(ComponentEvent event);
  bool HasHandler(ComponentEvent event) const;

  // Declares a property that exists even though the definition did not set it.
  void DefineProperty(std::string_view name, std::string_view text);

 protected:
  // Stored text of a property, nullptr when not defined.
  const std::string* Stored(std::string_view name) const;

 private:
  std::string className_;
  std::string name_;
  std::map<std::string, std::string> properties_;  // key: upper-cased name
  std::map<ComponentEvent, std::function<void()>> handlers_;
};

// The text form of a stored value, as a property inspector shows it: integers in decimal, "True"
// and "False", identifiers and strings as they are, string lists joined by CR LF, sets as
// "[a,b]", binary as empty text.
std::string ValueText(const FormValue& value);

}  // namespace vantrel::dialogs
