#include <string>

#include "vantrel/native/apply_operations.h"
#include "vantrel/script/ascii.h"

namespace vantrel::native {

namespace {

using ApplyFunction = bool (*)(ApplyContext&);

struct CommandApply {
  std::string_view command;
  ApplyFunction apply;
};

// Commands that are recorded but have no apply yet (services, ODBC, assemblies) are absent and
// succeed without doing anything, as any name without an apply does ("Advertised Shortcut").
constexpr CommandApply kApplies[] = {
    {"Install Files", ApplyInstallFiles},
    {"Write Registry", ApplyWriteRegistry},
    {"Create Folder", ApplyCreateFolder},
    {"Create Shortcut", ApplyCreateShortcut},
    {"Create File Type", ApplyCreateFileType},
    {"Set Environment", ApplySetEnvironment},
    {"Edit INI File", ApplyEditIniFile},
    {"Delete Files", ApplyDeleteFiles},
    {"Copy/Move Local Files", ApplyCopyMoveLocalFiles},
};

}  // namespace

bool ApplyRecord(ApplyContext& context, bool nested) {
  // Kept by value: a nested apply inside this one replaces the context's operation.
  const std::string operation = context.operation;
  context.Log("        <" + operation + ">");
  context.nested = nested;
  bool ok = true;
  for (const CommandApply& entry : kApplies) {
    if (script::IEquals(entry.command, operation)) {
      ok = entry.apply(context);
      break;
    }
  }
  if (ok) context.Log("        </" + operation + ">");
  return ok;
}

}  // namespace vantrel::native
