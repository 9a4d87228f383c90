/*
 * Builds messages as "file:line: text", or "file: text" when the line is zero or less; SourceError
 * also keeps the parts apart, and SourceWarning adds "warning:".
 */
#include "vantrel/authoring/source_error.h"

namespace vantrel::authoring {

namespace {
std::string Place(const std::string& file, int line) { return line > 0 ? file + ":" + std::to_string(line) : file; }
}  // namespace

SourceError::SourceError(std::string file, int line, std::string message)
    : std::runtime_error(Place(file, line) + ": " + message),
      file_(std::move(file)),
      line_(line),
      message_(std::move(message)) {}

std::string SourceWarning::ToString() const { return Place(file, line) + ": warning: " + message; }

}  // namespace vantrel::authoring
