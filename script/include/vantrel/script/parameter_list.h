#pragma once
// The parameter section of a compiled script and the lookup every command uses: parameter k of a
// command is the k-th line after the first line equal to its identifier (case-insensitive).
//
// A record's length is not stored. A position that would run into the next record's identifier
// line, or past the end of the section, reads empty: a handler can never read another command's
// parameters.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vantrel/script/ascii.h"

namespace vantrel::script {

class ScriptFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ParameterList {
 public:
  ParameterList() = default;
  explicit ParameterList(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  const std::vector<std::string>& Lines() const noexcept { return lines_; }
  std::vector<std::string>& MutableLines() noexcept { Invalidate(); return lines_; }
  bool operator==(const ParameterList& other) const { return lines_ == other.lines_; }

  // Marks which lines open records (the identifiers of the script's commands). Until this is
  // called, only the end of the section bounds a read.
  void SetRecordIdentifiers(const std::vector<std::string>& commandIds);

  // Line index of the first line equal to the identifier, or npos.
  std::size_t Find(std::string_view id) const;
  bool Contains(std::string_view id) const { return Find(id) != npos; }
  // Parameter k (k >= 1) of the record of id; empty when there is no such record or position.
  const std::string& Get(std::string_view id, std::size_t k) const;

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  void Invalidate() noexcept { indexed_ = false; }
  void BuildIndex() const;

  std::vector<std::string> lines_;
  std::vector<std::string> recordIds_;
  // Built on first lookup: first line index per text, and for each line the index of the next
  // record-opening line after it.
  mutable bool indexed_ = false;
  mutable std::unordered_map<std::string, std::size_t, IHash, IEqual> firstLine_;
  mutable std::vector<std::size_t> nextRecord_;
};

// Searches the lists in order; the first list holding the identifier answers.
const std::string& GetParameter(const std::vector<const ParameterList*>& lists, std::string_view id, std::size_t k);

}  // namespace vantrel::script
