// Expansion of "$NAME$" references.
//
// The rule: find a "$", take the text up to the next "$" as a name; when a variable of that name
// exists, replace the reference by its value and scan again from the start of that value, else
// continue at the closing "$" (which may open the next reference). The text left of the scan
// position never changes again, so it is appended to the output once, and what is still to be
// scanned is a stack of segments: the substituted values, innermost on top, over the rest of the
// input. That keeps the work linear in the size of the result.
//
// A name that is still on the segment stack when its reference has been read would be expanded
// inside its own value again, at the same point, for ever; such a reference is left as it is.
// A segment leaves the stack only when the scan needs a character beyond its end, so a reference
// closed by the last character of a value still counts as inside it.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/script/variable_manager.h"

namespace vantrel::script {

namespace {

// A plain loop: parameters are short, and the C library's memchr behind string_view::find is a
// call into another library on Windows, slower than the loop for a handful of characters.
inline std::size_t FindDollar(std::string_view text, std::size_t from = 0) noexcept {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '$') return i;
  }
  return std::string_view::npos;
}

// Nesting deeper than this is not written by hand; the limit keeps the cycle check cheap.
constexpr std::size_t kMaxExpandDepth = 256;

class SegmentReader {
 public:
  explicit SegmentReader(std::string_view root) : root_(root) {}

  // Appends the text up to the next "$" to out and consumes that "$". False at the end of the text.
  bool CopyToDollar(std::string& out) {
    for (;;) {
      std::string_view text;
      std::size_t* pos = Top(text);
      if (pos == nullptr) return false;
      const std::size_t dollar = text.find('$', *pos);
      if (dollar == std::string_view::npos) {
        out.append(text.substr(*pos));
        Pop();
        continue;
      }
      out.append(text.substr(*pos, dollar - *pos));
      *pos = dollar + 1;
      return true;
    }
  }

  // Appends the text up to the next "$" to name and leaves that "$" unread. False when the text
  // ends first.
  bool ScanName(std::string& name) {
    for (;;) {
      std::string_view text;
      std::size_t* pos = Top(text);
      if (pos == nullptr) return false;
      const std::size_t dollar = text.find('$', *pos);
      if (dollar == std::string_view::npos) {
        name.append(text.substr(*pos));
        Pop();
        continue;
      }
      name.append(text.substr(*pos, dollar - *pos));
      *pos = dollar;
      return true;
    }
  }

  void SkipDollar() {
    std::string_view text;
    std::size_t* pos = Top(text);
    if (pos != nullptr) ++*pos;
  }

  bool OnStack(std::string_view name) const {
    return std::any_of(stack_.begin(), stack_.end(), [&](const Segment& s) { return IEquals(s.name, name); });
  }
  std::size_t Depth() const noexcept { return stack_.size(); }

  void Push(std::string name, std::string text) { stack_.push_back({std::move(text), std::move(name), 0}); }

 private:
  struct Segment {
    std::string text;
    std::string name;
    std::size_t pos;
  };

  std::size_t* Top(std::string_view& text) {
    if (!stack_.empty()) {
      text = stack_.back().text;
      return &stack_.back().pos;
    }
    if (rootDone_) return nullptr;
    text = root_;
    return &rootPos_;
  }
  void Pop() {
    if (!stack_.empty()) {
      stack_.pop_back();
    } else {
      rootDone_ = true;
    }
  }

  std::string_view root_;
  std::size_t rootPos_ = 0;
  bool rootDone_ = false;
  std::vector<Segment> stack_;
};

}  // namespace

std::string TVariableManager::ExpandImpl(std::string_view text, bool quoted) const {
  const std::size_t first = FindDollar(text);
  if (first == std::string_view::npos) return std::string(text);

  // The commonest parameter is one whole reference ("$I$") to a value without references: one
  // lookup and no scan state.
  if (first == 0 && text.size() > 2 && FindDollar(text, 1) == text.size() - 1) {
    std::optional<std::string> value = TryGet(text.substr(1, text.size() - 2));
    if (!value) return std::string(text);
    if (FindDollar(*value) == std::string_view::npos) {
      if (quoted) {
        value->insert(value->begin(), '"');
        value->push_back('"');
      }
      return std::move(*value);
    }
  }

  std::string out;
  out.reserve(text.size() + 32);
  SegmentReader reader(text);
  std::size_t substitutions = 0;
  std::size_t substitutedBytes = 0;
  std::string name;
  while (reader.CopyToDollar(out)) {
    name.clear();
    if (!reader.ScanName(name)) {
      // No closing "$": the candidate is empty and the rest stays as it is.
      out += '$';
      out += name;
      break;
    }
    std::optional<std::string> value;
    if (!name.empty() && substitutions < kMaxExpandSubstitutions && reader.Depth() < kMaxExpandDepth &&
        !reader.OnStack(name)) {
      value = TryGet(name);  // the lock is taken per candidate, never for the whole text
    }
    if (value && substitutedBytes + value->size() + 2 <= kMaxExpandedBytes) {
      reader.SkipDollar();
      ++substitutions;
      substitutedBytes += value->size() + 2;
      if (quoted) {
        value->insert(value->begin(), '"');
        value->push_back('"');
      }
      reader.Push(std::move(name), std::move(*value));
      name = std::string();
    } else {
      // Not expanded: the closing "$" stays unread and may open the next reference.
      out += '$';
      out += name;
    }
  }
  return out;
}

std::string TVariableManager::Expand(std::string_view text) const { return ExpandImpl(text, false); }

std::string TVariableManager::ExpandQuoted(std::string_view text) const { return ExpandImpl(text, true); }

}  // namespace vantrel::script
