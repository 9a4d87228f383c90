// The four undo log files of a log base: read whole (with the repair of a set torn by an end of
// the process between or inside its appends), appended, created, flushed from memory.

#include <stdexcept>

#include "undo_log_paths.h"
#include "vantrel/native/undo_log.h"
#include "vantrel/script/ascii.h"

namespace vantrel::native {

namespace {

// The suffixes are listed in the order used by every read, append and parse: operation, data,
// weight, bitness. ParseUndoLogTexts takes its texts in this order, and the kFields member
// pointers in AppendUndoLog follow it too.
constexpr std::array<std::string_view, 4> kSuffixes = {".native.elements.log", ".native.data.log",
                                                       ".native.weight.log", ".native.bitness.log"};

std::string FailureText(Machine& machine, std::string_view what, std::string_view path, ErrorCode code) {
  return std::string(what) + " " + std::string(path) + ", error " + std::to_string(code) + ": " +
         machine.ErrorText(code);
}

bool IsFile(Machine& machine, std::string_view path) {
  const auto info = machine.GetFileInfo(path);
  return info && !info->directory;
}

bool IsFolder(Machine& machine, std::string_view path) {
  const auto info = machine.GetFileInfo(path);
  return info && info->directory;
}

}  // namespace

std::vector<std::string> LogFileNames(std::string_view base) {
  std::vector<std::string> names;
  for (std::string_view suffix : kSuffixes) names.push_back(std::string(base) + std::string(suffix));
  return names;
}

// All four files must be readable or the result is nullopt. When their complete line counts
// differ, or a file ends in a partial line, each file is cut back on disk to the bytes of the
// smallest complete record count, so that later appends line up again. A failed cut throws.
std::optional<UndoLogRead> ReadUndoLog(Machine& machine, std::string_view base) {
  const auto names = LogFileNames(base);
  std::array<std::string, 4> texts;
  for (std::size_t f = 0; f < 4; ++f) {
    auto text = machine.ReadFile(names[f]);
    if (!text) return std::nullopt;
    texts[f] = std::move(*text);
  }
  UndoLogTexts parsed = ParseUndoLogTexts({texts[0], texts[1], texts[2], texts[3]});
  if (!parsed.aligned) {
    for (std::size_t f = 0; f < 4; ++f) {
      if (parsed.keptBytes[f] == texts[f].size()) continue;
      if (const ErrorCode code = machine.TruncateFile(names[f], parsed.keptBytes[f]); code != kOk) {
        throw std::runtime_error(FailureText(machine, "cannot cut back the undo log file", names[f], code));
      }
    }
  }
  // This is run only for its throw: a weight that is not an integer stops the read before any
  // record is returned.
  for (const auto& record : parsed.records) ParseUndoWeight(record.weight);
  return UndoLogRead{std::move(parsed.records), !parsed.aligned};
}

// The files are appended one after another and the loop stops at the first failure. Files written
// before it already hold the new lines, which leaves a torn set of the kind ReadUndoLog cuts back.
ErrorCode AppendUndoLog(Machine& machine, std::string_view base, const std::vector<UndoRecord>& records) {
  const auto names = LogFileNames(base);
  constexpr std::array<std::string UndoRecord::*, 4> kFields = {&UndoRecord::operation, &UndoRecord::data,
                                                                &UndoRecord::weight, &UndoRecord::bitness};
  for (std::size_t f = 0; f < 4; ++f) {
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const auto& record : records) lines.push_back(record.*kFields[f]);
    if (const ErrorCode code = machine.AppendFile(names[f], FormatLogLines(lines)); code != kOk) return code;
  }
  return kOk;
}

// A log counts as present only when all four are regular files. With create set, empty files are
// made only when none of the four exists; a partial set is never completed and gives false.
bool CompleteLogExists(Machine& machine, std::string_view base, bool create) {
  const auto names = LogFileNames(base);
  std::size_t existing = 0;
  for (const auto& name : names) existing += IsFile(machine, name) ? 1 : 0;
  if (existing == names.size()) return true;
  if (!create || existing != 0) return false;
  for (std::size_t f = 0; f < names.size(); ++f) {
    if (machine.WriteFile(names[f], "") != kOk) {
      // A part of a log would keep this base from ever being opened again.
      for (std::size_t made = 0; made < f; ++made) (void)machine.DeleteFile(names[made]);
      return false;
    }
  }
  return true;
}

// Returns the highest folder this call created, or empty when it created none, for
// DiscardCreatedLog. When the folder is missing and nothing is pending, nothing is created.
// Pending records are cleared only after a successful append, so a throw keeps them.
std::string FlushUndoLog(Machine& machine, NativeState& state, std::string_view base) {
  const std::string_view folder = undo_paths::WithoutTrailingBackslashes(undo_paths::FolderPart(base));
  std::string createdTop;
  if (!folder.empty() && !IsFolder(machine, folder)) {
    if (state.pendingUndo.empty()) return {};
    // The missing folders, deepest first; a root is never created.
    std::vector<std::string_view> missing;
    std::optional<std::string_view> current = folder;
    while (current && !undo_paths::IsRoot(*current) && !IsFolder(machine, *current)) {
      missing.push_back(*current);
      current = undo_paths::Parent(*current);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      const ErrorCode code = machine.CreateFolder(*it);
      // Example: for base "C:\a\b\c\x" where only C:\a exists, missing is [C:\a\b\c, C:\a\b]. They
      // are created from the top down, so createdTop is "C:\a\b". A folder that already exists is
      // accepted but never recorded as created.
      if (code != kOk && code != kErrorAlreadyExists) {
        throw std::runtime_error(FailureText(machine, "cannot create the undo log folder", *it, code));
      }
      if (code == kOk && createdTop.empty()) createdTop = std::string(*it);
    }
  }
  if (const ErrorCode code = AppendUndoLog(machine, base, state.pendingUndo); code != kOk) {
    throw std::runtime_error(FailureText(machine, "cannot write the undo log", base, code));
  }
  state.pendingUndo.clear();
  return createdTop;
}

// The four files are deleted first; any deletion failure is ignored.
void DiscardCreatedLog(Machine& machine, std::string_view base, std::string_view createdTop) {
  for (const auto& name : LogFileNames(base)) (void)machine.DeleteFile(name);
  const std::string_view top = undo_paths::WithoutTrailingBackslashes(createdTop);
  if (top.empty()) return;
  std::optional<std::string_view> current = undo_paths::WithoutTrailingBackslashes(undo_paths::FolderPart(base));
  // Only the folders the flush made: from the log's folder up to and including createdTop.
  while (current && (undo_paths::IsBelow(*current, top) || script::IEquals(*current, top))) {
    // The walk stops at the first folder that is not empty or cannot be removed, so anything it
    // did not make is left alone.
    if (!machine.FolderIsEmpty(*current) || machine.RemoveFolder(*current) != kOk) return;
    if (script::IEquals(*current, top)) return;
    current = undo_paths::Parent(*current);
  }
}

}  // namespace vantrel::native
