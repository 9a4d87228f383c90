/*
 * Registers the component script commands, each reaching the run's one ComponentList through
 * ComponentsOf. It also reads and writes the component state file through the injected
 * ComponentFiles callbacks, which the save and load handlers share. A load that does not merge
 * falls back to a replacement file when the state file is missing. Write failures other than
 * ScriptError are rethrown as a ScriptError naming the path.
 */
#include "vantrel/msi/component_commands.h"

#include <memory>
#include <utility>

#include "vantrel/msi/component_list.h"
#include "vantrel/msi/component_state_file.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/script_error.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::msi {
namespace {

// Positions of the translatable texts: the name is text 1, a definition's description text 3.
constexpr std::size_t kNameText = 1;
constexpr std::size_t kDescriptionText = 3;

// Argument 1 translated as text 1; every command keys components on this translated name.
std::string ComponentName(script::CommandContext& c) { return c.Translated(1, kNameText); }

// Keeps the trailing separator so a file name can be appended: "C:\a\b.dat" gives "C:\a\"; a path
// without a separator gives an empty folder.
std::string FolderOf(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

std::string ReadOrThrow(const ComponentFiles& files, const std::string& path) {
  auto contents = files.readFile(path);
  if (!contents) throw script::ScriptError("Cannot read the component state file \"" + path + "\"");
  return std::move(*contents);
}

// A product whose state file is missing may still have the files of an earlier setup cache in the
// same folder: the first "*.dat" that comes with its ".exe", ".res" and ".par" stands in for it.
std::optional<std::string> FindReplacementStateFile(const ComponentFiles& files, std::string_view path) {
  const std::string folder = FolderOf(path);
  if (!files.fileExists(folder + "oru.lib")) return std::nullopt;
  for (const std::string& name : files.listFiles(folder + "*.dat")) {
    // The names come from a "*.dat" listing, so the last dot marks the extension that is swapped
    // for .exe, .res and .par.
    const std::size_t dot = name.rfind('.');
    const std::string base = folder + name.substr(0, dot);
    if (files.fileExists(base + ".exe") && files.fileExists(base + ".res") && files.fileExists(base + ".par")) {
      return folder + name;
    }
  }
  return std::nullopt;
}

void RegisterOn(script::CommandTable& table, const std::shared_ptr<const ComponentFiles>& files) {
  table.Register("Define Component", [](script::CommandContext& c) {
    const std::string name = ComponentName(c);
    // With no active language, untranslated stays empty and Define carries no size over. With one,
    // the expanded but untranslated argument 1 lets a size recorded under that name move to the
    // translated name.
    const std::string untranslated = c.Run().Language().empty() ? std::string() : c.Expanded(1);
    ComponentsOf(c.Run()).Define(name, c.Flag(2), c.Translated(3, kDescriptionText), untranslated);
  });
  table.Register("Delete Component", [](script::CommandContext& c) { ComponentsOf(c.Run()).Delete(ComponentName(c)); });
  table.Register("Get Component State", [](script::CommandContext& c) {
    const bool selected = ComponentsOf(c.Run()).Selected(ComponentName(c));
    c.SetResult(c.Variable(2), script::BoolText(selected));
  });
  table.Register("Set Component State", [](script::CommandContext& c) {
    ComponentsOf(c.Run()).SetSelected(ComponentName(c), c.Flag(2));
  });
  table.Register("Get Component Space", [](script::CommandContext& c) {
    const std::string name = ComponentName(c);
    const ComponentList& components = ComponentsOf(c.Run());
    // An empty name asks for the total of the selected components less the installed baseline, not
    // for a single size.
    const std::int64_t bytes = name.empty() ? components.SelectedTotal() : components.Size(name);
    c.SetResult(c.Variable(2), std::to_string(bytes));
  });
  table.Register("Set Component Space", [](script::CommandContext& c) {
    // A size that does not parse changes nothing, by design of the command: no error either.
    (void)ComponentsOf(c.Run()).SetSize(ComponentName(c), c.Expanded(2));
  });
  table.Register("Set Component Choice", [](script::CommandContext& c) {
    ComponentsOf(c.Run()).SetChoice(ComponentName(c), c.Flag(2));
  });
  table.Register("Set Component Visibility", [](script::CommandContext& c) {
    ComponentsOf(c.Run()).SetVisibility(ComponentName(c), c.Flag(2));
  });
  table.Register("Save Feature Selections", [files](script::CommandContext& c) {
    // Always the full file, with an empty part 10.
    WriteStateFile(*files, c.Expanded(1), true, "", ComponentsOf(c.Run()), c.Run());
  });
  // Loads with merge, so a missing file is skipped without error and the returned part 10 is
  // dropped.
  table.Register("Load Feature Selections", [files](script::CommandContext& c) {
    (void)LoadStateFileFrom(*files, c.Expanded(1), true, ComponentsOf(c.Run()), c.Run());
  });
}

}  // namespace

void RegisterComponentCommands(script::CommandTable& table, ComponentFiles files) {
  RegisterOn(table, std::make_shared<const ComponentFiles>(std::move(files)));
}

void WriteStateFile(const ComponentFiles& files, const std::string& path, bool full, std::string_view cacheLine,
                    const ComponentList& components, script::ScriptRun& run) {
  std::string contents;
  if (full) {
    contents = ComposeStateFile(components, run, cacheLine);
  } else {
    // The update form is built from the old file, so with no file there is nothing to write.
    if (!files.fileExists(path)) return;
    contents = ComposeUpdatedStateFile(ReadOrThrow(files, path), run);
  }
  try {
    files.replaceFile(path, contents);
  } catch (const script::ScriptError&) {
    throw;
  } catch (const std::exception& error) {
    throw script::ScriptError("Cannot write the component state file \"" + path + "\": " + error.what());
  }
}

std::optional<std::string> LoadStateFileFrom(const ComponentFiles& files, const std::string& path, bool merge,
                                             ComponentList& components, script::ScriptRun& run) {
  std::string source = path;
  // Only a load without merge may read a different file than path; a read failure then names the
  // replacement's path.
  if (!files.fileExists(path)) {
    if (merge) return std::nullopt;
    auto replacement = FindReplacementStateFile(files, path);
    if (!replacement) return std::nullopt;
    source = std::move(*replacement);
  }
  return LoadStateFile(ReadOrThrow(files, source), merge, components, run);
}

void AddComponentHooks(script::RunHooks& hooks) {
  // The reset hook empties the run's list and loads the compiled size table; the other hook
  // defines the predefined component as selected with no description.
  hooks.resetRunLists = [](script::ScriptRun& run) { ComponentsOf(run).Reset(run.Script().componentSizes); };
  hooks.definePredefinedComponent = [](script::ScriptRun& run) {
    ComponentsOf(run).Define(kPredefinedComponent, true, "");
  };
}

}  // namespace vantrel::msi
