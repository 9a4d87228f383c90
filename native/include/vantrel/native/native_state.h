#pragma once
// The native engine's state for one run, shared by the recording commands (script thread) and
// the apply thread. The script thread waits while an apply thread runs, so nothing here has a
// lock of its own; variables go through the store's lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/native/machine.h"

namespace vantrel::native {

// A recorded install command (deferred mode): name, 1-based command number, the resolved values
// as comma text, and the bitness mode at recording.
struct ChangeRecord {
  std::string name;
  std::string number;
  std::string values;
  std::string bitness;
};

// One undo record: the undo operation, its data (comma text), weight (decimal) and bitness mode.
// Line n of each of the four log files is field n of record n.
struct UndoRecord {
  std::string operation;
  std::string data;
  std::string weight;
  std::string bitness;
  friend bool operator==(const UndoRecord&, const UndoRecord&) = default;
};

// The changes of this run and how to put the machine back as it was before the run: kept by the
// journaling machine (journal.h), which records each change before it is made.
class RunJournal {
 public:
  virtual ~RunJournal() = default;
  // Restores, newest first, everything this run changed. step is called once per restored change
  // with its description. False when a change could not be restored (each such change is logged
  // through step with a description starting "FAILED: ").
  virtual bool RollBack(const std::function<void(std::string_view description)>& step) = 0;
  // How many times RollBack would call step now: the length of the rollback's progress bar.
  // 0 when not known (the bar then only shows the texts).
  virtual std::uint64_t PendingChanges() const { return 0; }
  // Makes this run's changes final: removes the kept originals and the journal.
  virtual void Commit() = 0;
};

// Outcome codes of an apply request.
inline constexpr int kOutcomeDone = 1;
inline constexpr int kOutcomeFailed = 0;
inline constexpr int kOutcomeUnexpected = -1;

struct NativeState {
  // Recording.
  std::vector<ChangeRecord> changeSet;  // never cleared during a run
  std::uint64_t deferredWeightTotal = 0;

  // Undo records not yet written to the four log files.
  std::vector<UndoRecord> pendingUndo;

  // Apply results, read by "Apply Changes".
  int outcome = kOutcomeDone;
  std::string lastError;          // cleared at each request
  bool restartRequired = false;   // a file in use is replaced or deleted at the next restart
  std::uint64_t progressMaximum = 0;  // starts at the compiled script's native progress total

  // Folder (trailing backslash) the native file table's sources are taken from.
  std::string dataFolder;
  // The compiled script's native file table (section 27): line pairs, groups opened by a pair whose
  // second line is "NEWHEADER" (see FileGroup in apply_operations.h).
  std::vector<std::string> nativeFileTable;
  // The product's cache folder (trailing backslash): placeholders of locked files, default log base.
  std::string cacheFolder;

  // The machine every change goes through (the journaling machine over the real one), and this
  // run's journal. Set up by the command family before the first apply.
  std::shared_ptr<Machine> machine;
  std::shared_ptr<RunJournal> journal;
};

}  // namespace vantrel::native
