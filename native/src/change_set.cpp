/*
 * Turns a script command into a change record for the native engine. kCommands maps each command
 * name to a builder that reads the command's parameters by position into the value list that the
 * matching apply reads back by the same positions, and to a fixed progress weight. BuildValueList,
 * HasValueList and FixedRecordingWeight all look names up through FindCommand. MakeChangeRecord
 * packs the name, a one-based index, the comma text of the values and the bitness mode. Entries
 * with weight 0 are sized elsewhere, for instance from file sizes by LocalFilesWeight and
 * InstallFilesWeight.
 */
#include "vantrel/native/change_set.h"

#include <algorithm>
#include <array>
#include <utility>

#include "vantrel/native/apply_operations.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/comma_text.h"
#include "vantrel/script/path_text.h"
#include "vantrel/script/script_error.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::native {

namespace {

using script::CommandContext;

constexpr std::string_view kTrue = "TRUE";
constexpr std::string_view kFalse = "FALSE";

std::string Text(bool flag) { return std::string(flag ? kTrue : kFalse); }

// Expanded, then doubled backslashes collapsed: the path form of a part of a parameter.
std::string PathOf(const CommandContext& command, std::string_view text) {
  return script::CollapseBackslashes(command.Store().Expand(text));
}

// "[" and "]" read as "$", so that a variable written between brackets expands.
std::string BracketForm(const CommandContext& command, std::size_t k) {
  std::string text = command.Raw(k);
  // Example: "[DIR]\x" becomes "$DIR$\x" before expansion; both brackets become the same sign.
  std::replace(text.begin(), text.end(), '[', '$');
  std::replace(text.begin(), text.end(), ']', '$');
  return command.Store().Expand(text);
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again: "a~b~" with "~" to "$NULL$" gives "a$NULL$b$NULL$".
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Root code of "Write Registry": "4" is per-machine or per-user, decided now from ALLUSERS so that a
// later change of ALLUSERS does not move a recorded value to the other hive.
std::string RootCode(const CommandContext& command) {
  const std::string& code = command.Raw(2);
  if (code != "4") return code;
  // Example: ALLUSERS true records "2", read back as HKEY_LOCAL_MACHINE; anything else records
  // "1", HKEY_CURRENT_USER. Codes other than "4" pass through unchanged.
  return script::IsTrue(command.Store().Get("ALLUSERS")) ? "2" : "1";
}

std::string RegistryType(const CommandContext& command) {
  // Parameter 6 true means STRING, else parameter 7 true means INTEGER, else parameter 7's own
  // text is the type name; the apply side writes nothing for a name it does not know.
  if (script::IsTrue(command.Raw(6))) return "STRING";
  if (script::IsTrue(command.Raw(7))) return "INTEGER";
  return command.Raw(7);
}

std::string IniFile(const CommandContext& command) {
  std::string folder = command.Path(1);
  // Example: folder "C:\App" and file "a.ini" give "C:\App\a.ini"; an empty folder gives "\a.ini".
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder + command.Expanded(2);
}

std::vector<std::string> WriteRegistryValues(const CommandContext& c) {
  // Order must match ApplyWriteRegistry: no-undo flag, root code, key, value name, data, type. The
  // flag is TRUE only when parameter 1 is exactly "10".
  return {Text(c.Raw(1) == "10"), RootCode(c), c.Expanded(3), c.Expanded(4), c.Expanded(5), RegistryType(c)};
}

std::vector<std::string> InstallFilesValues(const CommandContext& c) {
  // Parameter 8 is not carried into the list.
  return {CommandHeader(c.Run().Script(), c.Index()),
          c.Path(3),
          c.Raw(4),
          c.Raw(5),
          c.Raw(6),
          c.Raw(7),
          c.Raw(9),
          c.Raw(10),
          c.Raw(11),
          c.Raw(12)};
}

std::vector<std::string> InstallAssemblyValues(const CommandContext& c) {
  return {CommandHeader(c.Run().Script(), c.Index()), c.Path(3), c.Raw(2)};
}

std::vector<std::string> InstallServiceValues(const CommandContext& c) {
  return {CommandHeader(c.Run().Script(), c.Index()),
          c.Translated(4, 1),
          c.Translated(5, 2),
          c.Translated(6, 3),
          c.Translated(9, 4),
          ReplaceAll(c.Translated(10, 5), "~", "$NULL$"),
          c.Path(2),
          c.Raw(7),
          c.Raw(8),
          c.Raw(11),
          c.Raw(12),
          c.Expanded(13),
          c.Expanded(14),
          c.Expanded(15)};
}

std::vector<std::string> ControlServiceValues(const CommandContext& c) {
  return {c.Translated(1, 1), c.Path(2), c.Raw(3), c.Raw(4)};
}

std::vector<std::string> SetEnvironmentValues(const CommandContext& c) {
  return {c.Expanded(1), c.Expanded(2), c.Raw(3), c.Raw(4), c.Raw(5), c.Raw(6)};
}

std::vector<std::string> EditIniValues(const CommandContext& c) {
  // Order must match ApplyEditIniFile: file, section, key, value, then the operation taken from
  // parameter 3.
  return {IniFile(c), c.Expanded(4), c.Expanded(5), c.Expanded(6), c.Expanded(3)};
}

std::vector<std::string> CopyMoveValues(const CommandContext& c) {
  // Recurse is the text after the first "|" of parameter 6, FALSE when there is no bar or nothing
  // follows it.
  std::string recurse(AfterBar(c.Raw(6)));
  if (recurse.empty()) recurse = kFalse;
  // Order must match ApplyCopyMoveLocalFiles: source folder, mask, destination folder, copy flag,
  // recurse flag, new name.
  return {c.Path(1), c.Expanded(2), c.Path(3), c.Raw(5), std::move(recurse), c.Path(4)};
}

std::vector<std::string> ShortcutValues(const CommandContext& c) {
  // Order must match ApplyCreateShortcut: name, description, folder, target, arguments, working
  // folder, icon file, icon index, show mode; only the text before "|" of each raw parameter is
  // kept.
  return {c.Translated(2, 1),
          c.Translated(4, 2),
          PathOf(c, BeforeBar(c.Raw(3))),
          PathOf(c, BeforeBar(c.Raw(1))),
          c.Path(5),
          PathOf(c, BeforeBar(c.Raw(6))),
          PathOf(c, BeforeBar(c.Raw(7))),
          std::string(BeforeBar(c.Raw(8))),
          std::string(BeforeBar(c.Raw(9)))};
}

std::vector<std::string> FileTypeValues(const CommandContext& c) {
  return {c.TranslatedPath(1, 1), c.Path(2), c.TranslatedPath(3, 2), c.Path(4), c.Path(5), c.Raw(6), c.Raw(7)};
}

std::vector<std::string> OdbcDriverValues(const CommandContext& c) {
  return {CommandHeader(c.Run().Script(), c.Index()), c.Expanded(1), c.Path(4), BracketForm(c, 6)};
}

using Builder = std::vector<std::string> (*)(const CommandContext&);

struct CommandEntry {
  std::string_view name;
  Builder build;
  // Progress weight counted at recording; the apply side reports the same numbers, for example
  // 1024 for Create Folder and 10240 for Edit INI File, so both must change together.
  std::uint64_t weight;
};

const std::array<CommandEntry, 14> kCommands{{
    {"Write Registry", WriteRegistryValues, 512},
    {"Install Files", InstallFilesValues, 0},
    {"Create Folder", [](const CommandContext& c) { return std::vector<std::string>{c.Path(1)}; }, 1024},
    {"Install Assembly", InstallAssemblyValues, 0},
    {"Install Service", InstallServiceValues, 0},
    {"Control Service", ControlServiceValues, 2097152},
    {"Delete Files",
     [](const CommandContext& c) {
       return std::vector<std::string>{c.Path(1), c.Expanded(2)};
     },
     102400},
    {"Set Environment", SetEnvironmentValues, 1024},
    {"Edit INI File", EditIniValues, 10240},
    {"Create ODBC DSN",
     [](const CommandContext& c) {
       return std::vector<std::string>{c.Expanded(1), c.Expanded(2), c.Raw(3), BracketForm(c, 4)};
     },
     5120},
    {"Copy/Move Local Files", CopyMoveValues, 0},
    {"Create Shortcut", ShortcutValues, 10240},
    {"Create File Type", FileTypeValues, 5120},
    {"Install ODBC Driver", OdbcDriverValues, 0},
}};

// Matching is exact and case-sensitive, unlike the case-blind lookup ApplyRecord uses.
const CommandEntry* FindCommand(std::string_view name) noexcept {
  const auto it =
      std::find_if(kCommands.begin(), kCommands.end(), [&](const CommandEntry& e) { return e.name == name; });
  return it == kCommands.end() ? nullptr : &*it;
}

}  // namespace

bool NativeMode(const script::TVariableManager& store) { return script::IEquals(store.Get("NATIVE_ENGINE"), kTrue); }

bool DeferredMode(const script::TVariableManager& store) {
  return script::IEquals(store.Get("DELAYUNTIL_APPLYCHANGES"), kTrue);
}

bool RollbackEnabled(const script::TVariableManager& store) {
  // On unless NATIVE_ROLLBACK reads FALSE, so an unset variable leaves rollback enabled.
  return !script::IEquals(store.Get("NATIVE_ROLLBACK"), kFalse);
}

std::string CommandHeader(const script::CompiledScript& script, std::size_t index) {
  const std::string wanted = std::to_string(index);
  const script::Lines& table = script.commandHeaders;
  // The table is a flat list of pairs, header first and index text after it: {"h", "3"} with index
  // 3 returns "h". No match throws a script error.
  for (std::size_t i = 1; i < table.size(); i += 2) {
    if (table[i] == wanted) return table[i - 1];
  }
  throw script::ScriptError(std::string(kCommandHeadersMissing));
}

bool IsFileBearingCommand(std::string_view name) {
  return name == "Install Files" || name == "Install Assembly" || name == "Install Service" ||
         name == "Install ODBC Driver";
}

bool HasValueList(std::string_view name) { return FindCommand(name) != nullptr; }

std::vector<std::string> BuildValueList(const script::CommandContext& command) {
  const CommandEntry* entry = FindCommand(command.Name());
  return entry == nullptr ? std::vector<std::string>{} : entry->build(command);
}

std::string_view BeforeBar(std::string_view text) noexcept { return text.substr(0, text.find('|')); }

std::string_view AfterBar(std::string_view text) noexcept {
  const std::size_t bar = text.find('|');
  // Example: "a|b" gives "a" before and "b" after; without a bar, the whole text before and
  // nothing after.
  return bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
}

std::uint64_t FixedRecordingWeight(std::string_view name) noexcept {
  const CommandEntry* entry = FindCommand(name);
  return entry == nullptr ? 0 : entry->weight;
}

std::uint64_t LocalFilesWeight(Machine& machine, std::string_view bitness, const std::vector<std::string>& values) {
  // Fewer than five values cannot name the folder, mask and recurse flag read below, so such a
  // record weighs nothing.
  if (values.size() < 5) return 0;
  machine.SetBitness(bitness);
  std::uint64_t total = 0;
  for (const FoundFile& file : machine.ListFiles(values[0], values[1], script::IsTrue(values[4]))) total += file.size;
  // The listing uses the record's bitness; afterwards the machine is set to Win32 whatever it was
  // before.
  machine.SetBitness(script::kBitnessWin32);
  return total;
}

std::uint64_t InstallFilesWeight(Machine& machine, const NativeState& state, const std::vector<std::string>& values) {
  if (values.empty()) return 0;
  std::string folder = state.dataFolder;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  std::uint64_t total = 0;
  for (const FilePair& pair : FileGroup(state.nativeFileTable, values[0])) {
    // Files missing from the data folder add nothing to the total.
    if (const auto info = machine.GetFileInfo(folder + pair.source)) total += info->size;
  }
  return total;
}

ChangeRecord MakeChangeRecord(const script::CommandContext& command, const std::vector<std::string>& values) {
  // The command index is stored one-based.
  return {std::string(command.Name()), std::to_string(command.Index() + 1), script::ToCommaText(values),
          command.BitnessMode()};
}

}  // namespace vantrel::native
