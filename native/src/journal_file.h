#pragma once
// Inside the run journal (journal.h): the line format of the journal file and the restore of one
// entry, shared by the journaling machine (RollBack, Commit) and the recovery of a later start.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/native/crash_point.h"
#include "vantrel/native/machine.h"

namespace vantrel::native::journal {

// A change made through the machine, between two crash points.
template <typename Call>
auto Changing(Call&& call) {
  VANTREL_CRASH_POINT();
  auto result = call();
  VANTREL_CRASH_POINT();
  return result;
}

// One line: fields joined by "|", every byte that could split or confuse a line written as
// "\xHH", then "*" and the FNV-1a checksum of what precedes it (8 hex digits), then "\n".
std::string FormatLine(const std::vector<std::string>& fields);
// The fields of each whole, intact line; torn or damaged lines are left out.
std::vector<std::vector<std::string>> ParseLines(std::string_view text);

std::string HexBytes(std::string_view bytes);
std::string AsciiLower(std::string_view text);
std::string UnhexBytes(std::string_view hex);

// Line kinds: "journal" (version, run id, folders made for the journal), "entry" (seq, kind, bitness, fields...), "done" (seq), "commit".
struct Entry {
  std::size_t seq = 0;
  std::string kind;
  std::string bitness;
  std::vector<std::string> fields;
};

struct Content {
  std::vector<std::string> createdFolders;  // made for the journal, deepest first
  std::vector<Entry> entries;  // oldest first
  std::set<std::size_t> done;  // entries already restored
  bool committed = false;
};

std::vector<std::string> EntryLine(std::size_t seq, std::string_view kind, std::string_view bitness,
                                   std::vector<std::string> fields);
Content ParseJournal(std::string_view text);

struct RestoreOutcome {
  std::size_t restored = 0;
  std::size_t failed = 0;
};
using StepReport = std::function<void(std::string_view description)>;

// Restores the entries not yet done, newest first. After each restored entry a "done" line goes
// to journalPath (and its number into content.done); a failed entry is reported through step with "FAILED: " in front and the
// restore goes on with the older ones.
// The "done" lines go through journalFile when it is given (the journal kept open), else through
// AppendFile.
RestoreOutcome RestoreEntries(Machine& machine, std::string_view journalPath, Content& content,
                              const StepReport& step, FileAppender* journalFile = nullptr);

// The current places of the originals a run kept aside (renamed aside, possibly moved up or renamed
// aside with their folder when it was removed), and of the folders it renamed aside with them,
// oldest first.
struct KeptPlaces {
  std::vector<std::string> files;
  std::vector<std::string> folders;
};
KeptPlaces KeptOriginals(const std::vector<Entry>& entries);
// Deletes the kept originals, then the kept folders (what is still in use is deleted at the next
// restart).
void DeleteKeptOriginals(Machine& machine, const std::vector<Entry>& entries);

// Deletes the journal file, then its folder and the folders made for it when they are empty.
void RemoveJournal(Machine& machine, std::string_view journalPath, const Content& content);

// Files: deletes path whatever its attributes; a missing file is fine.
[[nodiscard]] ErrorCode RemoveFile(Machine& machine, std::string_view path);

}  // namespace vantrel::native::journal
