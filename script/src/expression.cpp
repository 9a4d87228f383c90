/*
 * Evaluates a small boolean language of quoted comparisons joined by and/or and grouped with
 * parentheses, returning the result text, "ERROR", or an empty string. EvaluateExpressionText
 * wraps the input in parentheses so one Parser pass handles it as a group. Parser works by
 * recursive descent with a cursor and a nesting counter. The command entry points expand variables
 * into the expression first and store the result text in a variable.
 */
#include "vantrel/script/expression.h"

#include <algorithm>

namespace vantrel::script {

namespace {

// Deeper nesting is not written by hand; the limit keeps the recursion off the end of the stack.
constexpr int kMaxNesting = 200;

// An optional sign followed by at least one digit, with no length limit; "+" alone is not a
// number.
bool IsNumber(std::string_view text) noexcept {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// -1, 0 or 1 for two texts that pass IsNumber, compared as integers of any length.
int CompareNumbers(std::string_view a, std::string_view b) noexcept {
  auto split = [](std::string_view t, bool& negative) {
    negative = t.front() == '-';
    if (t.front() == '+' || t.front() == '-') t.remove_prefix(1);
    const std::size_t first = t.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : t.substr(first);
  };
  bool negA = false;
  bool negB = false;
  std::string_view magA = split(a, negA);
  std::string_view magB = split(b, negB);
  if (magA.empty()) negA = false;  // -0 is 0
  if (magB.empty()) negB = false;
  if (negA != negB) return negA ? -1 : 1;
  int byMagnitude = 0;
  if (magA.size() != magB.size()) {
    byMagnitude = magA.size() < magB.size() ? -1 : 1;
  } else {
    const int c = magA.compare(magB);
    byMagnitude = c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Example: "-007" against "-12" gives magnitudes "7" and "12"; the shorter is smaller, and
  // negating for the sign gives 1, so -7 > -12.
  return negA ? -byMagnitude : byMagnitude;
}

int CompareText(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Recursive descent over the enclosed text. On failure pos_ stands after the token that failed,
// which decides between "ERROR" (text left over) and the empty result (failed at the end).
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The whole text is one Term, and the added parentheses make it a group; an unterminated final
  // token, such as a missing closing quote, leaves pos_ at the end and gives the empty result.
  std::string Run() {
    bool value = false;
    const bool ok = Term(value);
    if (!ok) return AtEnd() ? std::string() : std::string("ERROR");
    if (!AtEnd()) return "ERROR";
    return std::string(BoolText(value));
  }

 private:
  bool AtEnd() const noexcept { return pos_ >= text_.size(); }
  void SkipBlanks() noexcept {
    while (!AtEnd() && text_[pos_] == ' ') ++pos_;
  }
  // The run of characters up to the next blank or double quote.
  std::string_view Word() noexcept {
    const std::size_t start = pos_;
    while (!AtEnd() && text_[pos_] != ' ' && text_[pos_] != '"') ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // Operators apply left to right with no precedence: a or b and c means (a or b) and c. Both
  // sides are always parsed and evaluated.
  bool Expression(bool& value) {
    if (!Term(value)) return false;
    for (;;) {
      SkipBlanks();
      if (AtEnd() || text_[pos_] == ')') return true;
      const std::string_view op = Word();
      if (op != "and" && op != "or") return false;
      bool next = false;
      if (!Term(next)) return false;
      value = op == "and" ? (value && next) : (value || next);
    }
  }

  bool Term(bool& value) {
    SkipBlanks();
    if (AtEnd()) return false;
    if (text_[pos_] == '(') {
      ++pos_;
      if (++depth_ > kMaxNesting) return false;
      const bool ok = Expression(value);
      --depth_;
      if (!ok || AtEnd()) return false;
      ++pos_;  // the expression stopped before ")"
      return true;
    }
    if (text_[pos_] == '"') return Comparison(value);
    // Consumes the bad token so that pos_ decides between "ERROR" and the empty result.
    Word();
    return false;
  }

  bool Operand(std::string& out) {
    ++pos_;  // opening quote
    for (;;) {
      const std::size_t quote = text_.find('"', pos_);
      if (quote == std::string_view::npos) {
        pos_ = text_.size();
        return false;
      }
      out.append(text_.substr(pos_, quote - pos_));
      // Two quotes in a row inside an operand stand for one literal quote.
      if (quote + 1 < text_.size() && text_[quote + 1] == '"') {
        out += '"';
        pos_ = quote + 2;
        continue;
      }
      pos_ = quote + 1;
      return true;
    }
  }

  bool Comparison(bool& value) {
    std::string left;
    std::string right;
    if (!Operand(left)) return false;
    SkipBlanks();
    const std::string_view op = Word();
    if (op != "=" && op != "<>" && op != "<=" && op != "<" && op != ">=" && op != ">") return false;
    SkipBlanks();
    if (AtEnd()) return false;
    if (text_[pos_] != '"') {
      Word();
      return false;
    }
    if (!Operand(right)) return false;
    // Numeric order applies only when both operands are integers: "10" > "9", but "10" < "9a"
    // because text compares '1' with '9' by byte value.
    const int c = IsNumber(left) && IsNumber(right) ? CompareNumbers(left, right) : CompareText(left, right);
    if (op == "=") value = c == 0;
    else if (op == "<>") value = c != 0;
    else if (op == "<=") value = c <= 0;
    else if (op == "<") value = c < 0;
    else if (op == ">=") value = c >= 0;
    else value = c > 0;
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

std::string EvaluateExpressionText(std::string_view text) {
  std::string enclosed;
  enclosed.reserve(text.size() + 2);
  enclosed += '(';
  enclosed += text;
  enclosed += ')';
  return Parser(enclosed).Run();
}

// Treats every '$' as a quote so an unexpanded expression can be checked; only an "ERROR" result
// counts as bad syntax, so text failing right at its end passes.
bool ExpressionSyntaxOk(std::string_view rawExpression) {
  std::string text(rawExpression);
  std::replace(text.begin(), text.end(), '$', '"');
  return EvaluateExpressionText(text) != "ERROR";
}

void RunEvaluateExpression(std::string_view expression, std::string_view resultVariable, TVariableManager& store) {
  static const std::string kContext = std::string(kEvaluateExpressionCommand) + " Action";
  const std::string_view name = VariableName(resultVariable);
  if (!store.Exists(name)) store.Initialise(name, "", kContext);
  // The expression is expanded with ExpandQuoted before parsing, and the stored result is whatever
  // text the parser returns, including "ERROR" or an empty string.
  store.Assign(name, EvaluateExpressionText(store.ExpandQuoted(expression)), kContext);
}

void RunEvaluateExpression(const CompiledScript& script, std::size_t commandIndex, TVariableManager& store) {
  // Parameter 1 holds the expression and parameter 2 the result variable.
  RunEvaluateExpression(script.Parameter(commandIndex, 1), script.Parameter(commandIndex, 2), store);
}

}  // namespace vantrel::script
