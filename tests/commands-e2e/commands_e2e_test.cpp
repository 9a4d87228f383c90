// One script uses every text and system query command; each result is written to a text file by the
// script itself, then compared here with what the test reads from the machine on its own. Registry
// values are written beforehand with different data in the 32-bit and the 64-bit views: a script
// runs in "Win32" mode unless it switches, so it must see the 32-bit one.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "vantrel/e2e/e2e.h"

namespace vantrel::e2e {
namespace {

using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::StartsWith;

constexpr const char* kRegistryKey = R"(Software\VantrelCommandsTest)";

// The script source, command by command.
class ScriptSource {
 public:
  explicit ScriptSource(const std::string& output) : text_("title: Commands\n") {
    Command("Set Variable", {"OUT", output});
  }

  void Command(const std::string& name, const std::vector<std::string>& parameters) {
    text_ += "command: " + name + "\n";
    for (const std::string& parameter : parameters) text_ += parameter.empty() ? "|\n" : "| " + parameter + "\n";
  }
  // Appends "NAME=<value>" to the output file.
  void Emit(const std::string& variable) {
    Command("Write to Text File", {"$OUT$", variable + "=$" + variable + "$", "FALSE"});
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

std::string WithBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

std::string ShortPath(const std::string& path) {
  char buffer[MAX_PATH] = {};
  const DWORD length = ::GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? std::string() : std::string(buffer, length);
}

std::string FileVersion(const std::string& path) {
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (size == 0) return {};
  std::vector<char> data(size);
  if (!::GetFileVersionInfoA(path.c_str(), 0, size, data.data())) return {};
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || info == nullptr) return {};
  std::ostringstream text;
  text << HIWORD(info->dwFileVersionMS) << '.' << LOWORD(info->dwFileVersionMS) << '.'
       << HIWORD(info->dwFileVersionLS) << '.' << LOWORD(info->dwFileVersionLS);
  return text.str();
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

std::string Quoted(const std::string& path) {
  return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

RegistryValue Text(DWORD type, const std::string& text) {
  RegistryValue value{type, {}};
  value.data.assign(text.begin(), text.end());
  value.data.push_back(0);
  return value;
}

RegistryValue Bytes(DWORD type, std::vector<std::uint8_t> bytes) { return {type, std::move(bytes)}; }

void WriteRegistryFixture() {
  for (const auto& [view, label] : {std::pair{RegistryView::k32, "32"}, std::pair{RegistryView::k64, "64"}}) {
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, kRegistryKey, view);
    WriteRegistryValue(HKEY_LOCAL_MACHINE, kRegistryKey, "View", Text(REG_SZ, label), view);
  }
  const auto write = [](const char* name, const RegistryValue& value) {
    WriteRegistryValue(HKEY_LOCAL_MACHINE, kRegistryKey, name, value, RegistryView::k32);
  };
  write("Bytes", Bytes(REG_BINARY, {0x01, 0xAB}));
  write("Number", Bytes(REG_DWORD, {42, 0, 0, 0}));
  write("Lines", Bytes(REG_MULTI_SZ, {'a', 0, 'b', 0, 0}));
  write("Quad", Bytes(REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}));
  write("Expand", Text(REG_EXPAND_SZ, R"(%SystemRoot%\x)"));
}

// Builds the setup from the script, runs it silently and returns the lines the script wrote to
// output (CR LF ends checked and removed).
std::vector<std::string> RunScript(const ScratchFolder& scratch, const ScriptSource& script,
                                   const std::string& output) {
  const fs::path setup = BuildSetupFolder(WriteProject(scratch / "project", script.Text()), scratch / "setup");
  const fs::path log = scratch / "log.txt";
  const RunResult run = RunProgram(setup, {"/s", "/l=" + log.string()});
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0u);

  std::vector<std::string> written;
  const auto text = ReadFileBytes(output);
  EXPECT_TRUE(text.has_value()) << "the script wrote nothing";
  if (!text) return written;
  std::istringstream stream(*text);
  for (std::string line; std::getline(stream, line);) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << "line without CR LF: " << line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    written.push_back(line);
  }
  return written;
}

// The lines "NAME=value" for the expected values; a "$NEWLINE$" in a value expands to a line break
// when the script writes it out.
std::vector<std::string> ExpectedLines(const std::vector<std::pair<std::string, std::string>>& expected) {
  std::vector<std::string> wanted;
  for (const auto& [name, value] : expected) {
    std::string line = name + "=" + value;
    for (std::size_t marker; (marker = line.find("$NEWLINE$")) != std::string::npos;) {
      wanted.push_back(line.substr(0, marker));
      line.erase(0, marker + 9);
    }
    wanted.push_back(line);
  }
  return wanted;
}

TEST(CommandsEndToEnd, EveryCommandInOneRun) {
  ScratchFolder scratch("commands");
  const std::string s = scratch.Path().string();
  const std::string output = s + R"(\out.txt)";
  const std::string lines = s + R"(\lines.txt)";
  const std::string xml = s + R"(\app.xml)";
  const std::string longFolder = s + R"(\Long Folder Name)";
  const std::string kernel = WithBackslash(Environment("WINDIR")) + R"(system32\kernel32.dll)";

  WriteFileBytes(scratch / "settings.ini", "[Main]\r\nVersion=1.2\r\n");
  WriteFileBytes(scratch / "app.xml",
                 R"(<config><app name="first"><item id="1">one</item><item>two</item><Item id="x"/>)"
                 R"(<item id="3">three</item></app><app name="second"><item id="9">nine</item></app></config>)");
  WriteFileBytes(scratch / "Long Folder Name" / "keep.txt", "");
  WriteFileBytes(scratch / "tree" / "a.txt", "a");
  WriteFileBytes(scratch / "tree" / "sub dir" / "b.txt", "b");
  WriteFileBytes(scratch / "tree" / "sub dir" / "c.log", "c");
  WriteFileBytes(scratch / "deltree" / "x.txt", "x");
  WriteFileBytes(scratch / "deltree" / "inner" / "y.txt", "y");
  WriteRegistryFixture();

  ScriptSource script(output);
  // (name, expected value), in the order the script writes them.
  std::vector<std::pair<std::string, std::string>> expected;
  const auto emit = [&](const std::string& variable, const std::string& value) {
    script.Emit(variable);
    expected.emplace_back(variable, value);
  };

  // Strings and paths.
  script.Command("Parse String", {R"(C:\apps\tool.exe)", "\\", "PL", "PR", "1", "FALSE", "FALSE"});
  emit("PL", R"(C:\apps)");
  emit("PR", "tool.exe");
  script.Command("Parse String", {"abcdef", "2", "KL", "KR", "3", "FALSE", "FALSE"});
  emit("KL", "abcd");
  emit("KR", "ef");
  script.Command("Set Variable", {"RS", "a-b-A"});
  script.Command("Replace String", {"RS", "a", "x", "TRUE", "TRUE"});
  emit("RS", "x-b-x");
  script.Command("Set Variable", {"CC", R"(c:\program files)"});
  script.Command("Convert Case", {"CC", "TRUE"});
  emit("CC", R"(C:\PROGRAM FILES)");
  script.Command("Set Variable", {"EP", R"(C:\apps\tool.exe)"});
  script.Command("Extract Path", {"EP", "2"});
  emit("EP", "exe");
  script.Command("Set Variable", {"PRODUCT", "Demo"});
  script.Command("Localization Variable", {"LV", "Hi $PRODUCT$"});
  emit("LV", "Hi Demo");
  script.Command("Set Variable", {"CP", longFolder});
  script.Command("Convert Path", {"CP", "TRUE"});
  emit("CP", ShortPath(longFolder));

  // Text files: a line appended to a new file, one inserted above it, read back line by line and whole.
  script.Command("Write to Text File", {lines, "second", "FALSE"});
  script.Command("Write to Text File", {lines, "first", "TRUE"});
  script.Command("Read from Text File", {lines, "L1", "E1"});
  script.Command("Read from Text File", {lines, "L2", "E2"});
  emit("L1", "first");
  emit("E1", "FALSE");
  emit("L2", "second");
  emit("E2", "TRUE");
  script.Command("Read from Text File", {"#READALL\\" + lines, "ALL", "E3"});
  emit("ALL", "first$NEWLINE$second");
  emit("E3", "TRUE");
  script.Command("Get Temporary File", {"TF"});
  script.Emit("TF");

  // Settings, environment, existence.
  script.Command("Get INI File Settings", {"INI", s + R"(\settings.ini)", "Main", "Version"});
  emit("INI", "1.2");
  script.Command("Get Environment", {"VANTREL_UNDEFINED_NAME", "ENV1"});
  emit("ENV1", "%VANTREL_UNDEFINED_NAME%");
  script.Command("Get Environment", {"WINDIR", "ENV2"});
  emit("ENV2", Environment("WINDIR"));
  // A script in "Win32" mode sees the environment of a 32-bit program on 64-bit Windows.
  script.Command("Get Environment", {"ProgramFiles", "ENV3"});
  emit("ENV3", Environment("ProgramFiles(x86)"));
  script.Command("Get Environment", {"commonprogramfiles", "ENV4"});
  emit("ENV4", Environment("CommonProgramFiles(x86)"));
  script.Command("Get Environment", {"PROCESSOR_ARCHITECTURE", "ENV5"});
  emit("ENV5", "x86");
  script.Command("Get Environment", {"PROCESSOR_ARCHITEW6432", "ENV6"});
  emit("ENV6", Environment("PROCESSOR_ARCHITECTURE"));
  script.Command("Does File/Folder Exist", {"DF1", s + R"(\settings.ini)", "TRUE"});
  script.Command("Does File/Folder Exist", {"DF2", s + R"(\settings.ini)", "FALSE"});
  emit("DF1", "TRUE");
  emit("DF2", "FALSE");

  // Registry, in the script's "Win32" view.
  const auto registry = [&](const char* command, const std::string& variable, const std::string& key,
                            const char* name, const std::string& value) {
    script.Command(command, {variable, "2", key, name});
    emit(variable, value);
  };
  const std::string key = kRegistryKey;
  registry("Read Registry", "RVIEW", key, "View", "32");
  registry("Check Registry", "RBYTES", key, "Bytes", "01AB");
  registry("Check Registry", "RNUMBER", key, "Number", "42");
  registry("Check Registry", "RLINES", key, "Lines", "a$NEWLINE$b");
  registry("Check Registry", "RQUAD", key, "Quad", "UNKNOWN$TYPE");
  registry("Check Registry", "REXPAND", key, "Expand", R"(%SystemRoot%\x)");
  registry("Check Registry", "RNOKEY", key + R"(\Missing)", "View", "NO$KEY");
  registry("Read Registry", "RNOKEY2", key + R"(\Missing)", "View", "");
  registry("Check Registry", "RNOVALUE", key, "Nope", "NO$VALUE");

  // XML.
  script.Command("Get XML File Settings", {"XS", xml, R"(config\app\item)", "id"});
  emit("XS", "3$NEWLINE$1");
  script.Command("Evaluate XPath Query", {xml, "app[@name='second'] + item + @id", "XQ", "2"});
  emit("XQ", "9");
  script.Command("Evaluate XPath Query", {xml, "app[", "XBAD", "2"});
  emit("XBAD", "");

  // Versions, disk, operating system, folders, settings.
  script.Command("Get File Version", {kernel, "FV"});
  emit("FV", FileVersion(kernel));
  script.Command("Check File Version", {"CFV1", kernel, "FALSE", "", "0.1"});
  script.Command("Check File Version", {"CFV2", kernel, "TRUE", kernel, ""});
  emit("CFV1", "TRUE");
  emit("CFV2", "FALSE");
  ULARGE_INTEGER total{};
  ASSERT_TRUE(::GetDiskFreeSpaceExA("C:\\", nullptr, &total, nullptr));
  script.Command("Check Disk Space", {"DS", "C:\\", "FALSE"});
  emit("DS", std::to_string(total.QuadPart));
  // The fresh prefix reports Windows 7 with service pack 1.
  script.Command("Get OS or SP Level", {"OSL", "TRUE"});
  script.Command("Get OS or SP Level", {"OSSP", "FALSE"});
  emit("OSL", "SEVEN");
  emit("OSSP", "1");
  char wow64[MAX_PATH] = {};
  char windows[MAX_PATH] = {};
  ASSERT_NE(::GetSystemWow64DirectoryA(wow64, MAX_PATH), 0u);
  ASSERT_NE(::GetWindowsDirectoryA(windows, MAX_PATH), 0u);
  const auto folder = [&](const std::string& variable, const char* number, const char* common,
                          const std::string& value) {
    script.Command("Get Folder Location", {variable, number, common});
    emit(variable, value);
  };
  folder("F23", "23", "FALSE", WithBackslash(wow64));
  folder("F20", "20", "FALSE", WithBackslash(Environment("ProgramFiles(x86)")));
  folder("F25", "25", "FALSE", WithBackslash(windows));
  folder("F29", "29", "TRUE", "");
  const auto setting = [&](const std::string& variable, const char* number, const std::string& value) {
    script.Command("Get System Settings", {variable, number});
    emit(variable, value);
  };
  setting("GS18", "18", "TRUE");
  setting("GS65", "65", "TRUE");
  setting("GS75", "75", "AMD64");
  script.Command("Set Variable", {"GS91", "unchanged"});
  setting("GS91", "91", "unchanged");

  // Find All Files lists the sub-folders' matches before the folder's own; Delete Files Recursive
  // empties the tree and keeps its top folder.
  script.Command("Find All Files", {s + R"(\tree\*.txt)", "TRUE", "FALSE", "FOUND"});
  emit("FOUND", Quoted(s + R"(\tree\sub dir\b.txt)") + "|" + Quoted(s + R"(\tree\a.txt)"));
  script.Command("Delete Files Recursive", {s + R"(\deltree\*.*)"});
  script.Command("Does File/Folder Exist", {"DEL1", s + R"(\deltree\inner)", "FALSE"});
  script.Command("Does File/Folder Exist", {"DEL2", s + R"(\deltree)", "FALSE"});
  emit("DEL1", "FALSE");
  emit("DEL2", "TRUE");

  std::vector<std::string> written = RunScript(scratch, script, output);
  ASSERT_FALSE(::testing::Test::HasFailure());
  // The temporary file's name is the system's choice: check its shape, then leave it out.
  const std::string temporaryPrefix = "TF=";
  auto temporary = written.end();
  for (auto it = written.begin(); it != written.end(); ++it) {
    if (it->rfind(temporaryPrefix, 0) == 0) temporary = it;
  }
  ASSERT_NE(temporary, written.end());
  const std::string temporaryFile = temporary->substr(temporaryPrefix.size());
  EXPECT_THAT(temporaryFile, EndsWith(".tmp"));
  EXPECT_THAT(fs::path(temporaryFile).filename().string(), StartsWith("oru"));
  written.erase(temporary);

  EXPECT_THAT(written, ElementsAreArray(ExpectedLines(expected)));

  // What the commands changed on disk.
  EXPECT_EQ(ReadFileBytes(lines), std::optional<std::string>("first\r\nsecond\r\n"));
  EXPECT_FALSE(fs::exists(scratch / "deltree" / "x.txt"));
  EXPECT_TRUE(fs::exists(scratch / "tree" / "sub dir" / "c.log"));
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, kRegistryKey, RegistryView::k32);
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, kRegistryKey, RegistryView::k64);
}

// Makes the prefix report a Windows version to the processes started while it lives (the test
// program itself keeps the one it started with), then puts the old setting back.
class ReportedWindowsVersion {
 public:
  explicit ReportedWindowsVersion(const std::string& version) {
    old_ = ReadRegistryValue(HKEY_CURRENT_USER, kKey, kName);
    WriteRegistryValue(HKEY_CURRENT_USER, kKey, kName, Text(REG_SZ, version));
  }
  ~ReportedWindowsVersion() {
    if (old_) {
      WriteRegistryValue(HKEY_CURRENT_USER, kKey, kName, *old_);
    } else {
      ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kKey, kName);
    }
  }
  ReportedWindowsVersion(const ReportedWindowsVersion&) = delete;
  ReportedWindowsVersion& operator=(const ReportedWindowsVersion&) = delete;

 private:
  static constexpr const char* kKey = R"(Software\Wine)";
  static constexpr const char* kName = "Version";
  std::optional<RegistryValue> old_;
};

// Windows 10 tells a program without a compatibility manifest 6.2 and the rest of the system
// 10.0; scripts read the newest level they know either way, and the version settings agree.
TEST(CommandsEndToEnd, CurrentWindowsReadsAsTheNewestLevel) {
  const ReportedWindowsVersion windows10("win10");
  ScratchFolder scratch("commands-os");
  const std::string output = scratch.Path().string() + R"(\out.txt)";
  ScriptSource script(output);
  std::vector<std::pair<std::string, std::string>> expected;
  const auto emit = [&](const std::string& variable, const std::string& value) {
    script.Emit(variable);
    expected.emplace_back(variable, value);
  };
  script.Command("Get OS or SP Level", {"OSL", "TRUE"});
  script.Command("Get OS or SP Level", {"OSSP", "FALSE"});
  emit("OSL", "METRO");
  emit("OSSP", "0");
  for (const auto& [number, value] : {std::pair{"69", "TRUE"}, std::pair{"79", "TRUE"}, std::pair{"87", "TRUE"},
                                      std::pair{"88", "FALSE"}, std::pair{"68", "FALSE"}}) {
    script.Command("Get System Settings", {std::string("GS") + number, number});
    emit(std::string("GS") + number, value);
  }
  EXPECT_THAT(RunScript(scratch, script, output), ElementsAreArray(ExpectedLines(expected)));
}

}  // namespace
}  // namespace vantrel::e2e
