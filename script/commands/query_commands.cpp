/*
 * Registers the query commands, each a handler that receives the command context and one shared
 * QuerySystem. A handler defines its result variable, reads its parameters through the context,
 * asks the system and formats the answer with the query_* helpers before setting the variable.
 * Every handler except the registry ones holds the guard from SuspendRedirectionUnlessWin32 while
 * it calls the system. Missing files or values mostly give empty text, while a number parameter
 * that is not an integer throws.
 */
#include "vantrel/script/commands/query_commands.h"

#include <string>
#include <string_view>

#include "vantrel/script/commands/query_file_version.h"
#include "vantrel/script/commands/query_folder_table.h"
#include "vantrel/script/commands/query_number.h"
#include "vantrel/script/commands/query_os_version.h"
#include "vantrel/script/commands/query_registry_text.h"
#include "vantrel/script/commands/query_system_settings.h"
#include "vantrel/script/commands/query_xml_query.h"

namespace vantrel::script {

namespace {

// Registry roots are numbered 0 to 4; any other number yields the no-key marker without asking the
// system.
constexpr std::int64_t kLastRegistryRoot = 4;

// Found data is formatted by its value type, and every other status becomes a fixed marker text; a
// status outside the switch falls through to the read-error marker, as kReadError does.
std::string RegistryResult(CommandContext& c, QuerySystem& system) {
  const std::int64_t root = IntegerParameter(c.Expanded(2), "registry root");
  if (root < 0 || root > kLastRegistryRoot) return std::string(kRegistryNoKey);
  const std::string key(RegistryKeyPath(c.Path(3)));
  const RegistryRead read = system.ReadRegistryValue(static_cast<int>(root), key, c.Path(4), c.BitnessMode());
  switch (read.status) {
    case RegistryRead::Status::kFound:
      return RegistryValueText(read.type, read.data);
    case RegistryRead::Status::kNoKey:
      return std::string(kRegistryNoKey);
    case RegistryRead::Status::kNoValue:
      return std::string(kRegistryNoValue);
    case RegistryRead::Status::kReadError:
      break;
  }
  return std::string(kRegistryReadError);
}

// Shared by "Read Registry" and "Check Registry": with keepMarkers false a marker result becomes
// empty text, so only "Check Registry" lets a script tell a missing key from a missing value or a
// read error.
void ReadRegistryCommand(CommandContext& c, QuerySystem& system, bool keepMarkers) {
  const std::string_view variable = c.Variable(1);
  // Done before any parameter is read, so the variable is defined even when IntegerParameter
  // throws inside RegistryResult.
  c.DefineResult(variable);
  const std::string result = RegistryResult(c, system);
  c.SetResult(variable, keepMarkers ? std::string_view(result) : WithoutRegistryMarker(result));
}

void XmlFileSettingsCommand(CommandContext& c, QuerySystem& system) {
  const std::string_view variable = c.Variable(1);
  c.DefineResult(variable);
  // Kept in a local until the handler returns, so it covers both the existence check and the XML
  // load.
  const auto redirection = c.SuspendRedirectionUnlessWin32();
  const std::string file = c.Path(2);
  std::string result;
  if (system.FileExists(file)) {
    if (const auto document = system.LoadXml(file)) result = ElementSettings(*document, c.Path(3), c.Expanded(4));
  }
  c.SetResult(variable, result);
}

void XPathQueryCommand(CommandContext& c, QuerySystem& system) {
  const std::string_view variable = c.Variable(3);
  c.DefineResult(variable);
  const std::int64_t kind = IntegerParameter(c.Expanded(4), "XPath result kind");
  const auto redirection = c.SuspendRedirectionUnlessWin32();
  const std::string file = c.Path(1);
  std::string result;
  // Kinds 0 to 3 are the values cast to XPathResultKind below; any other kind, a missing file or a
  // document that fails to load leaves the result empty.
  if (kind >= 0 && kind <= 3 && system.FileExists(file)) {
    if (const auto document = system.LoadXml(file)) {
      result = XPathQueryResult(*document, c.Path(2), static_cast<XPathResultKind>(kind));
    }
  }
  c.SetResult(variable, result);
}

void FileVersionCommand(CommandContext& c, QuerySystem& system) {
  const std::string_view variable = c.Variable(2);
  c.DefineResult(variable);
  const auto redirection = c.SuspendRedirectionUnlessWin32();
  const auto version = system.FileVersion(c.Path(1));
  c.SetResult(variable, version ? FormatVersion(*version) : std::string());
}

void CheckFileVersionCommand(CommandContext& c, QuerySystem& system) {
  const std::string_view variable = c.Variable(1);
  c.DefineResult(variable);
  const auto redirection = c.SuspendRedirectionUnlessWin32();
  // A file without a version resource counts as version 0.0.0.0.
  const FourPartVersion a = system.FileVersion(c.Path(2)).value_or(FourPartVersion{});
  FourPartVersion b;
  // Flag 3 picks the comparison target: the version of a second file, or a version written as text
  // in parameter 5. Equal versions give false, because only a strictly greater first version
  // counts.
  if (c.Flag(3)) {
    b = system.FileVersion(c.Path(4)).value_or(FourPartVersion{});
  } else {
    b = ReadVersionText(c.Expanded(5));
  }
  c.SetResult(variable, BoolText(a > b));
}

void DiskSpaceCommand(CommandContext& c, QuerySystem& system) {
  const std::string_view variable = c.Variable(1);
  c.DefineResult(variable);
  const auto redirection = c.SuspendRedirectionUnlessWin32();
  const auto space = system.DiskSpaceOf(c.Path(2));
  std::string result;
  if (space) result = std::to_string(c.Flag(3) ? space->availableToCaller : space->total);
  c.SetResult(variable, result);
}

void OsLevelCommand(CommandContext& c, QuerySystem& system) {
  const std::string_view variable = c.Variable(1);
  c.DefineResult(variable);
  const auto redirection = c.SuspendRedirectionUnlessWin32();
  const OsVersion os = system.Facts(c.BitnessMode())->Version();
  c.SetResult(variable, c.Flag(2) ? std::string(OsLevelName(os)) : std::to_string(os.servicePackMajor));
}

void FolderLocationCommand(CommandContext& c, QuerySystem& system) {
  const std::string_view variable = c.Variable(1);
  c.DefineResult(variable);
  const std::int64_t number = IntegerParameter(c.Expanded(2), "folder number");
  const auto redirection = c.SuspendRedirectionUnlessWin32();
  // Numbers outside the folder table and rows whose source is None leave path empty, and
  // WithTrailingBackslash keeps empty text empty.
  const FolderLocation folder = FolderForNumber(number, c.Flag(3));
  std::string path;
  if (folder.source != FolderSource::None) path = system.FolderPath(folder, c.BitnessMode());
  c.SetResult(variable, WithTrailingBackslash(path));
}

void SystemSettingsCommand(CommandContext& c, QuerySystem& system) {
  const std::string_view variable = c.Variable(1);
  c.DefineResult(variable);
  const std::int64_t number = IntegerParameter(c.Expanded(2), "system setting number");
  // An out-of-range number, or a nullopt from EvaluateSystemSetting, returns without SetResult.
  if (number < 0 || number > kLastSystemSetting) return;
  const auto redirection = c.SuspendRedirectionUnlessWin32();
  const auto facts = system.Facts(c.BitnessMode());
  // The store's IISHOST value becomes the web server host that setting 59 queries.
  if (const auto result = EvaluateSystemSetting(number, *facts, c.Store().Get("IISHOST"))) {
    c.SetResult(variable, *result);
  }
}

}  // namespace

void RegisterQueryCommands(CommandTable& table, std::shared_ptr<QuerySystem> system) {
  using Handler = void (*)(CommandContext&, QuerySystem&);
  const auto add = [&table, &system](std::string name, Handler handler) {
    // Each closure holds its own copy of the shared pointer, so the system lives as long as any
    // registered handler.
    table.Register(std::move(name), [system, handler](CommandContext& c) { handler(c, *system); });
  };
  add("Read Registry", [](CommandContext& c, QuerySystem& s) { ReadRegistryCommand(c, s, false); });
  add("Check Registry", [](CommandContext& c, QuerySystem& s) { ReadRegistryCommand(c, s, true); });
  add("Get XML File Settings", XmlFileSettingsCommand);
  add("Evaluate XPath Query", XPathQueryCommand);
  add("Get File Version", FileVersionCommand);
  add("Check File Version", CheckFileVersionCommand);
  add("Check Disk Space", DiskSpaceCommand);
  add("Get OS or SP Level", OsLevelCommand);
  add("Get Folder Location", FolderLocationCommand);
  add("Get System Settings", SystemSettingsCommand);
}

}  // namespace vantrel::script
