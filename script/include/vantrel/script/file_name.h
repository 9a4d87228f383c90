#pragma once
// File-name rules shared by the compilation pass and the media commands.

#include <string_view>

namespace vantrel::script {

// A name that Windows accepts as one path component: not empty, at most 255 characters, no control
// characters and none of \ / : * ? " < > |.
bool IsLegalFileName(std::string_view name) noexcept;

}  // namespace vantrel::script
