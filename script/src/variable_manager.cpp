/*
 * Keeps the script's named variables in table_ under mutex_: each public method takes the lock and
 * the Locked helpers expect it held. Each entry records its creation order for Dump and whether
 * its name is watched, and a change to a watched variable bumps watchedGeneration_. Assign and
 * Initialise add a rule for silent runs where command-line override names keep their value, and
 * build constants are held as a shared snapshot swapped under the lock.
 */
#include "vantrel/script/variable_manager.h"

#include <algorithm>

namespace vantrel::script {

void TVariableManager::SetLocked(std::string_view name, std::string_view value) {
  // An empty name is ignored, so no entry with an empty key is ever stored.
  if (name.empty()) return;
  auto it = table_.find(name);
  if (it != table_.end()) {
    // Overwriting keeps the entry's original order, and the generation moves only when a watched
    // value really changes.
    if (it->second.watched && it->second.value != value) watchedGeneration_.fetch_add(1, std::memory_order_release);
    it->second.value.assign(value);
    return;
  }
  // The empty check skips the lookup when no names are watched.
  const bool watched = !watchedNames_.empty() && watchedNames_.count(name) != 0;
  table_.emplace(std::string(name), Entry{std::string(value), nextOrder_++, watched});
  if (watched) watchedGeneration_.fetch_add(1, std::memory_order_release);
}

void TVariableManager::Watch(const std::vector<std::string>& names) {
  std::lock_guard lock(mutex_);
  watchedNames_.clear();
  watchedNames_.insert(names.begin(), names.end());
  // Existing entries are re-flagged because new entries read watchedNames_ only when created.
  for (auto& [name, entry] : table_) entry.watched = watchedNames_.count(name) != 0;
  watchedGeneration_.fetch_add(1, std::memory_order_release);
}

void TVariableManager::Set(std::string_view name, std::string_view value) {
  std::lock_guard lock(mutex_);
  SetLocked(name, value);
}

std::string TVariableManager::Get(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = table_.find(name);
  return it == table_.end() ? std::string() : it->second.value;
}

std::optional<std::string> TVariableManager::TryGet(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = table_.find(name);
  if (it == table_.end()) return std::nullopt;
  return it->second.value;
}

void TVariableManager::SetAll(std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::lock_guard lock(mutex_);
  for (const auto& [name, value] : values) SetLocked(name, value);
}

std::vector<std::string> TVariableManager::GetAll(std::initializer_list<std::string_view> names) const {
  std::vector<std::string> values;
  // Reserving before the lock keeps the allocation outside it; a missing name yields an empty
  // string in its slot.
  values.reserve(names.size());
  std::lock_guard lock(mutex_);
  for (std::string_view name : names) {
    auto it = table_.find(name);
    values.push_back(it == table_.end() ? std::string() : it->second.value);
  }
  return values;
}

bool TVariableManager::Exists(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return table_.find(name) != table_.end();
}

void TVariableManager::Remove(std::string_view name) {
  std::lock_guard lock(mutex_);
  auto it = table_.find(name);
  if (it == table_.end()) return;
  if (it->second.watched) watchedGeneration_.fetch_add(1, std::memory_order_release);
  table_.erase(it);
}

void TVariableManager::Clear() {
  std::lock_guard lock(mutex_);
  table_.clear();
  watchedGeneration_.fetch_add(1, std::memory_order_release);
}

std::size_t TVariableManager::Count() const {
  std::lock_guard lock(mutex_);
  return table_.size();
}

std::size_t TVariableManager::Dump(std::vector<std::string>& out) const {
  std::vector<const Table::value_type*> entries;
  std::lock_guard lock(mutex_);
  entries.reserve(table_.size());
  for (const auto& entry : table_) entries.push_back(&entry);
  // Example: Set A, Set B, then Set A again gives out = A, new value of A, B, value of B, and
  // returns 4.
  std::sort(entries.begin(), entries.end(),
            [](const auto* a, const auto* b) { return a->second.order < b->second.order; });
  out.clear();
  out.reserve(entries.size() * 2);
  for (const auto* entry : entries) {
    out.push_back(entry->first);
    out.push_back(entry->second.value);
  }
  return out.size();
}

void TVariableManager::SetOverrides(const std::vector<CommandLineOverride>& overrides, bool silent) {
  std::lock_guard lock(mutex_);
  overrideNames_.clear();
  // Only the names are kept here; this call stores no values.
  for (const CommandLineOverride& pair : overrides) overrideNames_.insert(pair.name);
  silent_ = silent;
}

void TVariableManager::SetSilent(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

bool TVariableManager::Silent() const {
  std::lock_guard lock(mutex_);
  return silent_;
}

void TVariableManager::AssignLocked(std::string_view name, std::string_view value, std::string_view context) {
  // A silent run has no one to ask, so a value the administrator gave on the command line wins
  // over whatever the script computes.
  if (silent_ && !overrideNames_.empty() && context != kOverrideContext && overrideNames_.count(name) != 0) return;
  // A value that is only a reference to the same name, such as $X$ for X, is stored as empty
  // rather than as a reference to itself.
  SetLocked(name, IsReferenceTo(value, name) ? std::string_view() : value);
}

void TVariableManager::Initialise(std::string_view name, std::string_view value, std::string_view context) {
  std::lock_guard lock(mutex_);
  if (IsReferenceTo(value, name)) value = {};
  // Creating a variable bypasses the override rule, so a protected name can still be created; only
  // an existing one is protected.
  if (table_.find(name) != table_.end()) {
    AssignLocked(name, value, context);
  } else {
    SetLocked(name, value);
  }
}

void TVariableManager::Assign(std::string_view name, std::string_view value, std::string_view context) {
  std::lock_guard lock(mutex_);
  // Creation (Initialise) and replacement store the same thing once the protection has passed.
  AssignLocked(name, value, context);
}

std::string TVariableManager::GetReferenced(std::string_view text) const {
  auto value = TryGet(VariableName(text));
  // TryGet returns a copy and releases the lock before Expand, which locks again per looked-up
  // name; a missing name yields the fixed marker text instead of empty.
  return value ? Expand(*value) : std::string("$ZEPHNX$");
}

std::string TVariableManager::GetReferencedOrEmpty(std::string_view text) const {
  auto value = TryGet(VariableName(text));
  return value ? Expand(*value) : std::string();
}

void TVariableManager::SetBuildConstants(std::vector<std::string> nameValuePairs) {
  // The vector is built before the lock, and readers keep an older vector alive through their own
  // pointer.
  auto constants = std::make_shared<const std::vector<std::string>>(std::move(nameValuePairs));
  std::lock_guard lock(mutex_);
  buildConstants_ = std::move(constants);
}

std::string TVariableManager::ExpandBuildConstants(std::string_view text) const {
  std::shared_ptr<const std::vector<std::string>> constants;
  {
    std::lock_guard lock(mutex_);
    constants = buildConstants_;
  }
  // The expansion runs without the lock on the snapshot taken above, so a concurrent
  // SetBuildConstants does not change it midway.
  if (!constants) return std::string(text);
  return script::ExpandBuildConstants(text, *constants);
}

TVariableManager& Variables() {
  // Created on first call and shared by every caller for the rest of the run.
  static TVariableManager store;
  return store;
}

}  // namespace vantrel::script
