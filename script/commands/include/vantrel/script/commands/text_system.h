#pragma once
// What the text commands need from the operating system, behind one interface so that their
// handlers stay portable. The Windows implementation is WindowsTextSystem
// (vantrel/script/win/text_system_win.h); host tests use an in-memory one.
//
// Paths are 8-bit texts of the system code page. Called on the main thread, inside the file-system
// redirection scope of the command.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/script/commands/text_lines.h"

namespace vantrel::script {

class TextSystem {
 public:
  virtual ~TextSystem() = default;

  // Case mapping of the system's 8-bit code page, aware of the user's locale. Lengths never
  // change, so a position found in a mapped text holds in the original.
  virtual std::string ToUpper(std::string_view text) = 0;
  virtual std::string ToLower(std::string_view text) = 0;

  // The short (8.3) form and the long form (every component as it is spelt on disk) of an existing
  // file or folder; nullopt when nothing exists at path.
  virtual std::optional<std::string> ShortPathName(const std::string& path) = 0;
  virtual std::optional<std::string> LongPathName(const std::string& path) = 0;

  // Creates a new empty file in folder named prefix + a hexadecimal number + ".tmp" and returns
  // its full path; nullopt when none could be created.
  virtual std::optional<std::string> CreateTemporaryFile(const std::string& folder, std::string_view prefix) = 0;

  // The file opened for reading from its start (others may go on reading and writing it);
  // nullptr when it cannot be opened.
  virtual std::unique_ptr<TextFileSource> OpenTextFile(const std::string& path) = 0;
  // The whole content; nullopt when no file exists at path. Throws when it exists but cannot be
  // read.
  virtual std::optional<std::string> ReadWholeFile(const std::string& path) = 0;
  // Gives the file normal attributes and adds line (and CR LF) at its end, first ending its last
  // line when it has no final line break; creates the file when it is missing. Never rewrites what
  // is already there. Throws on failure.
  virtual void AppendLine(const std::string& path, std::string_view line) = 0;
  // Replaces the file (created when missing, attributes normal afterwards) by content, all or
  // nothing: on failure the old file is still there, unchanged. Throws on failure.
  virtual void ReplaceFileContent(const std::string& path, std::string_view content) = 0;

  // An INI file's value, empty when the file, section or key is missing.
  virtual std::string ProfileString(const std::string& file, const std::string& section, const std::string& key) = 0;

  // The environment as a program of the script's bitness mode ("Win32" or "x64") sees it: on 64-bit
  // Windows the two differ in the program files folders and the processor architecture.
  // EnvironmentValue is the expansion of "%" + name + "%": the variable's value, or that text
  // unchanged when no such variable is defined. EnvironmentEntries is the whole block, one
  // "NAME=value" entry each, in the block's order.
  virtual std::string EnvironmentValue(const std::string& name, std::string_view bitnessMode) = 0;
  virtual std::vector<std::string> EnvironmentEntries(std::string_view bitnessMode) = 0;

  // Whether path names an existing file (not a folder), or an existing folder.
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool FolderExists(const std::string& path) = 0;
};

}  // namespace vantrel::script
