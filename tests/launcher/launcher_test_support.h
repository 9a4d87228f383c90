#pragma once
// Shared by the launcher's Windows tests: launcher folders made from the real stub with a script
// appended, payload archives, a script engine that records what the launcher handed over, and a
// reader for the raw log file.

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vantrel/archive/zip_writer.h"
#include "vantrel/e2e/e2e.h"
#include "vantrel/launcher/engine_hooks.h"
#include "vantrel/platform/file_io.h"
#include "vantrel/script/compiled_script.h"

namespace vantrel::launcher::testing {

namespace fs = std::filesystem;

inline std::string BinFile(const std::string& name) { return (e2e::BinFolder() / name).string(); }

// A script from (name, parameters, disabled) triples, with made-up command identifiers.
struct ScriptCommand {
  std::string name;
  std::vector<std::string> parameters;
  bool disabled = false;
};

inline script::CompiledScript MakeScript(const std::vector<ScriptCommand>& commands, const std::string& title = "Test") {
  script::CompiledScript s;
  std::vector<std::string> parameterLines;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    char id[64];
    std::snprintf(id, sizeof id, "{00000000-0000-0000-0000-%012zu}", i + 1);
    s.commandNames.push_back(commands[i].name);
    s.commandIds.push_back(id);
    s.disableFlags.push_back(commands[i].disabled ? "C" : "");
    s.pluginFolders.push_back("");
    s.sourceMap.push_back("test.vsc*" + std::to_string(i));
    parameterLines.push_back(id);
    for (const auto& p : commands[i].parameters) parameterLines.push_back(p);
  }
  s.parameters = script::ParameterList(std::move(parameterLines));
  s.title = title;
  s.buildKind = "0";
  return s;
}

// launcherFolder/<baseName>.exe: the built stub with the script appended (nothing appended when
// script is nullopt). Returns the executable's path.
inline std::string MakeLauncher(const std::string& launcherFolder, const std::optional<script::CompiledScript>& script,
                                const std::string& baseName = "setup") {
  std::string bytes = platform::ReadWholeFile(BinFile("setup.exe"));
  if (script) bytes += script::WriteCompiledScript(*script);
  const std::string path = launcherFolder + baseName + ".exe";
  e2e::WriteFileBytes(path, bytes);
  return path;
}

// A payload archive with the given entries ("sub/name.txt" -> bytes).
inline void WriteArchive(const std::string& path, const std::map<std::string, std::string>& entries) {
  archive::ZipWriterOptions options;
  options.fixedTime = archive::DosDateTime{2020, 1, 1, 0, 0, 0};
  archive::ZipWriter writer;
  if (!writer.Open(fs::path(path), options).IsOk()) throw std::runtime_error("cannot create " + path);
  for (const auto& [name, bytes] : entries) {
    auto status = writer.AddBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), name);
    if (!status.IsOk()) throw std::runtime_error(status.Message());
  }
  if (!writer.Finish().IsOk()) throw std::runtime_error("cannot finish " + path);
}

// Every file under folder, as relative paths with "\" separators, sorted.
// A dialog definition file of one page with that caption, empty or with a Next button (role 1):
// the resource header (0xFF, type 10, name, memory flags, data size), then the form stream.
inline std::string PageDefinition(const std::string& caption, bool nextButton = false) {
  auto shortText = [](const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; };
  auto int16Value = [](int value) {
    return std::string{'\3', static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
  };
  std::string stream = "TPF0" + shortText("TPoolTemplate") + shortText("Page");
  stream += shortText("Caption") + '\6' + shortText(caption);
  stream += shortText("ClientWidth") + int16Value(400);
  stream += shortText("ClientHeight") + int16Value(240);
  stream += '\0';  // end of the page's properties
  if (nextButton) {
    stream += shortText("TButton") + shortText("NextButton");
    stream += shortText("Caption") + '\6' + shortText("Next");
    stream += shortText("Tag") + std::string{'\2', '\1'};
    stream += shortText("Left") + int16Value(300) + shortText("Top") + int16Value(200);
    stream += shortText("Width") + int16Value(75) + shortText("Height") + int16Value(25);
    stream += std::string(2, '\0');  // end of the button's properties, end of its children
  }
  stream += '\0';  // end of the page's children
  std::string file = std::string("\xFF\x0A\x00", 3) + "PAGE" + std::string(1, '\0') + std::string("\x30\x10", 2);
  for (int shift = 0; shift < 32; shift += 8) file += static_cast<char>((stream.size() >> shift) & 0xFF);
  return file + stream;
}

inline std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::exists(folder, ec)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      std::string relative = fs::relative(entry.path(), folder).string();
      for (char& c : relative) c = c == '/' ? '\\' : c;
      out.push_back(relative);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Records every call and what the support folder held when the script was to run.
class RecordingEngine final : public ScriptEngine {
 public:
  std::vector<std::string> calls;
  std::vector<std::pair<std::size_t, std::string>> preloads;
  // Command index -> why its definition cannot be read.
  std::map<std::size_t, std::string> preloadFailures;
  std::optional<script::RunEnvironment> environment;
  std::vector<std::string> supportFilesAtRun;
  DWORD msiAttributesAtRun = INVALID_FILE_ATTRIBUTES;
  ScriptRunResult result;
  // Called at InitialiseDialogs, each PreloadDialog and RunScript with the call's name.
  std::function<void(const std::string& call, const ScriptRunInputs&)> inspect;

  void InitialiseDialogs(const ScriptRunInputs& inputs) noexcept override {
    calls.push_back("InitialiseDialogs");
    if (inspect) inspect("InitialiseDialogs", inputs);
  }
  std::optional<std::string> PreloadDialog(const ScriptRunInputs& inputs, std::size_t index,
                                           const std::string& path) noexcept override {
    calls.push_back("PreloadDialog");
    preloads.emplace_back(index, path);
    if (inspect) inspect("PreloadDialog", inputs);
    const auto failure = preloadFailures.find(index);
    if (failure == preloadFailures.end()) return std::nullopt;
    return failure->second;
  }
  ScriptRunResult RunScript(const ScriptRunInputs& inputs) noexcept override {
    calls.push_back("RunScript");
    environment = inputs.environment;
    supportFilesAtRun = ListFiles(inputs.environment.supportFolder);
    msiAttributesAtRun = ::GetFileAttributesA(inputs.environment.msiFile.c_str());
    if (inspect) inspect("RunScript", inputs);
    return result;
  }
  void AfterScript(const ScriptRunInputs&, const ScriptRunResult&) noexcept override { calls.push_back("AfterScript"); }
};

}  // namespace vantrel::launcher::testing

namespace vantrel::launcher::testing {

// A 24-bit bottom-up BMP file of one colour.
inline std::string SolidBitmap(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const int stride = (width * 3 + 3) & ~3;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(stride * height);
  std::string out;
  auto put16 = [&out](std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  auto put32 = [&out](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  out += "BM";
  put32(14 + 40 + imageSize);
  put32(0);
  put32(14 + 40);
  put32(40);
  put32(static_cast<std::uint32_t>(width));
  put32(static_cast<std::uint32_t>(height));
  put16(1);
  put16(24);
  put32(0);
  put32(imageSize);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) row += {static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red)};
    row.resize(static_cast<std::size_t>(stride), '\0');
    out += row;
  }
  return out;
}

// A 4x4 PNG of pure red.
inline std::string RedPng() {
  static const unsigned char kBytes[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
      0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa9, 0xf1, 0x9e, 0x7e, 0x00, 0x00, 0x00, 0x12, 0x49,
      0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x19, 0x33, 0x90, 0x2e, 0x00, 0x00, 0x3c, 0x40,
      0x1f, 0xe1, 0x1a, 0xf3, 0xa5, 0x48, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  return std::string(reinterpret_cast<const char*>(kBytes), sizeof kBytes);
}

}  // namespace vantrel::launcher::testing
