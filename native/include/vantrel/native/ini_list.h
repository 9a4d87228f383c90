#pragma once
// INI values used as lists ("a, b, c"): the rules that "Edit INI File" (operation 4) and the undo
// operation "Remove INI Entry" share for taking one item out again.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::native {

// Values are read through a 266240-byte buffer: longer values are seen cut to this many bytes.
inline constexpr std::size_t kIniValueLimit = 266239;
std::string CutIniValue(std::string value);

struct IniListRemoval {
  enum class Kind { kUnchanged, kChanged, kDeleteKey };
  Kind kind = Kind::kUnchanged;
  std::string value;  // the new value when kChanged
};

// Takes item out of current: the first of item + ", ", item + ",", ", " + item and "," + item
// found (case-insensitive) is removed; when none is there, a current value that is item itself
// (blanks around it ignored) means the key goes. A current value that does not contain item is
// left alone.
IniListRemoval RemoveFromIniList(std::string_view current, std::string_view item);

}  // namespace vantrel::native
