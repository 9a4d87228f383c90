// "Create File Type": a programmatic identifier under HKEY_CLASSES_ROOT with its icon, the
// extensions that point at it and its verbs.

#include <string>

#include "record_values.h"
#include "vantrel/native/apply_operations.h"
#include "vantrel/script/comma_text.h"

namespace vantrel::native {

namespace {

constexpr std::uint64_t kCreateFileTypeWeight = 5120;

}  // namespace

bool ApplyCreateFileType(ApplyContext& context) {
  // A copy of the values; ValueAt gives the fields by position.
  const std::vector<std::string> values = context.values;
  const std::string type = ValueAt(values, 0);
  const std::string application = ValueAt(values, 1);
  const std::string description = ValueAt(values, 2);
  const std::string iconFile = ValueAt(values, 3);
  const std::string iconIndex = ValueAt(values, 4);
  const std::string summary = type + ": " + description + "/" + application;

  if (!context.ReportProgress(summary, kCreateFileTypeWeight)) return false;
  // An empty name would write the default values of HKEY_CLASSES_ROOT itself.
  if (type.empty()) {
    context.Log("        Create File Type refused \"" + summary + "\": the file type is empty");
    return true;
  }
  // Every key gets its default value (the empty value name). A false from any write ends the
  // operation with false.
  const auto write = [&](const std::string& key, const std::string& data) {
    return WriteRegistryString(context, RegistryRoot::kClassesRoot, key, "", data, false);
  };
  if (!write(type, description)) return false;
  // The icon is written as "file,index", so "app.exe" with "2" gives "app.exe,2". Without an
  // index, the file alone is written.
  if (!iconFile.empty() && !write(type + "\\DefaultIcon", iconIndex.empty() ? iconFile : iconFile + "," + iconIndex)) {
    return false;
  }
  // Each extension key gets the type as its default value, which points it at the identifier.
  // Empty items are skipped.
  for (const std::string& extension : script::ParseCommaText(ValueAt(values, 5))) {
    if (!extension.empty() && !write(extension, type)) return false;
  }
  // Each verb is itself comma text: name, command arguments, DDE command, DDE application, DDE
  // topic. A verb with an empty name is skipped.
  for (const std::string& verbText : script::ParseCommaText(ValueAt(values, 6))) {
    const std::vector<std::string> verb = script::ParseCommaText(verbText);
    const std::string name = ValueAt(verb, 0);
    if (name.empty()) continue;
    const std::string verbKey = type + "\\Shell\\" + name;
    // The application path is quoted and followed by the verb's arguments: "C:\p\a.exe" with "%1"
    // gives "C:\p\a.exe" %1 with the path in quotes.
    if (!write(verbKey + "\\Command", "\"" + application + "\" " + ValueAt(verb, 1))) return false;
    const std::string ddeCommand = ValueAt(verb, 2);
    if (ddeCommand.empty()) continue;
    // The ddeexec keys are written only when the verb has a DDE command; the first failed write
    // stops the operation.
    if (!write(verbKey + "\\ddeexec", ddeCommand) || !write(verbKey + "\\ddeexec\\application", ValueAt(verb, 3)) ||
        !write(verbKey + "\\ddeexec\\topic", ValueAt(verb, 4))) {
      return false;
    }
  }
  context.Log("        < " + summary + " >");
  return true;
}

}  // namespace vantrel::native
