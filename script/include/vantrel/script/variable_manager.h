#pragma once
// The variable store: every piece of script state is a named 8-bit string in one process-wide
// table. The interpreter, the dialogs and the worker threads (apply, installer session, media,
// plug-in calls) all read and write it, so one mutex serialises every operation, reads included.
// Operations are individually atomic only: read-compute-write sequences of a caller are not.
//
// Names compare case-insensitively by ASCII folding. A variable can exist with an empty value;
// existence and emptiness are different states (a condition kind tests existence).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vantrel/script/ascii.h"
#include "vantrel/script/command_line_override.h"
#include "vantrel/script/store_lock.h"

namespace vantrel::script {

// Assignment contexts that carry meaning (every other context only names why a value is set).
// The interpreter injects the command-line overrides under kOverrideContext: in a silent run it is
// the only context that may change an overridden name.
inline constexpr std::string_view kOverrideContext = "Inject Override Command Line";
inline constexpr std::string_view kCompilationContext = "Compilation";

// Expansion budget. A value that refers to itself, directly or through other variables, is left
// unexpanded where the reference would start the cycle again; the budget stops the non-cyclic
// blow-ups (each value referring twice to the next one) that would otherwise run for ever.
inline constexpr std::size_t kMaxExpandSubstitutions = 100000;
inline constexpr std::size_t kMaxExpandedBytes = std::size_t{16} << 20;

class TVariableManager {
 public:
  TVariableManager() = default;
  TVariableManager(const TVariableManager&) = delete;
  TVariableManager& operator=(const TVariableManager&) = delete;

  // Raw store. An empty name never exists: Set ignores it, Get reads empty.
  void Set(std::string_view name, std::string_view value);
  std::string Get(std::string_view name) const;
  // The value when the variable exists; one lock, so existence and value are read together.
  std::optional<std::string> TryGet(std::string_view name) const;
  // Several variables written, or read, under one lock: a reader of a group written by SetAll
  // never sees part of it old and part new. GetAll reads empty for a variable that does not exist.
  void SetAll(std::initializer_list<std::pair<std::string_view, std::string_view>> values);
  std::vector<std::string> GetAll(std::initializer_list<std::string_view> names) const;
  bool Exists(std::string_view name) const;
  void Remove(std::string_view name);
  void Clear();
  std::size_t Count() const;
  // Clears out and fills it with name, value, name, value, ... in creation order; returns the
  // number of lines.
  std::size_t Dump(std::vector<std::string>& out) const;

  // Replaces every reference ("$NAME$" naming an existing variable) by its value. Scanning resumes
  // at the start of each substituted value, so references inside values expand too. References to
  // undefined names, lone and doubled dollar signs stay. Text without "$" is returned as it is.
  std::string Expand(std::string_view text) const;
  // As Expand, with every substituted value enclosed in double quotes.
  std::string ExpandQuoted(std::string_view text) const;

  // Command-line overrides and whether the run is silent. In a silent run Assign leaves an
  // overridden name alone unless the context is kOverrideContext.
  void SetOverrides(const std::vector<CommandLineOverride>& overrides, bool silent);
  void SetSilent(bool silent);
  bool Silent() const;

  // Creates the variable (a value that is the reference to this very name counts as empty), or
  // continues as Assign when it exists.
  void Initialise(std::string_view name, std::string_view value, std::string_view context);
  // The setter of every script command; see SetOverrides for the silent-run protection. A value
  // that is the reference to this very name stores empty.
  void Assign(std::string_view name, std::string_view value, std::string_view context);

  // Value of the variable a reference or bare name names, expanded once more; "$ZEPHNX$" (dialogs
  // recognise undefined variables by it), or empty in the second form, when it does not exist.
  std::string GetReferenced(std::string_view text) const;
  std::string GetReferencedOrEmpty(std::string_view text) const;

  // Names whose changes the interpreter looks for before every command. A change of value,
  // creation or removal of a watched name (and Clear) advances WatchedGeneration(), which is read
  // without the lock: an unchanged generation means every watched variable is as it was.
  void Watch(const std::vector<std::string>& names);
  std::uint64_t WatchedGeneration() const noexcept { return watchedGeneration_.load(std::memory_order_acquire); }

  // Build constants ("#NAME#"): the name/value pairs of the compiled script, fixed for the run.
  void SetBuildConstants(std::vector<std::string> nameValuePairs);
  std::string ExpandBuildConstants(std::string_view text) const;

 private:
  struct Entry {
    std::string value;
    std::uint64_t order;  // creation sequence, for Dump
    bool watched = false;
  };
  using Table = std::unordered_map<std::string, Entry, IHash, IEqual>;

  void SetLocked(std::string_view name, std::string_view value);
  void AssignLocked(std::string_view name, std::string_view value, std::string_view context);
  std::string ExpandImpl(std::string_view text, bool quoted) const;

  mutable StoreLock mutex_;
  Table table_;
  std::uint64_t nextOrder_ = 0;
  std::unordered_set<std::string, IHash, IEqual> overrideNames_;
  std::unordered_set<std::string, IHash, IEqual> watchedNames_;
  std::atomic<std::uint64_t> watchedGeneration_{0};
  bool silent_ = false;
  std::shared_ptr<const std::vector<std::string>> buildConstants_;
};

// The process-wide store, created on first use and living until the process ends.
TVariableManager& Variables();

// "$NAME$" gives NAME; a bare name, a text with a third "$" or with only a leading "$" gives empty.
std::string_view ReferenceName(std::string_view text) noexcept;
// The variable a command parameter names: the reference name, or the text itself.
std::string_view VariableName(std::string_view text) noexcept;
// True when the text is "$" + name + "$", compared case-insensitively.
bool IsReferenceTo(std::string_view text, std::string_view name) noexcept;

// The truth test: "TRUE" in any case, or exactly "-1". Everything else, empty included, is false.
bool IsTrue(std::string_view value) noexcept;
// Its inverse: "TRUE" or "FALSE".
std::string_view BoolText(bool value) noexcept;

// Every CR LF becomes "$NEWLINE$", and back (the marker in any case).
std::string NewlineToText(std::string_view text);
std::string TextToNewline(std::string_view text);

// Replaces "#NAME#" (any case, every occurrence) for each pair in table order, and repeats on the
// result while it still holds "#" and changed. Constants that refer to each other stop after a
// fixed number of rounds, or before the text outgrows 1 MiB.
std::string ExpandBuildConstants(std::string_view text, const std::vector<std::string>& nameValuePairs);

}  // namespace vantrel::script
