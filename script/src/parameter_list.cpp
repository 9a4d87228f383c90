/*
 * Indexes a list of lines so a parameter can be read by the line it follows. Find gives the first
 * line equal to an identifier, and nextRecord_ ends each section at the next record identifier, so
 * Get reads the k-th line after an identifier without crossing into the next record.
 */
#include "vantrel/script/parameter_list.h"

namespace vantrel::script {

namespace {
const std::string kEmpty;
}

void ParameterList::SetRecordIdentifiers(const std::vector<std::string>& commandIds) {
  recordIds_ = commandIds;
  indexed_ = false;
  BuildIndex();
}

// Example: lines A,x,y,B,z with record identifiers A and B give nextRecord_ 3 at A, so Get(A,2) is
// y and Get(A,3) is empty.
void ParameterList::BuildIndex() const {
  firstLine_.clear();
  firstLine_.reserve(lines_.size());
  // try_emplace keeps the first index of a repeated line.
  for (std::size_t i = 0; i < lines_.size(); ++i) firstLine_.try_emplace(lines_[i], i);

  std::unordered_map<std::string_view, bool, IHash, IEqual> isId;
  for (const auto& id : recordIds_) {
    if (!id.empty()) isId.emplace(id, true);
  }
  nextRecord_.assign(lines_.size(), lines_.size());
  std::size_t next = lines_.size();
  for (std::size_t i = lines_.size(); i-- > 0;) {
    nextRecord_[i] = next;
    if (isId.count(lines_[i]) != 0) next = i;
  }
  indexed_ = true;
}

std::size_t ParameterList::Find(std::string_view id) const {
  if (!indexed_) BuildIndex();
  auto it = firstLine_.find(id);
  return it == firstLine_.end() ? npos : it->second;
}

const std::string& ParameterList::Get(std::string_view id, std::size_t k) const {
  if (k == 0) return kEmpty;
  const std::size_t at = Find(id);
  if (at == npos) return kEmpty;
  // k is bounded by the section size, so at + k cannot wrap.
  if (k >= nextRecord_[at] - at) return kEmpty;
  return lines_[at + k];
}

const std::string& GetParameter(const std::vector<const ParameterList*>& lists, std::string_view id, std::size_t k) {
  for (const ParameterList* list : lists) {
    if (list != nullptr && list->Contains(id)) return list->Get(id, k);
  }
  return kEmpty;
}

}  // namespace vantrel::script
