/*
 * Tests how text is cut into lines, both by TextLineReader pulling from a source and by
 * SplitTextLines on a whole string, and how InsertLineAtTop rewrites a file's text. ReadAll drains
 * a ChunkedTextSource that hands out the content a few bytes at a time, so a CRLF split across two
 * chunks must still count as one break. Every case is run through both functions, and the two must
 * agree.
 */
#include "vantrel/script/commands/text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "fake_text_system.h"

namespace vantrel::script {
namespace {

using testing::ChunkedTextSource;

std::vector<std::string> ReadAll(const std::string& content, std::size_t chunk) {
  TextLineReader reader(std::make_unique<ChunkedTextSource>(content, chunk));
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  return lines;
}

struct LinesCase {
  std::string content;
  std::vector<std::string> lines;
};

TEST(TextLinesTest, EndsLinesAtLineFeedOrCarriageReturnLineFeed) {
  const LinesCase cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\n", {"one"}},
      {"one\n", {"one"}},
      {"one\r\ntwo\nthree", {"one", "two", "three"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {"tail\r", {"tail"}},
      {"in\rside\r\n", {"in\rside"}},
  };
  for (const LinesCase& c : cases) {
    // A chunk of 1 splits every CRLF across two reads, while 65536 hands over the whole content at
    // once.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{65536}}) {
      EXPECT_EQ(ReadAll(c.content, chunk), c.lines) << "content " << ::testing::PrintToString(c.content) << " chunk "
                                                    << chunk;
    }
    EXPECT_EQ(SplitTextLines(c.content), c.lines) << ::testing::PrintToString(c.content);
  }
}

TEST(TextLinesTest, RandomFilesReadBackLineForLine) {
  // The seed is fixed and printed so that any failing round can be run again exactly.
  const unsigned seed = 20240607;
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> lines(random() % 12);
    std::string content;
    bool finalBreak = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::size_t length = random() % 40;
      for (std::size_t j = 0; j < length; ++j) {
        char c = static_cast<char>(random() % 256);
        // A break character inside a line would end it early, so any such byte is replaced with x.
        if (c == '\n' || c == '\r') c = 'x';
        lines[i] += c;
      }
      content += lines[i];
      const bool last = i + 1 == lines.size();
      // Every line but the last is followed by a break; the last one gets a break only half the
      // time.
      finalBreak = !last || random() % 2 == 0;
      if (finalBreak) content += random() % 2 == 0 ? "\r\n" : "\n";
    }
    // An empty last line without a line break of its own is no line at all.
    if (!lines.empty() && lines.back().empty() && !finalBreak) lines.pop_back();
    const std::size_t chunk = 1 + random() % 7;
    ASSERT_EQ(ReadAll(content, chunk), lines) << "round " << round << " chunk " << chunk;
    ASSERT_EQ(SplitTextLines(content), lines) << "round " << round;
  }
}

TEST(TextLinesTest, ReadRemainingJoinsWhatIsLeftWithTheSeparator) {
  TextLineReader reader(std::make_unique<ChunkedTextSource>("one\r\ntwo\r\n\r\nfour", 3));
  EXPECT_EQ(reader.ReadLine(), "one");
  EXPECT_EQ(reader.ReadRemaining("$NEWLINE$"), "two$NEWLINE$$NEWLINE$four");
  EXPECT_TRUE(reader.AtEnd());
  // After the end, both kinds of read give an empty string rather than failing.
  EXPECT_EQ(reader.ReadRemaining("|"), "");
  EXPECT_EQ(reader.ReadLine(), "");
}

TEST(TextLinesTest, InsertLineAtTopRewritesEveryLineWithCarriageReturnLineFeed) {
  // Even text without a final break comes back with CRLF after every line, the new one included.
  EXPECT_EQ(InsertLineAtTop("", "new"), "new\r\n");
  EXPECT_EQ(InsertLineAtTop("a\nb", "new"), "new\r\na\r\nb\r\n");
  EXPECT_EQ(InsertLineAtTop("a\r\n\r\nb\r\n", "new"), "new\r\na\r\n\r\nb\r\n");
  EXPECT_EQ(InsertLineAtTop("a", ""), "\r\na\r\n");
}

}  // namespace
}  // namespace vantrel::script
