// The undo log reader over any four file texts (the input split at its first three NUL bytes):
// never fails but by the weight's conversion error, reads only whole records, cuts the files to
// texts that read the same and aligned, and whatever it read writes back without a line break
// inside a line and reads again to the same items.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/native/undo_log.h"
#include "vantrel/script/comma_text.h"

using namespace vantrel::native;
using vantrel::script::ParseCommaText;
using vantrel::script::ToCommaText;
using vantrel::script::TryParseCommaText;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Canonical(std::string_view field) {
  const auto items = TryParseCommaText(field);
  return items && ToCommaText(*items) == field;
}

void CheckField(const std::string& field) {
  const std::string line = EncodeLogLine(field);
  Check(line.find_first_of("\r\n") == std::string::npos);
  const std::string back = DecodeLogLine(line);
  Check(ParseCommaText(back) == ParseCommaText(field));
  if (Canonical(field)) Check(back == field);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::array<std::string_view, 4> texts;
  for (std::size_t f = 0; f < 4; ++f) {
    const std::size_t nul = f == 3 ? std::string_view::npos : input.find('\0');
    texts[f] = input.substr(0, nul);
    input = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  }

  const UndoLogTexts parsed = ParseUndoLogTexts(texts);
  std::array<std::string_view, 4> kept;
  for (std::size_t f = 0; f < 4; ++f) {
    Check(parsed.keptBytes[f] <= texts[f].size());
    kept[f] = texts[f].substr(0, parsed.keptBytes[f]);
    Check(kept[f].empty() || kept[f].substr(kept[f].size() - 2) == "\r\n");
    Check(ParseLogLines(kept[f]).size() == parsed.records.size());
  }
  const UndoLogTexts again = ParseUndoLogTexts(kept);
  Check(again.aligned && again.records == parsed.records);

  std::vector<std::string> fields[4];
  for (const auto& record : parsed.records) {
    fields[0].push_back(record.operation);
    fields[1].push_back(record.data);
    fields[2].push_back(record.weight);
    fields[3].push_back(record.bitness);
    for (const std::string* field : {&record.operation, &record.data, &record.weight, &record.bitness}) {
      CheckField(*field);
    }
    try {
      const std::int32_t weight = ParseUndoWeight(record.weight);
      Check(ParseUndoWeight(std::to_string(weight)) == weight);
    } catch (const std::runtime_error&) {
      // The conversion error: the apply thread's outcome -1.
    }
    (void)UndoDataItems(record.operation, record.data);
  }
  const std::string written[4] = {FormatLogLines(fields[0]), FormatLogLines(fields[1]), FormatLogLines(fields[2]),
                                  FormatLogLines(fields[3])};
  const UndoLogTexts rewritten = ParseUndoLogTexts({written[0], written[1], written[2], written[3]});
  Check(rewritten.aligned && rewritten.records.size() == parsed.records.size());
  for (std::size_t r = 0; r < parsed.records.size(); ++r) {
    Check(ParseCommaText(rewritten.records[r].data) == ParseCommaText(parsed.records[r].data));
  }
  return 0;
}
