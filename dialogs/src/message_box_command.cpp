// "MessageBox": a question or notice of the script, owned by the modeless page on screen so that
// it stays in front of it, with the taskbar button asking for attention while it waits.

#include "dialog_commands_internal.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vantrel/script/condition.h"
#include "vantrel/script/run_host.h"
#include "vantrel/script/script_error.h"

namespace vantrel::dialogs::detail {

namespace {

using script::CommandContext;

constexpr std::size_t kParamCaption = 1;
constexpr std::size_t kParamText = 2;
constexpr std::size_t kParamIcon = 3;
constexpr std::size_t kParamButtons = 4;
constexpr std::size_t kParamResult = 5;

namespace box = script::box;

// By the parameter's code: information, question, warning, error.
constexpr std::array<unsigned, 4> kIconStyles{box::kIconInformation, box::kIconQuestion, box::kIconWarning,
                                              box::kIconError};
// Abort-retry-ignore, OK, OK-cancel, retry-cancel, yes-no, yes-no-cancel (the system's MB_ values).
constexpr std::array<unsigned, 6> kButtonStyles{0x2, box::kOk, box::kOkCancel, 0x5, box::kYesNo, 0x3};
// By the button the box returns (IDOK = 1 ... IDNO = 7).
constexpr std::array<std::string_view, 8> kAnswers{"", "OK", "CANCEL", "ABORT", "RETRY", "IGNORE", "YES", "NO"};

// An unknown code must not turn into some other box style: a script that asks for a box it cannot
// get ends with an error that names the value.
template <std::size_t N>
unsigned StyleOf(const CommandContext& command, std::size_t k, const std::array<unsigned, N>& styles,
                 std::string_view what) {
  const std::string text = command.Expanded(k);
  const std::optional<std::int32_t> code = script::ParseInt32(text);
  if (!code || *code < 0 || static_cast<std::size_t>(*code) >= N) {
    throw script::ScriptError("MessageBox: the " + std::string(what) + " \"" + text + "\" is not one of 0 to " +
                              std::to_string(N - 1));
  }
  return styles[static_cast<std::size_t>(*code)];
}

// The taskbar button shows paused (error for an error box) while the box waits, and what it
// showed before afterwards, also when the box throws.
class TaskbarAttention {
 public:
  TaskbarAttention(ProgressDisplay* progress, bool error) : progress_(progress), error_(error) {
    if (progress_ != nullptr) progress_->SetTaskbarAttention(true, error_);
  }
  TaskbarAttention(const TaskbarAttention&) = delete;
  TaskbarAttention& operator=(const TaskbarAttention&) = delete;
  ~TaskbarAttention() {
    if (progress_ == nullptr) return;
    try {
      progress_->SetTaskbarAttention(false, error_);
    } catch (...) {
      // A taskbar left paused is cosmetic; the answer the user gave must still reach the script.
    }
  }

 private:
  ProgressDisplay* progress_;
  bool error_;
};

int ShowBox(CommandContext& command, const DialogServices& services, std::string_view text, std::string_view caption,
            unsigned style) {
  const std::intptr_t owner = command.Extension<DialogRunState>().ownerWindow;
  ProgressDisplay* progress = services.progress ? services.progress() : nullptr;
  const TaskbarAttention attention(progress, (style & 0xF0) == box::kIconError);
  if (services.messageBox) return services.messageBox(owner, text, caption, style);
  return command.Host().ShowMessageBox(text, caption, style);
}

void RunMessageBox(CommandContext& command, const DialogServices& services) {
  // A silent run asks nothing; the script finds its result variable as it left it.
  if (command.Silent()) return;
  const unsigned style =
      StyleOf(command, kParamIcon, kIconStyles, "icon") + StyleOf(command, kParamButtons, kButtonStyles, "button set");
  const std::string caption = command.Translated(kParamCaption, 1);
  const std::string text = command.Translated(kParamText, 2);
  const int answer = ShowBox(command, services, text, caption, style);

  if (command.Raw(kParamResult).empty()) return;
  const std::string_view variable = command.Variable(kParamResult);
  if (answer > 0 && static_cast<std::size_t>(answer) < kAnswers.size()) {
    command.SetResult(variable, kAnswers[static_cast<std::size_t>(answer)]);
  } else {
    command.DefineResult(variable);
  }
}

}  // namespace

void RegisterMessageBoxCommand(script::CommandTable& table, const SharedServices& services) {
  table.Register("MessageBox", [services](CommandContext& c) { RunMessageBox(c, *services); });
}

}  // namespace vantrel::dialogs::detail
