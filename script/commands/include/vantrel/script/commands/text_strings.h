#pragma once
// The string and path rules of the text commands, on texts the handlers have already expanded.
//
// Positions follow the script language's 1-based character positions; a part that would start
// before the first character starts at the first one, a part past the end is empty.

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::script {

struct SplitParts {
  std::string left;
  std::string right;
};

// "Parse String" modes.
enum class ParseMode : std::int32_t {
  kFirst = 0,      // split at the first occurrence of the pattern
  kLast = 1,       // split at the last occurrence
  kKeepLeft = 2,   // the left part keeps count characters
  kKeepRight = 3,  // the right part receives the last count characters
};

// Splits source. The modes that search compare searchSource with searchPattern: source and
// pattern themselves, or their lower-case forms when case is ignored (the case mapping keeps
// lengths, so a position found there holds in source). An empty pattern is never found. The
// counting modes take count instead. An unknown mode gives two empty parts.
SplitParts ParseString(std::string_view source, std::string_view searchSource, std::string_view searchPattern,
                       std::int32_t mode, std::int64_t count);

// Removes blanks and control characters (every byte up to 0x20) from both ends.
std::string TrimControl(std::string_view text);

// Replaces the first occurrence of search in text, or every one (left to right, never inside a
// replacement). foldedText and foldedSearch are what is compared: text and search themselves, or
// their case-mapped forms of the same lengths. An empty search text replaces nothing.
std::string ReplaceText(std::string_view text, std::string_view foldedText, std::string_view foldedSearch,
                        std::string_view replacement, bool all);

// "Extract Path" parts.
enum class PathPart : std::int32_t {
  kFileName = 0,         // name with extension
  kBaseName = 1,         // name without extension
  kExtension = 2,        // extension without its "."
  kFolder = 3,           // folder with a trailing backslash
  kParentFolder = 4,     // the folder's parent with a trailing backslash (a root is its own parent)
  kDrive = 5,            // "C:\" or "\\server\share\"
  kSingleBackslashes = 6 // every "\\" replaced by "\"
};

// The part of path; an unknown part number gives path unchanged. Parts that do not exist (no
// folder, no drive, no extension) are empty.
std::string ExtractPathPart(std::string_view path, std::int32_t part);

}  // namespace vantrel::script
