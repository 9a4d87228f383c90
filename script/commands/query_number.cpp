/*
 * Reads integer command parameters, throwing ScriptError instead of falling back to a default.
 */
#include "vantrel/script/commands/query_number.h"

#include <string>

#include "vantrel/script/mathematics.h"
#include "vantrel/script/script_error.h"

namespace vantrel::script {

// Only spaces and tabs are trimmed, so " 12\t" reads as 12; the error message quotes the untrimmed
// text.
std::int64_t IntegerParameter(std::string_view text, std::string_view what) {
  std::string_view digits = text;
  while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t')) digits.remove_prefix(1);
  while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t')) digits.remove_suffix(1);
  if (const auto value = ParseInt64(digits)) return *value;
  throw ScriptError("'" + std::string(text) + "' is not a valid integer value for the " + std::string(what));
}

}  // namespace vantrel::script
