#pragma once
// The line model of the text-file commands. A line ends at LF or CR LF; the last line of a file
// needs no line break, and a file that ends with one has no empty line after it. Lines are written
// back with CR LF.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::script {

// The bytes of an open file, read from the start. Closing is the destructor's job.
class TextFileSource {
 public:
  virtual ~TextFileSource() = default;
  // Up to size bytes into buffer; 0 at the end of the file (a read error ends the file too).
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// Reads a file line by line, remembering where it stopped.
class TextLineReader {
 public:
  explicit TextLineReader(std::unique_ptr<TextFileSource> source);

  // True when no byte is left.
  bool AtEnd();
  // The next line without its line break. At the end: empty.
  std::string ReadLine();
  // Every remaining line, joined with separator (none after the last one).
  std::string ReadRemaining(std::string_view separator);

 private:
  bool Fill();

  std::unique_ptr<TextFileSource> source_;
  std::string buffer_;
  std::size_t position_ = 0;
  bool ended_ = false;
};

std::vector<std::string> SplitTextLines(std::string_view content);

// The file content with line as its new first line, every line ending in CR LF.
std::string InsertLineAtTop(std::string_view content, std::string_view line);

}  // namespace vantrel::script
