#pragma once
// Data appended after a Windows executable image: the compiled script after setup.exe and the
// message file after oru.lib. The image ends at the largest raw-data end over its section table;
// every byte from there on is appended data. A stub must therefore end with its last section
// (stripped: no symbol table or debug data behind it).

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel::launcher {

struct AppendedData {
  std::uint64_t imageEnd = 0;
  std::uint64_t fileSize = 0;
  bool Present() const noexcept { return fileSize > imageEnd; }
  std::uint64_t Size() const noexcept { return Present() ? fileSize - imageEnd : 0; }
};

// Where the image of the file ends; nullopt when the file is missing or is not an executable image.
// Throws platform::Win32Error when an existing file cannot be read.
std::optional<AppendedData> LocateAppendedData(const std::string& path);

// The appended bytes, read in one block from a read-only handle.
std::string ReadAppendedData(const std::string& path, const AppendedData& where);

}  // namespace vantrel::launcher
