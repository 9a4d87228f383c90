/*
 * Reads a diagnostic log written as little-endian UTF-16 and returns its lines converted to the
 * ANSI code page; ReadFileBytes supplies the bytes and ToCodePage converts each finished line.
 */
#include <stdexcept>

#include "vantrel/e2e/e2e.h"

namespace vantrel::e2e {

namespace {

std::string ToCodePage(const std::wstring& wide) {
  if (wide.empty()) return {};
  // The first call passes no buffer and gets the converted length; the second fills a string of
  // exactly that size, with characters the code page lacks replaced by the system default.
  const int n =
      ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

std::optional<std::vector<std::string>> ReadDiagnosticLog(const fs::path& path) {
  const auto bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  if (bytes->size() % 2 != 0) {
    throw std::runtime_error("the log " + path.string() + " has an odd number of bytes: it is not UTF-16");
  }
  std::vector<std::string> lines;
  std::wstring line;
  for (std::size_t i = 0; i < bytes->size(); i += 2) {
    // Low byte first: bytes 0x68 0x00 give L'h'.
    const auto unit = static_cast<wchar_t>(static_cast<unsigned char>((*bytes)[i]) |
                                           static_cast<unsigned char>((*bytes)[i + 1]) << 8);
    line += unit;
    // A line ends only at CR followed by LF, so a lone CR stays in the text; h, i, CR, LF gives
    // "hi".
    if (line.size() >= 2 && line.ends_with(L"\r\n")) {
      line.resize(line.size() - 2);
      lines.push_back(ToCodePage(line));
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(ToCodePage(line));  // a last line cut short by the writer
  return lines;
}

}  // namespace vantrel::e2e
