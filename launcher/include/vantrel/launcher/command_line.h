#pragma once
// The launcher's command line: switches, valued switches, NAME=VALUE overrides and the command tail.
// Pure text work, so that every rule can be checked without starting a process.

#include <string>
#include <string_view>
#include <vector>

#include "vantrel/script/command_line_override.h"

namespace vantrel::launcher {

struct CommandLine {
  // The command line with the program part removed (published to scripts as CMDLINE).
  std::string tail;
  // /s or /qn: no windows and no message boxes from the launcher.
  bool silent = false;
  // /update or /updatesetup: no splash and no initialisation window; otherwise interactive.
  bool update = false;
  // Values of the valued switches, lower-cased; empty when absent.
  std::string logFile;                // /l= or -l=
  std::string groupPolicyPath;        // /g=
  std::string wrapperPath;            // /m=
  std::string alternativeDataFolder;  // /p= or -p=
  // In argument order; a repeated name gives a second pair.
  std::vector<script::CommandLineOverride> overrides;

  // The splash and initialisation windows appear only in an interactive run that is not an update.
  bool ShowsStartupWindows() const noexcept { return !silent && !update; }
};

// Splits a raw command line into its argument vector by the Windows rules: the program part ends
// at its closing quote or at the first blank; other arguments are separated by blanks and tabs,
// double quotes group blanks into one argument and are removed, 2n backslashes before a quote
// give n backslashes and 2n+1 give n backslashes and a literal quote.
std::vector<std::string> SplitCommandLine(std::string_view rawCommandLine);

// The raw command line without its program part: after a leading quoted program, everything after
// the closing quote and one separating character; otherwise everything after the first blank;
// empty when there is nothing after the program.
std::string CommandTail(std::string_view rawCommandLine);

// Reads the argument vector (argument 0 is the program and is skipped) and the raw command line.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, std::string_view rawCommandLine);
// Same, splitting the raw command line itself.
CommandLine ParseCommandLine(std::string_view rawCommandLine);

}  // namespace vantrel::launcher
