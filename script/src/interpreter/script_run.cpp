/*
 * Implements the run object that commands see and the command context built on it. The constructor
 * precomputes, per command, where its parameter lines start, how many there are and its "Name
 * Action" context text, so later lookups are index reads that fall back to a shared empty string.
 * CommandContext reads parameters through store expansion, the translation hook and backslash
 * folding, and writes result and abort variables under its action context. CommandTable maps names
 * to handlers.
 */
#include <stdexcept>

#include "vantrel/script/command_context.h"
#include "vantrel/script/path_text.h"
#include "vantrel/script/window_title.h"

namespace vantrel::script {

namespace {

// Out-of-range lookups return a reference to this, so it must outlive every caller.
const std::string kNoText;

constexpr std::string_view kAbortOnError = "ABORTONERROR";
constexpr std::string_view kAbortedOnError = "ABORTEDONERROR";

// The texts of the message slots the script engine shows itself, for runs without a message table.
std::string BuiltInMessage(std::size_t slot) {
  switch (slot) {
    case kMsgLocateSources: return "Please locate your original setup sources to continue operation";
    case kMsgGeneralSetupFailure: return "General setup failure";
    case kMsgRuntimeError: return "Runtime error in setup script:";
    case kMsgSetupCancelled: return "Setup cancelled";
    default: return {};
  }
}

}  // namespace

ScriptRun::ScriptRun(const CompiledScript& script, TVariableManager& store, RunHost& host, RunEnvironment environment,
                     RunHooks hooks)
    : script_(script),
      store_(store),
      host_(host),
      environment_(std::move(environment)),
      hooks_(std::move(hooks)),
      identity_{script.productCode, script.revisionCode, script.title},
      silent_(environment_.silent),
      windowTitle_(script::WindowTitle(script.title, false)) {
  // Each command's parameter record, found once: commands read their parameters by position many
  // times per run, and a loop body runs its commands over and over.
  const auto& lines = script.parameters.Lines();
  records_.reserve(script.CommandCount());
  for (std::size_t i = 0; i < script.CommandCount(); ++i) {
    // count is how many lines after first are the very objects script.Parameter returns for
    // positions 1, 2 and so on, compared by address; e.g. if positions 1 to 3 are lines first+1 to
    // first+3 but position 4 is not, count is 3. A command with no record keeps count 0, so every
    // lookup yields kNoText.
    const std::size_t first = script.parameters.Find(script.CommandId(i));
    std::size_t count = 0;
    if (first != ParameterList::npos) {
      while (first + count + 1 < lines.size() && &script.Parameter(i, count + 1) == &lines[first + count + 1]) ++count;
    }
    records_.emplace_back(first, count);
  }
  actionContexts_.reserve(script.CommandCount());
  for (std::size_t i = 0; i < script.CommandCount(); ++i) {
    actionContexts_.push_back(std::string(script.CommandName(i)) + " Action");
  }
}

ScriptRun::~ScriptRun() = default;

// Positions are 1-based: k 0, a position past count or an unknown command all give the empty text.
const std::string& ScriptRun::Parameter(std::size_t i, std::size_t k) const noexcept {
  if (i >= records_.size() || k == 0) return kNoText;
  const auto [first, count] = records_[i];
  if (k > count) return kNoText;
  return script_.parameters.Lines()[first + k];
}

const std::string& ScriptRun::ActionContext(std::size_t i) const noexcept {
  return i < actionContexts_.size() ? actionContexts_[i] : kNoText;
}

void ScriptRun::SetSilent(bool silent) {
  silent_ = silent;
  store_.SetSilent(silent);
}

void ScriptRun::SetTitle(std::string_view title, bool zephLogo) { windowTitle_ = script::WindowTitle(title, zephLogo); }

// A message hook replaces the built-in table for every slot, not only the missing ones; unknown
// built-in slots give an empty text.
std::string ScriptRun::Message(std::size_t slot) const {
  return hooks_.message ? hooks_.message(slot) : BuiltInMessage(slot);
}

std::string ScriptRun::Translate(std::string_view text, std::size_t commandIndex, std::size_t position) const {
  // Without a language or a translation hook the text comes back untouched; the hook is keyed by
  // command id, not by index.
  if (language_.empty() || !hooks_.translateCommandText) return std::string(text);
  return hooks_.translateCommandText(text, script_.CommandId(commandIndex), position);
}

int ScriptRun::ShowMessage(std::string_view text, unsigned style) {
  // The icon is compared after masking the style with 0xF0; attention is raised before the box and
  // lowered after it returns.
  const bool error = (style & 0xF0) == box::kIconError;
  if (hooks_.setTaskbarAttention) hooks_.setTaskbarAttention(true, error);
  const int answer = host_.ShowMessageBox(text, windowTitle_, style);
  if (hooks_.setTaskbarAttention) hooks_.setTaskbarAttention(false, error);
  return answer;
}

// NEXT, BACK and CANCEL set direction 1, -1 and 0; any other text leaves the direction as it was.
void ScriptRun::SetWizardResult(std::string_view result) noexcept {
  if (result == "NEXT") {
    wizardDirection_ = 1;
  } else if (result == "BACK") {
    wizardDirection_ = -1;
  } else if (result == "CANCEL") {
    wizardDirection_ = 0;
  }
}

std::string CommandContext::Expanded(std::size_t k) const { return Store().Expand(Raw(k)); }

std::string CommandContext::ExpandedQuoted(std::size_t k) const { return Store().ExpandQuoted(Raw(k)); }

std::string CommandContext::Translated(std::size_t k, std::size_t position) const {
  if (run_.Language().empty()) return Expanded(k);
  return Store().Expand(run_.Translate(Raw(k), index_, position));
}

// Folding runs after expansion, so a variable ending in a backslash joined to text starting with
// one yields a single separator.
std::string CommandContext::Path(std::size_t k) const { return CollapseBackslashes(Expanded(k)); }

std::string CommandContext::TranslatedPath(std::size_t k, std::size_t position) const {
  return CollapseBackslashes(Translated(k, position));
}

bool CommandContext::Flag(std::size_t k) const { return IsTrue(Expanded(k)); }

void CommandContext::DefineResult(std::string_view variable) const {
  if (!Store().Exists(variable)) Store().Initialise(variable, "", ActionContext());
}

void CommandContext::SetResult(std::string_view variable, std::string_view value) const {
  DefineResult(variable);
  Store().Assign(variable, value, ActionContext());
}

const std::string& CommandContext::ActionContext() const noexcept { return run_.ActionContext(index_); }

std::unique_ptr<RedirectionScope> CommandContext::SuspendRedirectionUnlessWin32() const {
  if (BitnessMode() == kBitnessWin32) return nullptr;
  return Host().SuspendFileSystemRedirection();
}

bool CommandContext::AbortOnError() const { return IsTrue(Store().Get(kAbortOnError)); }

bool CommandContext::AbortedOnError() const { return IsTrue(Store().Get(kAbortedOnError)); }

void CommandContext::SetAbortedOnError(std::string_view context) const { Store().Assign(kAbortedOnError, "TRUE", context); }

// ABORTEDONERROR is set first so the rollback hook runs with it visible, and only then is the run
// asked to end.
void CommandContext::AbortRun() const {
  SetAbortedOnError(ActionContext());
  if (run_.Hooks().rollback) run_.Hooks().rollback(run_);
  run_.RequestEnd();
}

// The cancel message is skipped in silent runs and once ABORTEDONERROR is TRUE. Returns true when
// ABORTONERROR is set and the run was ended; otherwise ABORTEDONERROR is set under the given
// context and false lets the caller go on, as a plug-in command then reads its result.
bool CommandContext::HandleCancellation(std::string_view context) const {
  if (!AbortedOnError() && !Silent()) ShowMessage(Message(kMsgSetupCancelled), box::kOk | box::kIconError);
  if (AbortOnError()) {
    AbortRun();
    return true;
  }
  SetAbortedOnError(context);
  return false;
}

void CommandTable::Register(std::string name, CommandHandler handler) {
  if (!handler) throw std::logic_error("command \"" + name + "\" registered without a handler");
  // try_emplace leaves name unmoved when the key exists, so the duplicate message reads the stored
  // key instead.
  const auto [it, added] = handlers_.try_emplace(std::move(name), std::move(handler));
  if (!added) throw std::logic_error("command \"" + it->first + "\" registered twice");
}

const CommandHandler* CommandTable::Find(std::string_view name) const {
  const auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : &it->second;
}

}  // namespace vantrel::script
