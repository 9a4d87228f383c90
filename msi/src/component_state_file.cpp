/*
 * Writes and reads the component state file. It holds six lists, each closed by a "$" line (names,
 * states, deleted, hidden, locked, size table), then the three folder variables, a cache line, and
 * name/value pairs of persisted variables. The platform pair and two closing pairs end it.
 * ComposeStateFile writes a whole file. ComposeUpdatedStateFile copies an old file's lists, folder
 * lines and cache line and writes the variable part again from the run. LoadStateFile reads a file
 * back into the ComponentList and the run's store, and the loader expects exactly the order the
 * writers use.
 */
#include "vantrel/msi/component_state_file.h"

#include <algorithm>
#include <vector>

#include "vantrel/script/ascii.h"
#include "vantrel/script/command_context.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::msi {
namespace {

constexpr std::string_view kListEnd = "$";
constexpr std::string_view kLoadContext = "LoadComponents";
constexpr std::string_view kPlatformKey = "ZEPH64WOW";
constexpr std::string_view kOverrideCache = "OVERRIDECACHE";
constexpr std::string_view kNativeEngine = "NATIVE_ENGINE";
constexpr std::string_view kFolderVariables[] = {"TARGETDIR", "ALLUSERS", "STARTMENU"};

// Collects lines ended with CR LF; Take moves the text out and is meant to be called once, at the
// end.
class Writer {
 public:
  void Line(std::string_view line) {
    text_ += line;
    text_ += "\r\n";
  }
  void List(const std::vector<std::string>& list) {
    for (const std::string& line : list) Line(line);
    Line(kListEnd);
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// Every kind of line break becomes the marker: a bare LF or CR in a value would otherwise end the
// value's line and shift every pair after it.
std::string ValueLine(std::string_view value) {
  std::string line;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\r' || value[i] == '\n') {
      line += "$NEWLINE$";
      // A CR LF pair counts as one break: "a\r\nb" becomes "a$NEWLINE$b", while "a\n\nb" gets two
      // markers.
      if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
    } else {
      line += value[i];
    }
  }
  return line;
}

// Parts 11 to 14 from the run's current values.
void WriteVariablesAndClosingPairs(Writer& out, script::ScriptRun& run) {
  // Persisted variables are written in the run's order, followed by the platform key and the run's
  // bitness mode. The loader treats the platform key as the end of the variable pairs.
  const script::TVariableManager& store = run.Store();
  for (const std::string& name : run.PersistedVariables()) {
    out.Line(name);
    out.Line(ValueLine(store.Get(name)));
  }
  out.Line(kPlatformKey);
  out.Line(run.BitnessMode());
  out.Line(kOverrideCache);
  out.Line(ValueLine(store.Get(kOverrideCache)));
  out.Line(kNativeEngine);
  out.Line(ValueLine(store.Get(kNativeEngine)));
}

// Lines end with CR LF or LF; a final line break does not start another line.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool AtEnd() const noexcept { return at_ >= text_.size(); }
  // Empty at the end.
  std::string_view Next() {
    if (AtEnd()) return {};
    // Lines are split at LF only; a CR left before the LF is removed below.
    const std::size_t end = text_.find('\n', at_);
    std::string_view line = text_.substr(at_, end == std::string_view::npos ? std::string_view::npos : end - at_);
    at_ = end == std::string_view::npos ? text_.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
  // The lines up to the closing "$" line (or the end of the text); nullopt when none is left.
  std::optional<std::vector<std::string>> List() {
    // Gives nullopt only when the text is already used up. A list whose "$" is missing takes every
    // remaining line.
    if (AtEnd()) return std::nullopt;
    std::vector<std::string> list;
    while (!AtEnd()) {
      const std::string_view line = Next();
      if (line == kListEnd) break;
      list.emplace_back(line);
    }
    return list;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

void Assign(script::ScriptRun& run, std::string_view name, std::string_view value) {
  // An empty name is no variable; the store must not be asked to hold one.
  if (name.empty()) return;
  run.Store().Initialise(name, script::TextToNewline(value), kLoadContext);
}

void Append(std::vector<std::string>& to, std::vector<std::string>&& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

// The folder lines go through ValueLine, but cacheLine is written as given.
std::string ComposeStateFile(const ComponentList& components, script::ScriptRun& run, std::string_view cacheLine) {
  const ComponentList::Lists& lists = components.Contents();
  Writer out;
  out.List(lists.names);
  out.List(lists.states);
  out.List(lists.deleted);
  out.List(lists.hidden);
  out.List(lists.locked);
  out.List(lists.sizeTable);
  for (const std::string_view name : kFolderVariables) out.Line(ValueLine(run.Store().Get(name)));
  out.Line(cacheLine);
  WriteVariablesAndClosingPairs(out, run);
  return out.Take();
}

std::string ComposeUpdatedStateFile(std::string_view oldContents, script::ScriptRun& run) {
  Reader in(oldContents);
  Writer out;
  // Copies every line up to and including the sixth "$" line (the six lists), then the four lines
  // after it. A shorter old file is copied as far as it goes, and the current variable part is
  // still added.
  for (int ends = 0; ends < 6 && !in.AtEnd();) {
    const std::string_view line = in.Next();
    out.Line(line);
    if (line == kListEnd) ++ends;
  }
  for (int part = 0; part < 4 && !in.AtEnd(); ++part) out.Line(in.Next());
  WriteVariablesAndClosingPairs(out, run);
  return out.Take();
}

// Returns the file's cache line. It returns an empty string when merging or when the file ends
// before that line; the lists read so far have already been applied by then.
std::string LoadStateFile(std::string_view contents, bool merge, ComponentList& components, script::ScriptRun& run) {
  Reader in(contents);
  ComponentList::Lists& lists = components.MutableContents();

  auto names = in.List();
  auto states = in.List();
  auto deleted = in.List();
  auto hidden = in.List();
  auto locked = in.List();
  auto sizeTable = in.List();
  // Without merge, loaded entries go after the current ones. Because lookups take the first match,
  // an existing entry of the same name still wins.
  if (!merge) {
    if (names) Append(lists.names, std::move(*names));
    if (states) Append(lists.states, std::move(*states));
    if (deleted) Append(lists.deleted, std::move(*deleted));
    if (hidden) Append(lists.hidden, std::move(*hidden));
    if (locked) Append(lists.locked, std::move(*locked));
    if (sizeTable) Append(lists.sizeTable, std::move(*sizeTable));
  } else {
    // Merge takes states only for names already in the list, and sets every index with that name.
    // Loaded names not in the list are dropped, and the size table is not used. The deleted,
    // hidden and locked lists are then replaced as a whole.
    if (names && states) {
      const std::size_t count = std::min(names->size(), states->size());
      for (std::size_t loaded = 0; loaded < count; ++loaded) {
        for (std::size_t i = 0; i < lists.names.size(); ++i) {
          if (!script::IEquals(lists.names[i], (*names)[loaded])) continue;
          if (lists.states.size() <= i) lists.states.resize(i + 1);
          lists.states[i] = (*states)[loaded];
        }
      }
    }
    if (deleted) lists.deleted = std::move(*deleted);
    if (hidden) lists.hidden = std::move(*hidden);
    if (locked) lists.locked = std::move(*locked);
  }

  for (const std::string_view name : kFolderVariables) {
    // The folder values are given to the store as the file holds them, with each marker turned
    // back into a line break by Assign.
    if (in.AtEnd()) return {};
    Assign(run, name, in.Next());
  }
  if (in.AtEnd()) return {};
  std::string cacheLine(in.Next());

  // Reads name/value pairs until the platform key; a last name with no value line is dropped.
  while (!in.AtEnd()) {
    const std::string_view name = in.Next();
    if (in.AtEnd()) break;
    const std::string_view value = in.Next();
    if (name == kPlatformKey) {
      // The bitness is taken only when it is one of the two known modes. Up to two more pairs are
      // then assigned under whatever names they carry, and everything after them is ignored.
      if (value == script::kBitnessWin32 || value == script::kBitnessX64) run.SetBitnessMode(value);
      for (int pair = 0; pair < 2 && !in.AtEnd(); ++pair) {
        const std::string_view closingName = in.Next();
        if (in.AtEnd()) break;
        Assign(run, closingName, in.Next());
      }
      break;
    }
    auto& persisted = run.PersistedVariables();
    // A loaded name joins the persisted variables, compared case-insensitively, so the next
    // compose writes it again.
    if (!name.empty() && std::none_of(persisted.begin(), persisted.end(),
                                      [&](const std::string& known) { return script::IEquals(known, name); })) {
      persisted.emplace_back(name);
    }
    Assign(run, name, value);
  }
  return merge ? std::string() : cacheLine;
}

}  // namespace vantrel::msi
