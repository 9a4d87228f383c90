#pragma once
// A fatal failure of a script command. The interpreter catches it, reports the message with the
// failing command's source line and ends the run; it never crosses a thread entry or plug-in call.

#include <stdexcept>

namespace vantrel::script {

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vantrel::script
