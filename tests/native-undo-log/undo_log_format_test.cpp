// The line format of the four undo log files: plain lines stay byte for byte what other readers of
// the format expect, a line break inside data never splits a record, and a file torn in the middle
// of an append reads as its whole lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <stdexcept>

#include "vantrel/native/undo_log.h"
#include "vantrel/script/comma_text.h"

namespace vantrel::native {
namespace {

using script::ParseCommaText;
using script::ToCommaText;
using Items = std::vector<std::string>;

std::size_t CountOf(std::string_view text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t pos = text.find(what); pos != std::string_view::npos; pos = text.find(what, pos + what.size())) {
    ++count;
  }
  return count;
}

TEST(UndoLogFormatTest, FieldsWithoutLineBreaksAreWrittenAsTheyAre) {
  // Everything the engine writes into a field without a line break, including texts that hold the
  // escape's own characters.
  const std::string fields[] = {
      "",
      "Delete Registry",
      "-2147483646,Software\\Acme,,Software\\Acme",
      ToCommaText({"C:\\Program Files\\Acme\\a b.txt"}),
      ToCommaText({ToCommaText({"C:\\x.ini", "Sec tion", "key", ""})}),
      ToCommaText({"say \"hi\"", "tab\there", ",", ""}),
      ToCommaText({"#13", "\"#10\"", "a\"#13\"b"}),
      "#13#10",
      "\"\"#",  // not comma text at all, and no escape either
      "102912",
      "x64",
  };
  for (const auto& field : fields) {
    EXPECT_EQ(EncodeLogLine(field), field);
    EXPECT_EQ(DecodeLogLine(field), field);
  }
}

TEST(UndoLogFormatTest, LineBreaksBecomeCodesBetweenQuotedRuns) {
  const struct {
    std::string field;
    std::string line;
  } cases[] = {
      {ToCommaText({"x", "one\r\ntwo"}), "x,\"one\"#13#10\"two\""},
      {ToCommaText({"\r\ntail"}), "\"\"#13#10\"tail\""},
      {ToCommaText({"end\r"}), "\"end\"#13"},
      {ToCommaText({"lone\nLF", "", "say \"hi\"\r\n"}), "\"lone\"#10\"LF\",,\"say \"\"hi\"\"\"#13#10"},
      {ToCommaText({"a\r\n\r\nb", "c d"}), "\"a\"#13#10#13#10\"b\",\"c d\""},
      // Nested data: the outer list's one item holds the inner line break.
      {ToCommaText({ToCommaText({"C:\\a.ini", "S", "k", "v\r\nw"})}), "\"C:\\a.ini,S,k,\"\"v\"#13#10\"w\"\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeLogLine(c.field), c.line);
    EXPECT_EQ(DecodeLogLine(c.line), c.field) << c.line;
  }
}

TEST(UndoLogFormatTest, NastyDataRoundTripsThroughTheFileWithOneLinePerRecord) {
  const Items lists[] = {
      {"CR\rLF\nCRLF\r\n"},
      {"\r\n"},
      {"\r", "\n", ""},
      {"", ""},
      {""},
      {"quote\"\r\n\"", ",", " blank ", "a,b\r\nc,d"},
      {"#13", "\"#10\"", "x\"#13\"y\r\n"},
      {std::string("\t\x01\x7f\xff\r\n\0", 8)},
      {ToCommaText({"inner\r\n", "list, with \"quotes\""}), "outer\r\n"},
      {ToCommaText({ToCommaText({"deep\r\n", ""})})},
  };
  for (const auto& items : lists) {
    for (const std::string& data : {ToCommaText(items), ToCommaText({ToCommaText(items)})}) {
      const std::string text = FormatLogLines({data, "next"});
      EXPECT_EQ(CountOf(text, "\r\n"), 2u) << data;
      EXPECT_EQ(CountOf(text, "\r") + CountOf(text, "\n"), 4u) << "a line break left in " << text;
      EXPECT_EQ(ParseLogLines(text), (Items{data, "next"}));
    }
  }
}

TEST(UndoLogFormatTest, RandomDataRoundTrips) {
  const unsigned seed = 4301;
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  const std::string alphabet = std::string("ab #13\"\",\r\n\t\\") + '\0' + "\xff";
  for (int round = 0; round < 3000; ++round) {
    Items items(random() % 5);
    for (auto& item : items) {
      const std::size_t length = random() % 9;
      for (std::size_t i = 0; i < length; ++i) item += alphabet[random() % alphabet.size()];
    }
    std::string data = ToCommaText(items);
    if (random() % 2) data = ToCommaText({data});
    const std::string line = EncodeLogLine(data);
    ASSERT_EQ(line.find_first_of("\r\n"), std::string::npos) << "round " << round;
    ASSERT_EQ(DecodeLogLine(line), data) << "round " << round;
  }
}

TEST(UndoLogFormatTest, TextsTheEngineNeverWritesKeepTheirItems) {
  // Not comma text as the engine writes it: with a line break, or looking like an escaped line.
  // The bytes may change, the items may not.
  for (const std::string field : {"a\r\nb", " a , \"b\r\nc\" ", "\"a\"#13\"b\"", "\"open\r\n", "x\ny z"}) {
    const std::string line = EncodeLogLine(field);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_EQ(ParseCommaText(DecodeLogLine(line)), ParseCommaText(field)) << line;
  }
}

TEST(UndoLogFormatTest, OnlyWholeLinesCount) {
  const struct {
    std::string text;
    Items lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a"}},      // torn while appending b
      {"a\r\nb\r", {"a"}},    // torn between CR and LF
      {"\r\n\r\n", {"", ""}},  // empty fields are records too
      {"lone\nLF\r\n", {"lone\nLF"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseLogLines(c.text), c.lines) << c.text;
}

TEST(UndoLogFormatTest, WeightsAreThirtyTwoBitIntegers) {
  const struct {
    const char* text;
    std::int32_t value;
  } good[] = {{"0", 0}, {"512", 512}, {"+7", 7}, {"-5", -5}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}};
  for (const auto& c : good) EXPECT_EQ(ParseUndoWeight(c.text), c.value) << c.text;
  for (const char* bad : {"", "-", "+", " 1", "1 ", "2147483648", "-2147483649", "1.5", "abc", "+-1", "0x10", "12\r"}) {
    EXPECT_THROW(ParseUndoWeight(bad), std::runtime_error) << bad;
  }
}

TEST(UndoLogFormatTest, FilesOfDifferentLengthsAreReadAsTheirWholeRecords) {
  const std::string ops = FormatLogLines({"Delete File", "Delete Folder"});
  const std::string data = FormatLogLines({"C:\\a", "C:\\b"});
  const std::string weights = FormatLogLines({"1024", "1024"});
  const std::string bits = FormatLogLines({"Win32", "x64"});
  const std::string oneBit = FormatLogLines({"Win32"});

  auto aligned = ParseUndoLogTexts({ops, data, weights, bits});
  EXPECT_TRUE(aligned.aligned);
  ASSERT_EQ(aligned.records.size(), 2u);
  EXPECT_EQ(aligned.records[1], (UndoRecord{"Delete Folder", "C:\\b", "1024", "x64"}));

  const std::array<std::size_t, 4> firstRecord = {FormatLogLines({"Delete File"}).size(), FormatLogLines({"C:\\a"}).size(),
                                                  FormatLogLines({"1024"}).size(), oneBit.size()};
  const struct {
    std::array<std::string, 4> texts;
    std::size_t records;
    std::array<std::size_t, 4> kept;
  } cases[] = {
      // Killed after the first two files of the second record's append.
      {{ops, data, FormatLogLines({"1024"}), oneBit}, 1, firstRecord},
      // Killed inside the last file's append.
      {{ops, data, weights, oneBit + "x6"}, 1, firstRecord},
      // A torn line after whole records of equal count.
      {{ops + "Delete", data, weights, bits}, 2, {ops.size(), data.size(), weights.size(), bits.size()}},
      {{"Delete", "", "", ""}, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseUndoLogTexts({c.texts[0], c.texts[1], c.texts[2], c.texts[3]});
    EXPECT_FALSE(parsed.aligned);
    EXPECT_EQ(parsed.records.size(), c.records);
    for (std::size_t f = 0; f < 4; ++f) EXPECT_EQ(parsed.keptBytes[f], c.kept[f]) << f;
  }
}

}  // namespace
}  // namespace vantrel::native
