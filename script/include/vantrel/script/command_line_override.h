#pragma once
// A NAME=VALUE argument of the launcher's command line, as the launcher reads it and the
// interpreter injects it.

#include <string>

namespace vantrel::script {

struct CommandLineOverride {
  std::string name;   // upper-cased
  std::string value;  // as typed
  bool operator==(const CommandLineOverride&) const = default;
};

}  // namespace vantrel::script
