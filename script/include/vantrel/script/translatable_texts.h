#pragma once
// Which parameters of which commands the engine translates while a language is active. A command
// asks for "its translatable text number position" (CommandContext::Translated(k, position)); the
// translation files find that text at the command's first row plus position - 1. The setup builder
// needs the other direction, position -> parameter, to write each row's untranslated text, so the
// mapping lives here, shared, and a host test holds it against what the commands actually ask for.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace vantrel::script {

struct TranslatableText {
  std::size_t position = 0;   // from 1: the row offset in the translation files
  std::size_t parameter = 0;  // from 1: the command parameter translated as that position
};

struct TranslatableCommand {
  std::string_view name;  // exact, as the engine dispatches commands
  std::span<const TranslatableText> texts;
};

// Every command that translates, in no particular order.
std::span<const TranslatableCommand> TranslatableCommands() noexcept;

// The parameter that commandName translates as position; nullopt when it translates none there.
std::optional<std::size_t> TranslatableParameter(std::string_view commandName, std::size_t position) noexcept;

// "Localization Variable" texts are keyed by the variable they set ("DOVUZAVO$" + name +
// "$DOVUZAVO"), not by the command's identifier.
inline constexpr std::string_view kLocalizationVariableCommand = "Localization Variable";
inline constexpr std::string_view kLocalizationKeyPrefix = "DOVUZAVO$";
inline constexpr std::string_view kLocalizationKeySuffix = "$DOVUZAVO";

}  // namespace vantrel::script
