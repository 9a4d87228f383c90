/*
 * Checks the comma-separated list format both ways. ToCommaText writes a list, ParseCommaText
 * reads any text forgivingly, and TryParseCommaText reads strictly, returning nullopt on malformed
 * text. Fixed tables pin the exact texts, and a seeded random round trip requires both readers to
 * give back every list the writer produced.
 */
#include "vantrel/script/comma_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace vantrel::script {
namespace {

using Items = std::vector<std::string>;

// Each case checks the writer and both readers. An empty list writes as empty text, so a single
// empty item needs a quoted pair to stay distinct, while two empty items need only the comma;
// blanks, commas, quotes and control characters force quotes, and inner quotes are doubled.
TEST(CommaText, WritesQuotesOnlyWhereNeeded) {
  const struct {
    Items items;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"", ""}, ","},
      {{"a", "b"}, "a,b"},
      {{"a", "", "b"}, "a,,b"},
      {{"with blank"}, "\"with blank\""},
      {{"a,b"}, "\"a,b\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"line\r\nbreak", "tab\t"}, "\"line\r\nbreak\",\"tab\t\""},
      {{"C:\\Program Files\\App\\", "$TARGETDIR$"}, "\"C:\\Program Files\\App\\\",$TARGETDIR$"},
      {{"\xE9t\xE9"}, "\xE9t\xE9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToCommaText(c.items), c.text);
    EXPECT_EQ(ParseCommaText(c.text), c.items) << c.text;
    EXPECT_EQ(TryParseCommaText(c.text), c.items) << c.text;
  }
}

// The first three of these texts are refused by the strict reader below.
TEST(CommaText, ForgivingReaderAcceptsWhatOthersWrite) {
  const struct {
    std::string text;
    Items items;
  } cases[] = {
      {"  a , b  ", {"a", "b"}},
      {"a b", {"a", "b"}},  // a blank ends an unquoted item
      {"a,", {"a", ""}},
      {",a", {"", "a"}},
      {"\"open", {"open"}},
      {"\"x\"y", {"x", "y"}},
      {"a\"b", {"a\"b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCommaText(c.text), c.items) << c.text;
}

TEST(CommaText, StrictReaderRejectsMalformedText) {
  // The last text, two quoted items joined only by a blank, is refused here as well.
  for (const std::string text : {"\"open", "\"x\"y", "a b", "\"a\" \"b\""}) {
    EXPECT_EQ(TryParseCommaText(text), std::nullopt) << text;
  }
}

TEST(CommaText, RandomListsReadBackUnchanged) {
  const unsigned seed = 20240611;
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  // The NUL is appended separately because a string literal would end at it.
  const std::string alphabet = std::string("ab ,\"\r\n\t$\\=") + '\0' + "\x7f\xff";
  for (int round = 0; round < 2000; ++round) {
    Items items(random() % 6);
    for (auto& item : items) {
      const std::size_t length = random() % 8;
      for (std::size_t i = 0; i < length; ++i) item += alphabet[random() % alphabet.size()];
    }
    const std::string text = ToCommaText(items);
    // ASSERT stops at the first failing round, so the printed seed and round number give one list
    // to reproduce.
    ASSERT_EQ(TryParseCommaText(text), items) << "round " << round;
    ASSERT_EQ(ParseCommaText(text), items) << "round " << round;
  }
}

}  // namespace
}  // namespace vantrel::script
