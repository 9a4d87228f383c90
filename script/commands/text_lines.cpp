/*
 * Reads text files line by line through TextLineReader and rewrites whole-file content. The reader
 * pulls the source in 64 KiB chunks into a buffer consumed from position_. Fill refills only once
 * the buffer is used up, and AtEnd, ReadLine and ReadRemaining all go through it.
 */
#include "vantrel/script/commands/text_lines.h"

namespace vantrel::script {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::string_view kLineEnd = "\r\n";

void DropCarriageReturn(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

TextLineReader::TextLineReader(std::unique_ptr<TextFileSource> source) : source_(std::move(source)) {}

bool TextLineReader::Fill() {
  if (position_ < buffer_.size()) return true;
  if (ended_ || !source_) return false;
  buffer_.resize(kReadChunk);
  const std::size_t read = source_->Read(buffer_.data(), buffer_.size());
  buffer_.resize(read);
  position_ = 0;
  if (read == 0) {
    // The end is final: a file that grows meanwhile is not read further.
    ended_ = true;
    source_.reset();
  }
  return read != 0;
}

// Can read the next chunk, so it is not a pure query.
bool TextLineReader::AtEnd() { return !Fill(); }

std::string TextLineReader::ReadLine() {
  std::string line;
  while (Fill()) {
    const std::size_t lineFeed = buffer_.find('\n', position_);
    if (lineFeed != std::string::npos) {
      line.append(buffer_, position_, lineFeed - position_);
      position_ = lineFeed + 1;
      // A line split across chunks was gathered in line, so a CR read just before this LF is still
      // dropped here.
      DropCarriageReturn(line);
      return line;
    }
    line.append(buffer_, position_, std::string::npos);
    position_ = buffer_.size();
  }
  // The last line needs no LF, and a lone final CR is dropped too.
  DropCarriageReturn(line);
  return line;
}

std::string TextLineReader::ReadRemaining(std::string_view separator) {
  std::string text;
  for (bool first = true; !AtEnd(); first = false) {
    if (!first) text.append(separator);
    text.append(ReadLine());
  }
  return text;
}

std::vector<std::string> SplitTextLines(std::string_view content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t lineFeed = content.find('\n', start);
    if (lineFeed == std::string_view::npos) lineFeed = content.size();
    std::string line(content.substr(start, lineFeed - start));
    DropCarriageReturn(line);
    lines.push_back(std::move(line));
    // A final LF adds no empty line: "a\r\nb\n" gives "a" and "b".
    start = lineFeed + 1;
  }
  return lines;
}

std::string InsertLineAtTop(std::string_view content, std::string_view line) {
  std::string result;
  result.reserve(content.size() + line.size() + 16);
  // Every line in the result, the new one included, ends with CR LF.
  result.append(line).append(kLineEnd);
  for (const std::string& old : SplitTextLines(content)) result.append(old).append(kLineEnd);
  return result;
}

}  // namespace vantrel::script
