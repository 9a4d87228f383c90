#include "vantrel/authoring/script_check.h"

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>
#include <optional>

#include "vantrel/script/ascii.h"
#include "vantrel/script/command_names.h"
#include "vantrel/script/compile_pass.h"
#include "vantrel/script/mathematics.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::authoring {

namespace {

using script::CompiledScript;

std::string Shown(const ScriptPlace& place) {
  return place.line > 0 ? place.file + ":" + std::to_string(place.line) : place.file;
}

// A command as messages name it: its name, and its number when the source map cannot place it.
std::string CommandText(const CompiledScript& script, std::size_t index, const ScriptPlace& place) {
  std::string text = "'" + std::string(script.CommandName(index)) + "'";
  if (place.line == 0) text += " (command " + std::to_string(index + 1) + ")";
  return text;
}

bool IsPluginCommand(const CompiledScript& script, std::string_view name) {
  return std::find(script.pluginNames.begin(), script.pluginNames.end(), name) != script.pluginNames.end();
}

std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const bool same = script::AsciiLower(a[i - 1]) == script::AsciiLower(b[j - 1]);
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The known name an unknown one is most likely a slip of: the same letters in another case, or a
// typing error or two away.
std::optional<std::string_view> Suggestion(std::string_view name) {
  const std::size_t limit = name.size() <= 4 ? 1 : 2;
  std::optional<std::string_view> best;
  std::size_t bestDistance = limit + 1;
  for (const std::string_view known : script::KnownCommandNames()) {
    const std::size_t distance = EditDistance(name, known);
    if (distance < bestDistance) {
      best = known;
      bestDistance = distance;
    }
  }
  return best;
}

// Block kinds as the pass counts them, in the order it compares their counts.
struct BlockKind {
  std::array<std::string_view, 2> openers;
  std::string_view closer;
};
constexpr std::array<BlockKind, 4> kBlockKinds = {{
    {{"If", "Wizard Loop"}, "End"},
    {{"While", ""}, "Wend"},
    {{"Repeat", ""}, "Until"},
    {{"For Each", ""}, "Next"},
}};

// Where a command stands, for a message that is already placed at the source itself.
std::string Where(const ScriptPlace& place, const std::string& sourcePath) {
  if (place.line == 0) return {};
  return " at " + (place.file == sourcePath ? "line " + std::to_string(place.line) : Shown(place));
}

// For a mismatch of block counts, which command it comes from: pairs each closer with the nearest
// open block of its kind and names, for the first kind whose counts differ, the last block left
// open or the first closer left over.
std::string CountMismatchDetail(const CompiledScript& script, const std::string& sourcePath) {
  for (const BlockKind& kind : kBlockKinds) {
    std::vector<std::size_t> open;
    std::optional<std::size_t> strayCloser;
    for (std::size_t i = 0; i < script.CommandCount(); ++i) {
      if (script.IsDisabled(i)) continue;
      const std::string_view name = script.CommandName(i);
      if (!name.empty() && std::find(kind.openers.begin(), kind.openers.end(), name) != kind.openers.end()) {
        open.push_back(i);
      } else if (name == kind.closer) {
        if (!open.empty()) {
          open.pop_back();
        } else if (!strayCloser) {
          strayCloser = i;
        }
      }
    }
    if (!open.empty()) {
      const ScriptPlace place = PlaceOfCommand(script, open.back(), sourcePath);
      return CommandText(script, open.back(), place) + Where(place, sourcePath) + " has no '" +
             std::string(kind.closer) + "'";
    }
    if (strayCloser) {
      const ScriptPlace place = PlaceOfCommand(script, *strayCloser, sourcePath);
      return CommandText(script, *strayCloser, place) + Where(place, sourcePath) + " closes no block";
    }
  }
  return {};
}

// The pass's messages are engine texts; one holds a CR, which a terminal would not show as a break.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  return text;
}

}  // namespace

ScriptPlace PlaceOfCommand(const CompiledScript& script, std::size_t index, const std::string& sourcePath) {
  // Read as the engine reads it for its run-time error: the path before the first "*", the
  // 0-based line after it.
  const std::string_view entry = script.SourceMapEntry(index);
  const std::size_t star = entry.find('*');
  if (star == std::string_view::npos) return {sourcePath, 0};
  const auto number = script::ParseInt64(entry.substr(star + 1));
  if (!number || *number < 0 || *number >= INT_MAX) return {sourcePath, 0};
  const std::string file(entry.substr(0, star));
  const bool isSource = file == std::filesystem::path(sourcePath).filename().string();
  return {isSource || file.empty() ? sourcePath : file, static_cast<int>(*number + 1)};
}

std::vector<SourceWarning> UnknownCommandWarnings(const CompiledScript& script, const std::string& sourcePath) {
  std::vector<SourceWarning> warnings;
  for (std::size_t i = 0; i < script.CommandCount(); ++i) {
    const std::string_view name = script.CommandName(i);
    if (script::IsKnownCommandName(name) || IsPluginCommand(script, name)) continue;
    const ScriptPlace place = PlaceOfCommand(script, i, sourcePath);
    std::string message = "unknown command " + CommandText(script, i, place) + ": the engine passes over it";
    if (const auto suggestion = Suggestion(name)) message += " (did you mean '" + std::string(*suggestion) + "'?)";
    if (!script.PluginFolder(i).empty()) {
      message += "; it has a plug-in folder, but only the commands named in 'plugin-names' run as plug-ins";
    }
    warnings.push_back(SourceWarning{place.file, place.line, std::move(message)});
  }
  return warnings;
}

void CheckCompilationPass(const CompiledScript& script, const std::string& sourcePath) {
  // The engine hands the pass a store holding the build constants; the pass clears its variables
  // and declares its own.
  script::TVariableManager store;
  store.SetBuildConstants(script.buildConstants);
  const script::CompileResult compiled = script::CompileScript(script, store);
  if (compiled.Accepted()) return;

  const std::string message = OneLine(compiled.message);
  if (compiled.result == script::kCompileCountMismatch) {
    std::string text = "the script is rejected by the compilation pass: " + message;
    if (const std::string detail = CountMismatchDetail(script, sourcePath); !detail.empty()) {
      text += " (" + detail + ")";
    }
    throw SourceError(sourcePath, 0, text);
  }
  const auto index = static_cast<std::size_t>(compiled.result);
  const ScriptPlace place = PlaceOfCommand(script, index, sourcePath);
  throw SourceError(place.file, place.line,
                    "command " + CommandText(script, index, place) + " is rejected by the compilation pass: " + message);
}

}  // namespace vantrel::authoring
