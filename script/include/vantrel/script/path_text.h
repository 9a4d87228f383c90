#pragma once
// Path texts shared by every command that takes a path parameter.

#include <string>
#include <string_view>

namespace vantrel::script {

// Every "\\" becomes "\"; a text that began with "\\" keeps it (a UNC prefix survives).
std::string CollapseBackslashes(std::string_view text);

}  // namespace vantrel::script
