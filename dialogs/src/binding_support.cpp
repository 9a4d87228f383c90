/*
 * Holds the process-wide suppression flag that EventSuppression sets and EventsSuppressed reads,
 * creates each dialog's binding state on first use, and supplies the text and path helpers the
 * binding files share. Property reads go through PropertyText, so a missing property reads as
 * empty text, and RoleOf and BoundVariable build on that. Folder and file checks defer to the
 * environment's callbacks and answer false when a callback is absent.
 */
#include <charconv>

#include "binding_internal.h"
#include "vantrel/dialogs/definition_classes.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs {

namespace {

// One flag for the whole process, not one per dialog; nested guards each restore the value they
// found, so when an inner guard ends, an outer one stays in force.
bool suppressed = false;

}  // namespace

bool EventsSuppressed() noexcept { return suppressed; }

EventSuppression::EventSuppression() : previous_(suppressed) { suppressed = true; }
EventSuppression::~EventSuppression() { suppressed = previous_; }

// Created lazily, so every caller for the same dialog shares one DialogBinding, which the dialog
// holds through a shared pointer.
DialogBinding& BindingOf(DialogForm& dialog) {
  if (!dialog.binding) dialog.binding = std::make_shared<DialogBinding>();
  return *dialog.binding;
}

std::string PropertyText(const Component& component, std::string_view name) {
  return component.Property(name).value_or(std::string());
}

std::string BoundVariable(const Component& component) {
  return script::AsciiToUpper(PropertyText(component, prop::kHint));
}

int RoleOf(const Component& component) {
  const std::string tag = PropertyText(component, prop::kTag);
  int role = 0;
  // from_chars accepts a leading minus but no plus sign or spaces, so "3 " or an empty Tag gives
  // role 0, while "-2" gives -2.
  const auto [end, error] = std::from_chars(tag.data(), tag.data() + tag.size(), role);
  if (error != std::errc() || end != tag.data() + tag.size()) return 0;
  return role;
}

// "a\r\nb\n" gives ["a", "b"]: a CR before each LF is dropped and the final break adds no empty
// line, while "a\n\nb" keeps its empty middle line; empty text gives no lines at all.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
    if (start == text.size()) break;  // a final line break ends the last line, it starts none
  }
  return lines;
}

std::vector<Component*> BindableComponents(DialogForm& dialog) {
  std::vector<Component*> components;
  for (Component* component : dialog.Components()) {
    if (component != nullptr && component->Name() != kFormDesignerName) components.push_back(component);
  }
  return components;
}

void WriteVariable(DialogEnvironment& environment, std::string_view name, std::string_view value,
                   std::string_view context) {
  if (environment.store == nullptr || name.empty()) return;
  environment.store->Initialise(name, value, context);
}

std::string ParentFolder(std::string_view path) {
  const std::size_t slash = path.find_last_of('\\');
  // A path with no backslash, such as "file.txt", has no parent; "C:\" itself yields "C:\" through
  // the root case below.
  if (slash == std::string_view::npos) return {};
  // The parent of "C:\file" is the root itself.
  if (slash == 2 && path.size() > 1 && path[1] == ':') return std::string(path.substr(0, 3));
  return std::string(path.substr(0, slash));
}

std::string WithoutTrailingBackslash(std::string_view path) {
  std::string text(path);
  while (text.size() > 1 && text.back() == '\\' && !(text.size() == 3 && text[1] == ':')) text.pop_back();
  return text;
}

std::string WithTrailingBackslash(std::string_view path) {
  std::string text(path);
  // An empty path becomes "\".
  if (text.empty() || text.back() != '\\') text += '\\';
  return text;
}

std::string DriveRoot(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return {};
  const char letter = path[0];
  // Only ASCII letters count as drives, so "1:\x" gives empty text.
  if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return {};
  return std::string(1, letter) + ":\\";
}

bool DirectoryExists(const DialogEnvironment& environment, const std::string& path) {
  // An empty path or a missing callback answers false without calling the callback.
  return !path.empty() && environment.directoryExists && environment.directoryExists(path);
}

bool FileExists(const DialogEnvironment& environment, const std::string& path) {
  return !path.empty() && environment.fileExists && environment.fileExists(path);
}

std::string TemplateText(const DialogEnvironment& environment, std::string_view dialogKey,
                         std::string_view componentName) {
  const TemplateStore* templates = environment.templates;
  // Without a template store every control's template text is empty.
  if (templates == nullptr) return {};
  return templates->LanguageActive() ? templates->LookupTranslation(dialogKey, componentName)
                                     : templates->LookupTemplate(dialogKey, componentName);
}

}  // namespace vantrel::dialogs
