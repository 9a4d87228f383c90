#pragma once
// The one gate every entry path passes before it names a file: at listing, at extraction, and for
// the names a caller asks for. Both separators are accepted; the result uses "\".

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::archive {

struct EntryPath {
  std::string path;          // "\"-separated, no leading or trailing separator, no "." parts
  bool isDirectory = false;  // the name ended with a separator
};

// nullopt when the name is empty, absolute ("\", "/", "\\server"), carries a drive or any other
// colon (a drive, or an alternate data stream), holds control characters, or has a part made only
// of dots and blanks other than "." (".." climbs out; Windows trims "... " to ".." as well).
std::optional<EntryPath> NormaliseEntryPath(std::string_view name);

// ASCII case folding for matching requested names the way Windows matches file names.
std::string FoldCase(std::string_view text);

}  // namespace vantrel::archive
