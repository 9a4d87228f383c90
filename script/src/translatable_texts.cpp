/*
 * Lists, for each command whose parameters carry user-visible text, which parameters those are, as
 * pairs of a text position and a parameter number; TranslatableParameter maps a command name and a
 * position to its parameter, and TranslatableCommands exposes the whole table.
 */
#include "vantrel/script/translatable_texts.h"

#include <algorithm>
#include <array>

namespace vantrel::script {

namespace {

constexpr TranslatableText kFirst[] = {{1, 1}};
constexpr TranslatableText kSecond[] = {{1, 2}};
constexpr TranslatableText kFirstTwo[] = {{1, 1}, {2, 2}};
// Both operands of a condition; the comparison code and the negation flag are not texts.
constexpr TranslatableText kCondition[] = {{1, 1}, {3, 3}};
// The same pairs as kCondition, kept as its own table for this command.
constexpr TranslatableText kDefineComponent[] = {{1, 1}, {3, 3}};
constexpr TranslatableText kInstallService[] = {{1, 4}, {2, 5}, {3, 6}, {4, 9}, {5, 10}};
constexpr TranslatableText kCreateShortcut[] = {{1, 2}, {2, 4}};
constexpr TranslatableText kCreateFileType[] = {{1, 1}, {2, 3}};

// A command not listed here has no translatable parameters; lookups match the whole name.
constexpr std::array kCommands{
    TranslatableCommand{"Set Variable", kSecond},
    TranslatableCommand{"If", kCondition},
    TranslatableCommand{"Else If", kCondition},
    TranslatableCommand{"While", kCondition},
    TranslatableCommand{"Until", kCondition},
    TranslatableCommand{kLocalizationVariableCommand, kSecond},
    TranslatableCommand{"MessageBox", kFirstTwo},
    TranslatableCommand{"MessageBalloon", kFirstTwo},
    TranslatableCommand{"Install Service", kInstallService},
    TranslatableCommand{"Control Service", kFirst},
    TranslatableCommand{"Create Shortcut", kCreateShortcut},
    TranslatableCommand{"Create File Type", kCreateFileType},
    TranslatableCommand{"Define Component", kDefineComponent},
    TranslatableCommand{"Delete Component", kFirst},
    TranslatableCommand{"Get Component State", kFirst},
    TranslatableCommand{"Set Component State", kFirst},
    TranslatableCommand{"Get Component Space", kFirst},
    TranslatableCommand{"Set Component Space", kFirst},
    TranslatableCommand{"Set Component Choice", kFirst},
    TranslatableCommand{"Set Component Visibility", kFirst},
};

}  // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const TranslatableCommand> TranslatableCommands() noexcept { return kCommands; }

std::optional<std::size_t> TranslatableParameter(std::string_view commandName, std::size_t position) noexcept {
  // A linear search over twenty entries; the first entry with the name wins, and within it the
  // first pair with the position.
  const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const TranslatableCommand& c) { return c.name == commandName; });
  if (command == kCommands.end()) return std::nullopt;
  for (const TranslatableText& text : command->texts) {
    if (text.position == position) return text.parameter;
  }
  // A listed command asked for a position it has no pair for gives nullopt, the same as an
  // unlisted command.
  return std::nullopt;
}

}  // namespace vantrel::script
