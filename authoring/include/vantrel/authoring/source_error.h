#pragma once
// Faults in the author's input and in the build, with the place they come from.

#include <stdexcept>
#include <string>

namespace vantrel::authoring {

// A fault in the project: what() is "file:line: message" (line counted from 1; without a line,
// "file: message").
class SourceError : public std::runtime_error {
 public:
  SourceError(std::string file, int line, std::string message);
  const std::string& File() const noexcept { return file_; }
  int Line() const noexcept { return line_; }  // from 1; 0 when the fault has no line
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string file_;
  int line_;
  std::string message_;
};

// Something that builds but is probably not what the author meant.
struct SourceWarning {
  std::string file;
  int line = 0;  // from 1; 0 when the warning has no line
  std::string message;
  std::string ToString() const;  // "file:line: warning: message"
};

// A failure of the build itself: an unreadable stub, an unwritable output folder...
class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vantrel::authoring
