#include "vantrel/launcher/command_line.h"

#include "vantrel/script/ascii.h"

namespace vantrel::launcher {

using script::AsciiToLower;
using script::AsciiToUpper;

namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

bool IsSwitch(std::string_view argument) noexcept {
  return !argument.empty() && (argument[0] == '/' || argument[0] == '-');
}

// A plain switch matches the whole argument after its switch character.
bool IsPlainSwitch(std::string_view argument, std::string_view name) noexcept {
  return IsSwitch(argument) && script::IEquals(argument.substr(1), name);
}

// The value of the first argument that starts with one of the spellings: the lower-cased argument
// without its three switch characters. Only a leading switch counts: an override whose value
// happens to contain "/l=" (a URL, a path) must not turn into a log file name.
std::string ValuedSwitch(const std::vector<std::string>& arguments, std::initializer_list<std::string_view> spellings) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string lower = AsciiToLower(arguments[i]);
    for (std::string_view spelling : spellings) {
      if (lower.starts_with(spelling)) return lower.substr(spelling.size());
    }
  }
  return {};
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view raw) {
  std::vector<std::string> out;
  std::size_t i = 0;

  // The program part has no escapes: it ends at the closing quote or at the first blank.
  std::string program;
  if (i < raw.size() && raw[i] == '"') {
    ++i;
    while (i < raw.size() && raw[i] != '"') program += raw[i++];
    if (i < raw.size()) ++i;
  } else {
    while (i < raw.size() && !IsBlank(raw[i])) program += raw[i++];
  }
  out.push_back(std::move(program));

  while (true) {
    while (i < raw.size() && IsBlank(raw[i])) ++i;
    if (i >= raw.size()) break;
    std::string argument;
    bool quoted = false;
    while (i < raw.size() && (quoted || !IsBlank(raw[i]))) {
      if (raw[i] == '\\') {
        std::size_t backslashes = 0;
        while (i < raw.size() && raw[i] == '\\') ++backslashes, ++i;
        if (i < raw.size() && raw[i] == '"') {
          argument.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            argument += '"';
            ++i;
          }
        } else {
          argument.append(backslashes, '\\');
        }
      } else if (raw[i] == '"') {
        // Inside quotes, a doubled quote stands for one literal quote.
        if (quoted && i + 1 < raw.size() && raw[i + 1] == '"') {
          argument += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument += raw[i++];
      }
    }
    out.push_back(std::move(argument));
  }
  return out;
}

std::string CommandTail(std::string_view raw) {
  if (!raw.empty() && raw[0] == '"') {
    const std::size_t closing = raw.find('"', 1);
    if (closing == std::string_view::npos || closing + 2 > raw.size()) return {};
    return std::string(raw.substr(closing + 2));
  }
  const std::size_t blank = raw.find(' ');
  if (blank == std::string_view::npos) return {};
  return std::string(raw.substr(blank + 1));
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, std::string_view raw) {
  CommandLine line;
  line.tail = CommandTail(raw);
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (IsPlainSwitch(argument, "s") || IsPlainSwitch(argument, "qn")) line.silent = true;
    if (IsPlainSwitch(argument, "update") || IsPlainSwitch(argument, "updatesetup")) line.update = true;
  }
  line.groupPolicyPath = ValuedSwitch(arguments, {"/g="});
  line.wrapperPath = ValuedSwitch(arguments, {"/m="});
  line.logFile = ValuedSwitch(arguments, {"/l=", "-l="});
  line.alternativeDataFolder = ValuedSwitch(arguments, {"/p=", "-p="});
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (IsSwitch(argument)) continue;
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) continue;
    line.overrides.push_back({AsciiToUpper(argument.substr(0, equals)), argument.substr(equals + 1)});
  }
  return line;
}

CommandLine ParseCommandLine(std::string_view raw) { return ParseCommandLine(SplitCommandLine(raw), raw); }

}  // namespace vantrel::launcher
