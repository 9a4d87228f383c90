#pragma once
// A nested apply (EnsureFolder, WriteRegistryString) runs another record on the caller's context.
// The scope puts the caller's record and flags back afterwards, so the caller may go on reading
// its values and counting its progress after the nested call.

#include <string>
#include <utility>
#include <vector>

#include "vantrel/native/apply_context.h"

namespace vantrel::native {

class NestedApplyScope {
 public:
  NestedApplyScope(ApplyContext& context, std::string operation, std::vector<std::string> values)
      : context_(context),
        operation_(std::exchange(context.operation, std::move(operation))),
        values_(std::exchange(context.values, std::move(values))),
        nested_(context.nested) {}
  ~NestedApplyScope() {
    context_.operation = std::move(operation_);
    context_.values = std::move(values_);
    context_.nested = nested_;
  }
  NestedApplyScope(const NestedApplyScope&) = delete;
  NestedApplyScope& operator=(const NestedApplyScope&) = delete;

 private:
  ApplyContext& context_;
  std::string operation_;
  std::vector<std::string> values_;
  bool nested_;
};

// Value i of the record, or "" when the record has fewer values.
inline const std::string& RecordValue(const ApplyContext& context, std::size_t i) {
  static const std::string kEmpty;
  return i < context.values.size() ? context.values[i] : kEmpty;
}

}  // namespace vantrel::native
