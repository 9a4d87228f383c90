// The commands of the family that reach the file system or the process environment. Each one
// runs inside the command's file-system redirection scope.

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "text_command_parts.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/commands/text_lines.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script::text_commands {

namespace {

constexpr std::string_view kReadAllPrefix = "#READALL\\";
constexpr std::string_view kNewlineMarker = "$NEWLINE$";
constexpr std::string_view kTemporaryFilePrefix = "oru";

// The file "Read from Text File" has open, one per run. Destroyed with the run's extensions at
// the end of the run, which closes the file.
struct OpenTextFile {
  std::string name;
  std::unique_ptr<TextLineReader> reader;

  bool Is(std::string_view file) const { return reader && IEquals(name, file); }
  void Close() {
    reader.reset();
    name.clear();
  }
};

void ConvertPathCommand(CommandContext& c, TextSystem& system) {
  const auto scope = c.SuspendRedirectionUnlessWin32();
  const std::string path = PathCleanedValue(c, 1);
  const auto converted = c.Flag(2) ? system.ShortPathName(path) : system.LongPathName(path);
  c.SetResult(c.Variable(1), converted.value_or(std::string()));
}

void GetTemporaryFileCommand(CommandContext& c, TextSystem& system) {
  const auto scope = c.SuspendRedirectionUnlessWin32();
  const auto path = system.CreateTemporaryFile(c.Environment().tempFolder, kTemporaryFilePrefix);
  c.SetResult(c.Variable(1), path.value_or(std::string()));
}

void ReadFromTextFileCommand(CommandContext& c, TextSystem& system) {
  const auto scope = c.SuspendRedirectionUnlessWin32();
  std::string file = c.Path(1);
  const bool wholeFile = std::string_view(file).substr(0, kReadAllPrefix.size()) == kReadAllPrefix;
  if (wholeFile) file.erase(0, kReadAllPrefix.size());
  const std::string_view lineVariable = c.Variable(2);
  const std::string_view endVariable = c.Variable(3);

  OpenTextFile& open = c.Extension<OpenTextFile>();
  if (!open.Is(file)) {
    open.Close();
    // A file that cannot be opened reads as an empty one: the script's loop ends at once.
    if (auto source = system.OpenTextFile(file)) {
      open.reader = std::make_unique<TextLineReader>(std::move(source));
      open.name = file;
    }
  }

  c.DefineResult(lineVariable);
  if (open.reader && !open.reader->AtEnd()) {
    c.SetResult(lineVariable, wholeFile ? open.reader->ReadRemaining(kNewlineMarker) : open.reader->ReadLine());
  }
  const bool atEnd = !open.reader || open.reader->AtEnd();
  if (atEnd) open.Close();
  if (!endVariable.empty()) c.SetResult(endVariable, BoolText(atEnd));
}

void WriteToTextFileCommand(CommandContext& c, TextSystem& system) {
  const auto scope = c.SuspendRedirectionUnlessWin32();
  const std::string file = c.Path(1);
  const std::string text = c.Expanded(2);
  const bool atTop = c.Flag(3);

  OpenTextFile& open = c.Extension<OpenTextFile>();
  if (open.Is(file)) open.Close();

  // The command has no result to report a failure through, and a file it cannot write must not stop
  // the script: the file is simply left as it was.
  try {
    if (atTop) {
      // A file that exists but cannot be read is left alone rather than replaced by the one line.
      const auto content = system.ReadWholeFile(file);
      system.ReplaceFileContent(file, InsertLineAtTop(content.value_or(std::string()), text));
    } else {
      system.AppendLine(file, text);
    }
  } catch (const std::exception&) {
  }
}

void GetIniFileSettingsCommand(CommandContext& c, TextSystem& system) {
  const auto scope = c.SuspendRedirectionUnlessWin32();
  const std::string file = c.Path(2);
  const std::string section = c.Path(3);
  const std::string key = c.Path(4);
  const bool complete = !file.empty() && !section.empty() && !key.empty();
  c.SetResult(c.Variable(1), complete ? system.ProfileString(file, section, key) : std::string());
}

void GetEnvironmentCommand(CommandContext& c, TextSystem& system) {
  const auto scope = c.SuspendRedirectionUnlessWin32();
  const std::string name = c.Expanded(1);
  std::string value;
  if (!name.empty()) {
    value = system.EnvironmentValue(name, c.BitnessMode());
  } else {
    bool first = true;
    for (const std::string& entry : system.EnvironmentEntries(c.BitnessMode())) {
      if (!first) value.append(kNewlineMarker);
      value.append(entry);
      first = false;
    }
  }
  c.SetResult(c.Variable(2), value);
}

void DoesFileFolderExistCommand(CommandContext& c, TextSystem& system) {
  const auto scope = c.SuspendRedirectionUnlessWin32();
  const std::string path = c.Path(2);
  const bool exists = !path.empty() && (c.Flag(3) ? system.FileExists(path) : system.FolderExists(path));
  c.SetResult(c.Variable(1), BoolText(exists));
}

}  // namespace

void RegisterFileCommands(CommandTable& table, const std::shared_ptr<TextSystem>& system) {
  const auto bind = [&system](void (*command)(CommandContext&, TextSystem&)) {
    return [system, command](CommandContext& c) { command(c, *system); };
  };
  table.Register("Convert Path", bind(ConvertPathCommand));
  table.Register("Get Temporary File", bind(GetTemporaryFileCommand));
  table.Register("Read from Text File", bind(ReadFromTextFileCommand));
  table.Register("Write to Text File", bind(WriteToTextFileCommand));
  table.Register("Get INI File Settings", bind(GetIniFileSettingsCommand));
  table.Register("Get Environment", bind(GetEnvironmentCommand));
  table.Register("Does File/Folder Exist", bind(DoesFileFolderExistCommand));
}

}  // namespace vantrel::script::text_commands
