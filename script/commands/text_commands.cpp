/*
 * Implements the string half of the text command family, plus the entry point that registers both
 * halves into a CommandTable. Each handler reads its parameters through the CommandContext,
 * computes with the text_strings helpers or the TextSystem, and stores results with SetResult.
 * Handlers that need the TextSystem capture the shared pointer, so it lives as long as the table
 * holds them.
 */
#include "vantrel/script/commands/text_commands.h"

#include <string>
#include <string_view>

#include "text_command_parts.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/commands/text_strings.h"
#include "vantrel/script/condition.h"
#include "vantrel/script/path_text.h"
#include "vantrel/script/script_error.h"

namespace vantrel::script {

namespace text_commands {

namespace {

// A count or part number of a command; anything but a whole number fails the command.
std::int32_t Number(const CommandContext& context, std::string_view text) {
  // The thrown ScriptError ends the run, naming the command and the rejected text.
  if (const auto value = ParseInt32(text)) return *value;
  throw ScriptError(std::string(context.Name()) + ": \"" + std::string(text) + "\" is not a valid integer value");
}

void ParseStringCommand(CommandContext& c, TextSystem& system) {
  const std::string source = c.Path(1);
  const std::string pattern = c.Path(2);
  // Only the count is converted strictly: a mode that is no number is mode 0, the default. A
  // number outside 0 to 3 names no split and leaves both parts empty.
  const std::int32_t mode = ParseInt32(c.Expanded(5)).value_or(static_cast<std::int32_t>(ParseMode::kFirst));
  const bool trim = c.Flag(6);
  const bool ignoreCase = c.Flag(7);

  std::int64_t count = 0;
  if (mode == static_cast<std::int32_t>(ParseMode::kKeepLeft) ||
      mode == static_cast<std::int32_t>(ParseMode::kKeepRight)) {
    // In the keep modes, parameter 2 is not a pattern but the character count.
    count = Number(c, pattern);
  }
  // With ignoreCase, the search runs on lowered copies while the parts are cut from the original
  // source, so they keep their case.
  SplitParts parts = ignoreCase ? ParseString(source, system.ToLower(source), system.ToLower(pattern), mode, count)
                                : ParseString(source, source, pattern, mode, count);
  if (trim) {
    parts.left = TrimControl(parts.left);
    parts.right = TrimControl(parts.right);
  }
  // An empty variable parameter means that part is not wanted.
  if (const std::string_view left = c.Variable(3); !left.empty()) c.SetResult(left, parts.left);
  if (const std::string_view right = c.Variable(4); !right.empty()) c.SetResult(right, parts.right);
}

void ReplaceStringCommand(CommandContext& c, TextSystem& system) {
  const std::string_view variable = c.Variable(1);
  const std::string text = NewlineToText(c.Store().Get(variable));
  const std::string search = NewlineToText(c.Expanded(2));
  const std::string replacement = NewlineToText(c.Expanded(3));
  const bool ignoreCase = c.Flag(4);
  const bool all = c.Flag(5);
  const std::string result = ignoreCase
                                 ? ReplaceText(text, system.ToUpper(text), system.ToUpper(search), replacement, all)
                                 : ReplaceText(text, text, search, replacement, all);
  // Unlike the other commands here, the result goes to the ASCII-upper-cased variable name.
  c.SetResult(AsciiToUpper(variable), result);
}

void ConvertCaseCommand(CommandContext& c, TextSystem& system) {
  const std::string value = PathCleanedValue(c, 1);
  // Flag 2 true selects upper case, false lower case.
  c.SetResult(c.Variable(1), c.Flag(2) ? system.ToUpper(value) : system.ToLower(value));
}

void ExtractPathCommand(CommandContext& c) {
  const std::string value = PathCleanedValue(c, 1);
  const std::int32_t part = Number(c, c.Expanded(2));
  c.SetResult(c.Variable(1), ExtractPathPart(value, part));
}

void LocalizationVariableCommand(CommandContext& c) {
  const std::string_view variable = c.Variable(1);
  std::string text = c.Raw(2);
  // These texts are found in the translation tables by the variable they set, not by the command's
  // identifier, so that one translation serves every command setting that variable.
  const ScriptRun& run = c.Run();
  // Translation happens only with an active language and a translation hook; otherwise the raw
  // text is kept.
  if (!run.Language().empty() && run.Hooks().translateCommandText) {
    text = run.Hooks().translateCommandText(text, "DOVUZAVO$" + std::string(variable) + "$DOVUZAVO", 1);
  }
  // Expansion follows translation, so a translated text may still contain variable references.
  c.SetResult(variable, c.Store().Expand(text));
}

}  // namespace

// Parameter k names the variable, and its value is read, not the parameter's own expansion.
std::string PathCleanedValue(const CommandContext& context, std::size_t k) {
  return CollapseBackslashes(context.Store().GetReferencedOrEmpty(context.Raw(k)));
}

void RegisterStringCommands(CommandTable& table, const std::shared_ptr<TextSystem>& system) {
  table.Register("Parse String", [system](CommandContext& c) { ParseStringCommand(c, *system); });
  table.Register("Replace String", [system](CommandContext& c) { ReplaceStringCommand(c, *system); });
  table.Register("Convert Case", [system](CommandContext& c) { ConvertCaseCommand(c, *system); });
  table.Register("Extract Path", ExtractPathCommand);
  table.Register("Localization Variable", LocalizationVariableCommand);
}

}  // namespace text_commands

// Registering a name twice throws, so the two halves must not share a command name.
void RegisterTextCommands(CommandTable& table, std::shared_ptr<TextSystem> system) {
  text_commands::RegisterStringCommands(table, system);
  text_commands::RegisterFileCommands(table, system);
}

}  // namespace vantrel::script
