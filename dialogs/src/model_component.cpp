/*
 * Holds a component as text properties keyed by the ASCII upper-case form of their names, so
 * lookups ignore case. A FormObject's properties are flattened to text by ValueText. Only
 * properties defined at construction or by DefineProperty can be set afterwards, and setting Name
 * also renames the component. One handler per event is kept, and Fire runs a copy of it.
 */
#include "vantrel/dialogs/model_component.h"

#include <utility>

#include "vantrel/script/ascii.h"

namespace vantrel::dialogs {

namespace {

std::string Key(std::string_view name) { return script::AsciiToUpper(name); }

constexpr std::string_view kStringsSuffix = ".Strings";

}  // namespace

// Lists are joined with CRLF, so 'a','b' gives "a\r\nb". Sets become [x,y] without spaces. Floats,
// binary, collections and nil give an empty string.
std::string ValueText(const FormValue& value) {
  using Kind = FormValue::Kind;
  switch (value.kind) {
    case Kind::kInt8:
    case Kind::kInt16:
    case Kind::kInt32:
    case Kind::kInt64:
      return std::to_string(value.integer);
    case Kind::kFalse:
      return "False";
    case Kind::kTrue:
      return "True";
    case Kind::kString:
    case Kind::kIdent:
    case Kind::kLString:
    case Kind::kWString:
    case Kind::kUtf8String:
      return value.text;
    case Kind::kList: {
      std::string joined;
      for (std::size_t i = 0; i < value.list.size(); ++i) {
        if (i > 0) joined += "\r\n";
        joined += ValueText(value.list[i]);
      }
      return joined;
    }
    case Kind::kSet: {
      std::string joined = "[";
      for (std::size_t i = 0; i < value.set.size(); ++i) {
        if (i > 0) joined += ",";
        joined += value.set[i];
      }
      return joined + "]";
    }
    default:
      return {};
  }
}

ModelComponent::ModelComponent(std::string className, std::string name)
    : className_(std::move(className)), name_(std::move(name)) {
  // Name, Hint and Tag always exist, so SetProperty accepts them on any component.
  DefineProperty(prop::kName, name_);
  DefineProperty(prop::kHint, "");
  DefineProperty(prop::kTag, "0");
}

ModelComponent::ModelComponent(const FormObject& object) : ModelComponent(object.className, object.name) {
  for (const FormProperty& property : object.properties) {
    std::string_view name = property.name;
    // "Items.Strings" and "Lines.Strings" are the lists themselves.
    if (name.size() > kStringsSuffix.size() &&
        script::IEquals(name.substr(name.size() - kStringsSuffix.size()), kStringsSuffix)) {
      name.remove_suffix(kStringsSuffix.size());
    }
    DefineProperty(name, ValueText(property.value));
    // A memo's lines are its text.
    if (script::IEquals(name, "Lines")) DefineProperty(prop::kText, ValueText(property.value));
  }
}

const std::string* ModelComponent::Stored(std::string_view name) const {
  const auto found = properties_.find(Key(name));
  return found == properties_.end() ? nullptr : &found->second;
}

std::optional<std::string> ModelComponent::Property(std::string_view name) const {
  if (const std::string* text = Stored(name)) return *text;
  return std::nullopt;
}

bool ModelComponent::SetProperty(std::string_view name, std::string_view text) {
  const auto found = properties_.find(Key(name));
  // An undefined name returns false and creates nothing.
  if (found == properties_.end()) return false;
  found->second = std::string(text);
  if (script::IEquals(name, prop::kName)) name_ = std::string(text);
  return true;
}

void ModelComponent::DefineProperty(std::string_view name, std::string_view text) {
  properties_[Key(name)] = std::string(text);
}

void ModelComponent::SetHandler(ComponentEvent event, std::function<void()> handler) {
  // An empty function removes the event's handler.
  if (handler) {
    handlers_[event] = std::move(handler);
  } else {
    handlers_.erase(event);
  }
}

void ModelComponent::Fire(ComponentEvent event) {
  const auto found = handlers_.find(event);
  if (found == handlers_.end()) return;
  // The handler may detach itself; run a copy.
  const std::function<void()> handler = found->second;
  handler();
}

bool ModelComponent::HasHandler(ComponentEvent event) const { return handlers_.contains(event); }

}  // namespace vantrel::dialogs
