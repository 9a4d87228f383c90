/*
 * Classifies form values by kind and looks up an object's property by name. Find compares names
 * with IEquals and returns the first match, or nullptr; the pointer stays valid only while the
 * properties vector is unchanged.
 */
#include "vantrel/dialogs/form_object.h"

#include "vantrel/script/ascii.h"

namespace vantrel::dialogs {

bool FormValue::IsInteger() const noexcept {
  return kind == Kind::kInt8 || kind == Kind::kInt16 || kind == Kind::kInt32 || kind == Kind::kInt64;
}

bool FormValue::IsText() const noexcept {
  return kind == Kind::kString || kind == Kind::kLString || kind == Kind::kWString || kind == Kind::kUtf8String;
}

const FormProperty* FormObject::Find(std::string_view propertyName) const noexcept {
  for (const FormProperty& property : properties) {
    if (script::IEquals(property.name, propertyName)) return &property;
  }
  return nullptr;
}

}  // namespace vantrel::dialogs
