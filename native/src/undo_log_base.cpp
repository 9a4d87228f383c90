// Where the undo log lives (the log base), whether the product is installed by the native engine,
// and what an assignment of NATIVE_LOGGING does to the pending records.

#include <exception>

#include "undo_log_paths.h"
#include "vantrel/native/undo_log.h"
#include "vantrel/script/ascii.h"

namespace vantrel::native {

namespace {

constexpr std::string_view kCacheRegistration = "SOFTWARE\\Orbelle\\Vantrel\\Ident.Cache\\";

bool IsFolder(Machine& machine, std::string_view path) {
  const auto info = machine.GetFileInfo(path);
  return info && info->directory;
}

// A string value as text: the bytes up to the first NUL the system stored.
std::optional<std::string> StringValue(const std::optional<RegistryData>& data) {
  if (!data || (data->type != regtype::kString && data->type != regtype::kExpandString)) return std::nullopt;
  return data->bytes.substr(0, data->bytes.find('\0'));
}

std::optional<std::string> RegisteredCacheFolder(Machine& machine, std::string_view productCode) {
  const std::string key = std::string(kCacheRegistration) + std::string(productCode);
  if (auto folder = StringValue(machine.ReadValue(RegistryRoot::kLocalMachine, key, ""));
      folder && !folder->empty() && IsFolder(machine, undo_paths::WithoutTrailingBackslashes(*folder))) {
    return folder;
  }
  return StringValue(machine.ReadValue(RegistryRoot::kCurrentUser, key, ""));
}

}  // namespace

std::string LogBaseFor(Machine& machine, std::string_view nativeLogging, std::string_view cacheFolder,
                       std::string_view productCode) {
  if (!nativeLogging.empty() && !NativeLoggingOff(nativeLogging)) {
    const std::string_view folder = undo_paths::WithoutTrailingBackslashes(undo_paths::FolderPart(nativeLogging));
    if (!folder.empty() && IsFolder(machine, folder) && CompleteLogExists(machine, nativeLogging, false)) {
      return std::string(nativeLogging);
    }
  }
  std::string base(cacheFolder);
  if (!base.empty() && base.back() != '\\') base += '\\';
  return base + std::string(productCode);
}

std::string LogBase(ApplyHost& host, Machine& machine, const NativeState& state) {
  return LogBaseFor(machine, host.Get("NATIVE_LOGGING"), state.cacheFolder, host.Get("PRODUCTCODE"));
}

bool NativeInstalled(ApplyHost& host, Machine& machine, const NativeState& state, std::string_view restoreBitness) {
  try {
    if (!CompleteLogExists(machine, LogBase(host, machine, state), false)) return false;
    std::optional<std::string> folder;
    {
      // The registration is written in the 32-bit view whatever mode the script is in.
      struct ViewRestore {
        Machine& machine;
        std::string_view mode;
        ~ViewRestore() { machine.SetBitness(mode); }
      } restore{machine, restoreBitness};
      machine.SetBitness("Win32");
      folder = RegisteredCacheFolder(machine, host.Get("PRODUCTCODE"));
    }
    if (!folder) return false;
    const std::string_view path = undo_paths::WithoutTrailingBackslashes(*folder);
    const std::size_t slash = path.rfind('\\');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::string revision = host.Get("REVISIONCODE");
    return !revision.empty() && script::IEquals(last, revision);
  } catch (const std::exception&) {
    return false;
  }
}

std::string OnNativeLoggingAssigned(Machine& machine, NativeState& state, std::string_view productCode,
                                    std::string_view currentValue, std::string_view newValue) {
  if (newValue == currentValue || NativeLoggingOff(newValue)) return std::string(newValue);
  if (!newValue.empty() && !CompleteLogExists(machine, newValue, true)) return {};
  // Records made before the switch belong to the log they were made for.
  (void)FlushUndoLog(machine, state, LogBaseFor(machine, currentValue, state.cacheFolder, productCode));
  return std::string(newValue);
}

}  // namespace vantrel::native
