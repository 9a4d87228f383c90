#include "vantrel/script/commands/text_strings.h"

#include <algorithm>

namespace vantrel::script {

namespace {

// count characters of s from the 1-based position index; an index before the first character
// counts from the first one, and whatever lies past the end is left out.
std::string_view Copy(std::string_view s, std::int64_t index, std::int64_t count) {
  if (index < 1) index = 1;
  const auto length = static_cast<std::int64_t>(s.size());
  if (index > length || count <= 0) return {};
  return s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(std::min(count, length - index + 1)));
}

// A drive ("C:") or a share ("\\server\share") at the start of the path; empty when it has none.
std::string_view Drive(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // Up to the backslash that ends the share name.
    std::size_t separators = 0;
    for (std::size_t i = 2; i < path.size(); ++i) {
      if (path[i] == '\\' && ++separators == 2) return path.substr(0, i);
    }
    return path;
  }
  return {};
}

// Everything up to and including the last backslash or drive colon.
std::string_view FolderOf(std::string_view path) {
  const std::size_t last = path.find_last_of("\\:");
  return last == std::string_view::npos ? std::string_view{} : path.substr(0, last + 1);
}

std::string_view NameOf(std::string_view path) {
  const std::size_t last = path.find_last_of("\\:");
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

// The position of the extension's "." in a file name, or npos.
std::size_t ExtensionDot(std::string_view name) { return name.rfind('.'); }

std::string WithBackslash(std::string_view folder) {
  std::string result(folder);
  if (!result.empty() && result.back() != '\\') result += '\\';
  return result;
}

std::string ParentFolder(std::string_view path) {
  const std::string folder = WithBackslash(FolderOf(path));
  if (folder.empty() || folder == "\\" || folder == WithBackslash(Drive(folder))) return folder;
  return WithBackslash(FolderOf(std::string_view(folder).substr(0, folder.size() - 1)));
}

}  // namespace

SplitParts ParseString(std::string_view source, std::string_view searchSource, std::string_view searchPattern,
                       std::int32_t mode, std::int64_t count) {
  const auto length = static_cast<std::int64_t>(source.size());
  const auto patternLength = static_cast<std::int64_t>(searchPattern.size());
  // The left part is the first (p - d) characters, the right part starts at p + k.
  std::int64_t p = 0;
  std::int64_t k = 1;
  std::int64_t d = 1;
  switch (static_cast<ParseMode>(mode)) {
    case ParseMode::kFirst: {
      const std::size_t at = searchPattern.empty() ? std::string_view::npos : searchSource.find(searchPattern);
      p = at == std::string_view::npos ? length + 1 : static_cast<std::int64_t>(at) + 1;
      k = patternLength;
      break;
    }
    case ParseMode::kLast: {
      const std::size_t at = searchPattern.empty() ? std::string_view::npos : searchSource.rfind(searchPattern);
      if (at == std::string_view::npos) {
        p = 1;
        k = 0;
      } else {
        p = static_cast<std::int64_t>(at) + 1;
        k = patternLength;
      }
      break;
    }
    case ParseMode::kKeepLeft:
    case ParseMode::kKeepRight:
      d = 0;
      p = static_cast<ParseMode>(mode) == ParseMode::kKeepLeft ? count : length - count;
      // Nothing kept on the left: the whole text goes right. (Asking for the last "length"
      // characters lands here too, and gives them all.)
      if (p == 0) {
        p = 1;
        d = 1;
        k = -1;
      }
      break;
    default:
      return {};
  }
  return {std::string(Copy(source, 1, p - d)), std::string(Copy(source, p + k, length))};
}

std::string TrimControl(std::string_view text) {
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

std::string ReplaceText(std::string_view text, std::string_view foldedText, std::string_view foldedSearch,
                        std::string_view replacement, bool all) {
  if (foldedSearch.empty()) return std::string(text);
  std::string result;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = foldedText.find(foldedSearch, from);
    if (at == std::string_view::npos || at > text.size()) break;
    result.append(text.substr(from, at - from));
    result.append(replacement);
    from = std::min(at + foldedSearch.size(), text.size());
    if (!all) break;
  }
  result.append(text.substr(from));
  return result;
}

std::string ExtractPathPart(std::string_view path, std::int32_t part) {
  switch (static_cast<PathPart>(part)) {
    case PathPart::kFileName:
      return std::string(NameOf(path));
    case PathPart::kBaseName: {
      const std::string_view name = NameOf(path);
      return std::string(name.substr(0, ExtensionDot(name)));
    }
    case PathPart::kExtension: {
      const std::string_view name = NameOf(path);
      const std::size_t dot = ExtensionDot(name);
      return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
    }
    case PathPart::kFolder:
      return WithBackslash(FolderOf(path));
    case PathPart::kParentFolder:
      return ParentFolder(path);
    case PathPart::kDrive:
      return WithBackslash(Drive(path));
    case PathPart::kSingleBackslashes: {
      std::string result;
      result.reserve(path.size());
      for (std::size_t i = 0; i < path.size(); ++i) {
        result += path[i];
        if (path[i] == '\\' && i + 1 < path.size() && path[i + 1] == '\\') ++i;
      }
      return result;
    }
  }
  return std::string(path);
}

}  // namespace vantrel::script
