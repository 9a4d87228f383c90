#pragma once
// Integer parameters of the system query commands (registry root, result kind, folder and setting
// numbers). A text that is not a number is a conversion error of the command: the run cannot guess
// what the script meant, so it stops with the command's source line.

#include <cstdint>
#include <string_view>

namespace vantrel::script {

// The expanded parameter text as a decimal integer (optional sign, blanks around it ignored).
// Throws ScriptError naming what the number was for ("registry root", ...) and the text.
std::int64_t IntegerParameter(std::string_view text, std::string_view what);

}  // namespace vantrel::script
