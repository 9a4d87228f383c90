// Stands in for the launcher in the helper's own tests: it reads the script appended to itself the
// way the launcher does and answers through the exit code and a diagnostic log.
//
//   exit 13  nothing appended       exit 14  no <base>.res beside it
//   otherwise parameter 1 of the first "Terminate with Exit Code" command, or 0
//   /l=<file>  log "<StandIn>", "  title=<title>", "  arg=<argument>" per argument, "</StandIn>"
//   sleep      never ends

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "vantrel/script/compiled_script.h"
#include "vantrel/script/pe_overlay.h"

namespace {

std::string OwnPath() {
  char buffer[MAX_PATH * 4];
  const DWORD n = ::GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  return std::string(buffer, n);
}

void Log(const std::string& file, const std::string& line) {
  std::wstring wide(line.size(), L'\0');
  const int n = ::MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()), wide.data(),
                                      static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(n));
  wide += L"\r\n";
  std::ofstream out(file, std::ios::binary | std::ios::app);
  for (wchar_t c : wide) {
    const char bytes[2] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF)};
    out.write(bytes, 2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string self = OwnPath();
  std::ifstream in(self, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto end =
      vantrel::script::PeImageEnd(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!end || *end >= bytes.size()) return 13;
  const auto script = vantrel::script::ReadCompiledScript(std::string_view(bytes).substr(*end));

  std::filesystem::path archive(self);
  archive.replace_extension(".res");
  if (!std::filesystem::exists(archive)) return 14;

  std::string logFile;
  bool sleep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (logFile.empty() && (arg.rfind("/l=", 0) == 0 || arg.rfind("-l=", 0) == 0)) logFile = arg.substr(3);
    if (arg == "sleep") sleep = true;
  }
  if (!logFile.empty()) {
    Log(logFile, "<StandIn>");
    Log(logFile, "  title=" + script.title);
    for (int i = 1; i < argc; ++i) Log(logFile, std::string("  arg=") + argv[i]);
    Log(logFile, "</StandIn>");
  }
  if (sleep) ::Sleep(INFINITE);

  for (std::size_t i = 0; i < script.CommandCount(); ++i) {
    if (script.CommandName(i) == "Terminate with Exit Code") return std::atoi(script.Parameter(i, 1).c_str());
  }
  return 0;
}
