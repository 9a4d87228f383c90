/*
 * Table tests for the string helpers behind the text commands: ParseString, TrimControl,
 * ReplaceText and ExtractPathPart. ParseString and ReplaceText take the text twice, once as given
 * and once in a folded form in which the search runs, and they cut their result from the first.
 * The tables pass the same string twice, so only the splitting and replacing rules are tested
 * there, while the folded-form tests pass a lower-case copy.
 */
#include "vantrel/script/commands/text_strings.h"

#include <gtest/gtest.h>

namespace vantrel::script {
namespace {

// One ParseString call and the two parts it must give; count only matters to modes 2 and 3.
struct ParseCase {
  std::string source;
  std::string pattern;
  std::int32_t mode;
  std::int64_t count;
  std::string left;
  std::string right;
};

TEST(ParseStringTest, SplitsByModeAsTheTableSays) {
  // Worked example for mode 3: abcdef with count 2 puts the last two characters, ef, on the right
  // and abcd on the left; a count past the length gives everything to one side, and a negative
  // count acts like zero.
  const ParseCase cases[] = {
      // Mode 0 splits at the first occurrence, mode 1 at the last.
      {"a,b,c", ",", 0, 0, "a", "b,c"},
      {"a,b,c", ",", 1, 0, "a,b", "c"},
      {"a::b::c", "::", 0, 0, "a", "b::c"},
      {"a::b::c", "::", 1, 0, "a::b", "c"},
      {"aaa", "aa", 1, 0, "a", ""},
      {",x,", ",", 0, 0, "", "x,"},
      {",x,", ",", 1, 0, ",x", ""},
      // Not found: mode 0 keeps everything on the left, mode 1 on the right.
      {"abc", "x", 0, 0, "abc", ""},
      {"abc", "x", 1, 0, "", "abc"},
      {"abc", "", 0, 0, "abc", ""},
      {"abc", "", 1, 0, "", "abc"},
      {"", "x", 0, 0, "", ""},
      {"", "x", 1, 0, "", ""},
      // Mode 2 keeps count characters on the left.
      {"abcdef", "", 2, 2, "ab", "cdef"},
      {"abcdef", "", 2, 0, "", "abcdef"},
      {"abcdef", "", 2, 6, "abcdef", ""},
      {"abcdef", "", 2, 9, "abcdef", ""},
      {"abcdef", "", 2, -1, "", "abcdef"},
      // Mode 3 gives the right part the last count characters.
      {"abcdef", "", 3, 2, "abcd", "ef"},
      {"abcdef", "", 3, 0, "abcdef", ""},
      {"abcdef", "", 3, 6, "", "abcdef"},
      {"abcdef", "", 3, 9, "", "abcdef"},
      {"abcdef", "", 3, -1, "abcdef", ""},
      {"", "", 3, 0, "", ""},
      // Unknown modes.
      {"abc", ",", 4, 0, "", ""},
      {"abc", ",", -1, 0, "", ""},
  };
  for (const ParseCase& c : cases) {
    // Passing the source as its own folded form keeps letter case out of these cases.
    const SplitParts parts = ParseString(c.source, c.source, c.pattern, c.mode, c.count);
    EXPECT_EQ(parts.left, c.left) << c.source << " / " << c.pattern << " mode " << c.mode << " count " << c.count;
    EXPECT_EQ(parts.right, c.right) << c.source << " / " << c.pattern << " mode " << c.mode << " count " << c.count;
  }
}

TEST(ParseStringTest, CutsFromTheSourceWhatWasFoundInItsFoldedForm) {
  // =value= is found at index 3 of the folded form, so the original is cut into Key before it and
  // X after its seven characters.
  const SplitParts first = ParseString("Key=Value=X", "key=value=x", "=value=", 0, 0);
  EXPECT_EQ(first.left, "Key");
  EXPECT_EQ(first.right, "X");
  // The last -sep- in the folded form sits at index 7, so the original's -SEP- is cut out even
  // though it is spelled differently from the pattern.
  const SplitParts last = ParseString("A-Sep-b-SEP-c", "a-sep-b-sep-c", "-sep-", 1, 0);
  EXPECT_EQ(last.left, "A-Sep-b");
  EXPECT_EQ(last.right, "c");
}

TEST(TrimControlTest, RemovesBlanksAndControlCharactersAtBothEndsOnly) {
  EXPECT_EQ(TrimControl(" \t a  b \r\n"), "a  b");
  EXPECT_EQ(TrimControl("\x01x\x1f"), "x");
  EXPECT_EQ(TrimControl(" \t\r\n"), "");
  EXPECT_EQ(TrimControl(""), "");
  EXPECT_EQ(TrimControl("\xE9 "), "\xE9");  // 8-bit letters are text, not control characters
}

struct ReplaceCase {
  std::string text;
  std::string search;
  std::string replacement;
  bool all;
  std::string expected;
};

TEST(ReplaceTextTest, ReplacesFirstOrEveryOccurrence) {
  // Matches are taken left to right without overlap: in aaa the first aa becomes b and the lone a
  // that is left stays, giving ba.
  const ReplaceCase cases[] = {
      {"a-b-c", "-", "+", false, "a+b-c"},
      {"a-b-c", "-", "+", true, "a+b+c"},
      {"a-b-c", "-", "", true, "abc"},
      {"aaa", "aa", "b", true, "ba"},
      {"ab", "a", "aa", true, "aab"},  // a replacement is never searched again
      {"abc", "x", "y", true, "abc"},
      {"abc", "", "y", true, "abc"},
      {"", "a", "b", true, ""},
      {"a$NEWLINE$b", "$NEWLINE$", " ", false, "a b"},
  };
  for (const ReplaceCase& c : cases) {
    EXPECT_EQ(ReplaceText(c.text, c.text, c.search, c.replacement, c.all), c.expected)
        << c.text << " / " << c.search << " -> " << c.replacement;
  }
}

TEST(ReplaceTextTest, ComparesFoldedFormsAndKeepsTheRestOfTheText) {
  // The search text is given in folded form, so every spelling of hello in the original is
  // replaced, while the text between the matches stays as written.
  EXPECT_EQ(ReplaceText("Hello HELLO hello", "hello hello hello", "hello", "x", true), "x x x");
  EXPECT_EQ(ReplaceText("Hello HELLO", "hello hello", "hello", "x", false), "x HELLO");
}

struct PathCase {
  std::string path;
  std::int32_t part;
  std::string expected;
};

TEST(ExtractPathPartTest, GivesEachPart) {
  const std::string full = "C:\\Program Files\\App\\setup.tar.gz";
  const PathCase cases[] = {
      {full, 0, "setup.tar.gz"},
      {full, 1, "setup.tar"},
      {full, 2, "gz"},
      {full, 3, "C:\\Program Files\\App\\"},
      {full, 4, "C:\\Program Files\\"},
      {full, 5, "C:\\"},
      {full, 6, full},
      {full, 7, full},
      {full, -1, full},
      // No extension, no folder, no drive.
      {"C:\\readme", 2, ""},
      {"C:\\readme", 1, "readme"},
      {"file.txt", 3, ""},
      {"file.txt", 4, ""},
      {"file.txt", 5, ""},
      {"dir\\file.txt", 4, ""},
      {".profile", 1, ""},
      {".profile", 2, "profile"},
      {"C:\\dir.d\\file", 2, ""},
      // A folder path with its trailing backslash.
      {"C:\\dir\\sub\\", 0, ""},
      {"C:\\dir\\sub\\", 3, "C:\\dir\\sub\\"},
      {"C:\\dir\\sub\\", 4, "C:\\dir\\"},
      // A root is its own parent.
      {"C:\\file.txt", 4, "C:\\"},
      {"C:file.txt", 3, "C:\\"},
      {"C:file.txt", 0, "file.txt"},
      // Shares.
      {"\\\\server\\share\\dir\\file.txt", 5, "\\\\server\\share\\"},
      {"\\\\server\\share\\dir\\file.txt", 3, "\\\\server\\share\\dir\\"},
      {"\\\\server\\share\\dir\\file.txt", 4, "\\\\server\\share\\"},
      {"\\\\server\\share\\file.txt", 4, "\\\\server\\share\\"},
      {"\\\\server\\share", 5, "\\\\server\\share\\"},
      // Part 6 replaces every pair, the leading one too, in one pass.
      {"\\\\server\\share\\dir\\file.txt", 6, "\\server\\share\\dir\\file.txt"},
      {"a\\\\\\b", 6, "a\\\\b"},
      {"a\\\\\\\\b", 6, "a\\\\b"},
      {"", 0, ""},
      {"", 3, ""},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(ExtractPathPart(c.path, c.part), c.expected) << c.path << " part " << c.part;
  }
}

}  // namespace
}  // namespace vantrel::script
