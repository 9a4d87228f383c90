// Flow control: conditions, the false-branch and partner scans, loops, wizard navigation.

#include "interpreter.h"
#include "vantrel/script/condition.h"

namespace vantrel::script {

namespace {
// Long scans keep the window responsive.
constexpr std::size_t kScanPumpSteps = 313;
constexpr std::string_view kForEachContext = "For Each Action";
}  // namespace

bool Interpreter::Condition(std::size_t index) {
  const auto parameter = [&](std::size_t k) -> const std::string& { return run_.Parameter(index, k); };
  if (run_.Language().empty() || !run_.Hooks().translateCommandText) {
    return EvaluateCondition({parameter(1), parameter(2), parameter(3), parameter(4)}, run_.Store());
  }
  const std::string left = run_.Translate(parameter(1), index, 1);
  const std::string right = run_.Translate(parameter(3), index, 3);
  return EvaluateCondition({left, parameter(2), right, parameter(4)}, run_.Store());
}

void Interpreter::ScanStep(std::size_t& steps) {
  if (++steps % kScanPumpSteps == 0) run_.Host().ProcessMessages();
}

// If and Wizard Loop open a level and End closes one; disabled and Ignore commands do not count,
// and loop commands are not counted either.
std::size_t Interpreter::ScanIfLevel(std::size_t index, bool endOnly) {
  std::size_t depth = 0;
  std::size_t steps = 0;
  for (std::size_t j = index + 1; j < count_; ++j) {
    ScanStep(steps);
    if (skipped_[j]) continue;
    switch (kinds_[j]) {
      case Kind::kIf:
      case Kind::kWizardLoop:
        ++depth;
        break;
      case Kind::kEnd:
        if (depth == 0) return j;
        --depth;
        break;
      case Kind::kElseIf:
      case Kind::kElse:
        if (depth == 0 && !endOnly) return j;
        break;
      default:
        break;
    }
  }
  return count_;
}

std::size_t Interpreter::NextBranch(std::size_t index) {
  if (nextBranch_[index] == kNotScanned) nextBranch_[index] = ScanIfLevel(index, false);
  return nextBranch_[index];
}

std::size_t Interpreter::BlockEnd(std::size_t index) {
  if (blockEnd_[index] == kNotScanned) blockEnd_[index] = ScanIfLevel(index, true);
  return blockEnd_[index];
}

// Nested loops of any kind are skipped as whole units; disabled commands are not looked at.
std::size_t Interpreter::LoopCloser(std::size_t index) {
  if (loopCloser_[index] != kNotScanned) return loopCloser_[index];
  std::size_t found = count_;
  std::size_t depth = 0;
  std::size_t steps = 0;
  for (std::size_t j = index + 1; j < count_; ++j) {
    ScanStep(steps);
    if (!Active(j)) continue;
    if (IsLoopOpener(kinds_[j])) {
      ++depth;
    } else if (IsLoopCloser(kinds_[j])) {
      if (depth == 0) {
        found = j;
        break;
      }
      --depth;
    }
  }
  return loopCloser_[index] = found;
}

std::size_t Interpreter::LoopOpener(std::size_t index) {
  if (loopOpener_[index] != kNotScanned) return loopOpener_[index];
  std::size_t found = count_;
  std::size_t depth = 0;
  std::size_t steps = 0;
  for (std::size_t j = index; j-- > 0;) {
    ScanStep(steps);
    if (!Active(j)) continue;
    if (IsLoopCloser(kinds_[j])) {
      ++depth;
    } else if (IsLoopOpener(kinds_[j])) {
      if (depth == 0) {
        found = j;
        break;
      }
      --depth;
    }
  }
  return loopOpener_[index] = found;
}

void Interpreter::SkipFalseBranch(std::size_t index) {
  std::size_t at = NextBranch(index);
  while (at < count_ && kinds_[at] == Kind::kElseIf) {
    if (Condition(at)) {
      pc_ = at + 1;
      return;
    }
    at = NextBranch(at);
  }
  // An Else starts its branch; an End finishes the block.
  pc_ = at < count_ ? at + 1 : count_;
}

void Interpreter::PopLoop() {
  if (!loopKinds_.empty()) loopKinds_.pop_back();
}

void Interpreter::ForEachStep(std::size_t index) {
  TVariableManager& store = run_.Store();
  const std::string name(VariableName(run_.Parameter(index, 1)));
  auto it = forEach_.find(name);
  if (it == forEach_.end()) {
    loopKinds_.push_back(Kind::kForEach);
    it = forEach_
             .emplace(name, ForEachState{store.Expand(run_.Parameter(index, 3)), store.Expand(run_.Parameter(index, 2))})
             .first;
  }
  ForEachState& state = it->second;
  const std::string& separator = state.separator;
  std::string_view remaining = state.remaining;
  // An empty separator never occurs in the text: the whole list is one element.
  if (!separator.empty()) {
    while (remaining.substr(0, separator.size()) == separator) remaining.remove_prefix(separator.size());
  }
  const std::size_t cut = separator.empty() ? std::string_view::npos : remaining.find(separator);
  std::string element;
  if (cut != std::string_view::npos) {
    element = std::string(remaining.substr(0, cut));
    state.remaining = std::string(remaining.substr(cut + separator.size()));
  } else {
    element = std::string(remaining);
    // The following pass finds only the separator and ends the loop.
    state.remaining = separator;
  }
  if (!element.empty()) {
    store.Assign(name, element, kForEachContext);
    return;
  }
  pc_ = LoopCloser(index) + 1;
  PopLoop();
  forEach_.erase(it);
  store.Remove(name);
}

void Interpreter::Break(std::size_t index) {
  const std::size_t closer = LoopCloser(index);
  if (closer < count_ && kinds_[closer] == Kind::kNext) {
    const std::size_t opener = LoopOpener(closer);
    if (opener < count_) {
      const std::string name(VariableName(run_.Parameter(opener, 1)));
      forEach_.erase(name);
      run_.Store().Remove(name);
    }
  }
  PopLoop();
  pc_ = closer + 1;
}

void Interpreter::Continue(std::size_t index) {
  const std::size_t opener = LoopOpener(index);
  if (opener >= count_) return;
  switch (kinds_[opener]) {
    case Kind::kWhile:
      // The While pushes its entry again when it re-evaluates true.
      PopLoop();
      pc_ = opener;
      break;
    case Kind::kForEach:
      pc_ = opener;
      break;
    default:  // Repeat: the body starts again with its entry kept
      pc_ = opener + 1;
      break;
  }
}

void Interpreter::StartWizardLoop(std::size_t index) {
  wizardEnd_ = BlockEnd(index);
  wizardDialogs_.clear();
  for (std::size_t j = index + 1; j < wizardEnd_ && j < count_; ++j) {
    if (skipped_[j] || run_.Script().CommandName(j) == "Comment") continue;
    wizardDialogs_.push_back(j);
  }
  wizardCursor_ = -1;
  run_.wizardDirection_ = 1;
  run_.wizardActive_ = true;
}

void Interpreter::NavigateWizard() {
  const auto size = static_cast<std::ptrdiff_t>(wizardDialogs_.size());
  switch (run_.wizardDirection_) {
    case 1:
      ++wizardCursor_;
      break;
    case -1:
      --wizardCursor_;
      break;
    default:
      wizardCursor_ = -1;
      break;
  }
  if (run_.wizardDirection_ != 0 && wizardCursor_ >= 0 && wizardCursor_ < size) {
    pc_ = wizardDialogs_[static_cast<std::size_t>(wizardCursor_)];
  } else {
    // Past the last dialog, back before the first, or cancelled: the loop's End ends navigation.
    pc_ = wizardEnd_;
  }
}

}  // namespace vantrel::script
