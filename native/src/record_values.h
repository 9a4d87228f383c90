#pragma once
// Reading a change record's values, and small path helpers. Shared by the applies of files, settings and shell objects.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/native/apply_context.h"
#include "vantrel/native/machine.h"

namespace vantrel::native {

// Value i of the record; a list recorded by an older build may be shorter, so a missing value is
// empty rather than a crash.
std::string ValueAt(const std::vector<std::string>& values, std::size_t i);
// The script engine's truth test of value i.
bool FlagAt(const std::vector<std::string>& values, std::size_t i);
// A decimal integer value (blanks around it allowed); anything else is a conversion error of the
// record, thrown so that the request ends as an unexpected error.
std::int64_t IntegerAt(const std::vector<std::string>& values, std::size_t i, std::string_view what);

std::string WithBackslash(std::string_view folder);
std::string_view FileNamePart(std::string_view path) noexcept;
bool ContainsWildcard(std::string_view text) noexcept;
bool FolderExists(Machine& machine, std::string_view folder);

}  // namespace vantrel::native
