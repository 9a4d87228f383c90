#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "vantrel/script/ascii.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script {
namespace {

class Expansion : public ::testing::Test {
 protected:
  void SetUp() override {
    store.Set("B", "x");
    store.Set("EMPTY", "");
    store.Set("PTR", "$B$");    // a reference inside a value
    store.Set("HALF", "$B");    // completed by the text after the reference
    store.Set("P", "C:\\Program Files\\App");
  }
  TVariableManager store;
};

TEST_F(Expansion, Table) {
  struct {
    std::string_view text;
    std::string_view expected;
  } cases[] = {
      {"no dollar", "no dollar"},
      {"a$B$c", "axc"},
      {"$b$", "x"},                    // names fold case
      {"$B$$B$", "xx"},
      {"$UNDEFINED$", "$UNDEFINED$"},
      {"$", "$"},
      {"a$", "a$"},
      {"$$", "$$"},
      {"$$B$", "$x"},                  // the empty candidate stays, its second "$" opens the next
      {"$U$B$", "$Ux"},                // the closing "$" of an undefined name opens the next
      {"$EMPTY$|", "|"},
      {"$PTR$", "x"},                  // rescan from the start of the value
      {"$HALF$$", "x"},                // ... which may close with the text after it
      {"cost $5 and $B$", "cost $5 and x"},
      {"$B", "$B"},
  };
  for (const auto& c : cases) EXPECT_EQ(store.Expand(c.text), c.expected) << c.text;
}

TEST_F(Expansion, QuotedEnclosesEverySubstitution) {
  EXPECT_EQ(store.ExpandQuoted("run $P$"), "run \"C:\\Program Files\\App\"");
  EXPECT_EQ(store.ExpandQuoted("$B$ < $UNDEFINED$"), "\"x\" < $UNDEFINED$");
  // The rescan sees the quote first, then the reference inside the value.
  EXPECT_EQ(store.ExpandQuoted("$PTR$"), "\"\"x\"\"");
}

TEST_F(Expansion, SelfReferencesStopWhereTheCycleWouldRestart) {
  store.Set("SELF", "x$SELF$");
  store.Set("A", "a$C$");
  store.Set("C", "c$A$");
  store.Set("LOOP", "$LOOP");  // closed by the text after it: shrinks, so it ends by itself
  EXPECT_EQ(store.Expand("$SELF$"), "x$SELF$");
  EXPECT_EQ(store.Expand("[$SELF$]"), "[x$SELF$]");
  EXPECT_EQ(store.Expand("$A$"), "ac$A$");
  EXPECT_EQ(store.Expand("$C$"), "ca$C$");
  EXPECT_EQ(store.Expand("$LOOP$$$"), "$LOOP");
  // A name may appear again once its own value has been left.
  store.Set("TWICE", "$B$-$B$");
  EXPECT_EQ(store.Expand("$TWICE$ $TWICE$"), "x-x x-x");
}

TEST_F(Expansion, ExponentialValuesStopAtTheBudget) {
  // Each level refers twice to the next: 2^40 copies under the plain rule.
  auto name = [](int level) {
    std::string n(1, 'L');
    n += std::to_string(level);
    return n;
  };
  for (int level = 0; level < 40; ++level) {
    std::string ref(1, '$');
    ref += name(level + 1);
    ref += '$';
    store.Set(name(level), ref + ref);
  }
  store.Set("L40", "0123456789");
  const std::string out = store.Expand("$L0$");
  EXPECT_LE(out.size(), kMaxExpandedBytes + 8);
  EXPECT_NE(out.find("$L"), std::string::npos);  // the rest stays unexpanded
}

// The rule exactly as written, in place, with a step limit: nullopt when the limit is hit.
std::optional<std::string> ReferenceExpand(const std::map<std::string, std::string>& vars, std::string text) {
  std::size_t p = 0;
  for (int steps = 0; steps < 2000; ++steps) {
    const std::size_t a = text.find('$', p);
    if (a == std::string::npos) return text;
    const std::size_t b = text.find('$', a + 1);
    const std::string name = b == std::string::npos ? std::string() : text.substr(a + 1, b - a - 1);
    auto it = vars.find(AsciiToUpper(name));
    if (!name.empty() && it != vars.end()) {
      text.replace(a, b - a + 1, it->second);
      p = a;
      if (text.size() > 100000) return std::nullopt;
    } else {
      p = a + name.size() + 1;
    }
  }
  return std::nullopt;
}

TEST(ExpansionDifferential, MatchesThePlainRuleWheneverThatEnds) {
  const std::uint32_t seed = 20240611;
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  const char* pieces[] = {"$", "A", "B", "c", "$A$", "$B$", "$C$", "$D$", "x", "$$", " "};
  auto randomText = [&](int maxPieces) {
    std::string s;
    const int n = std::uniform_int_distribution<int>(0, maxPieces)(rng);
    for (int i = 0; i < n; ++i) s += pieces[std::uniform_int_distribution<int>(0, 10)(rng)];
    return s;
  };
  int compared = 0;
  for (int round = 0; round < 3000; ++round) {
    TVariableManager store;
    std::map<std::string, std::string> vars;
    for (const char* name : {"A", "B", "C"}) {
      if (rng() % 4 == 0) continue;  // sometimes undefined
      const std::string value = randomText(3);
      vars[name] = value;
      store.Set(AsciiToLower(name), value);
    }
    const std::string text = randomText(6);
    const auto expected = ReferenceExpand(vars, text);
    if (!expected) continue;  // endless under the plain rule; covered by the cycle tests
    ASSERT_EQ(store.Expand(text), *expected) << "text '" << text << "' A='" << vars["A"] << "' B='" << vars["B"]
                                             << "' C='" << vars["C"] << "'";
    ++compared;
  }
  EXPECT_GT(compared, 2000);
}

}  // namespace
}  // namespace vantrel::script
