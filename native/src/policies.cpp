/*
 * Decides, for the apply engine, how to answer a failed step and whether to overwrite an existing
 * file. Both questions first take the run variables NATIVE_ERROR, NATIVE_OVERWRITE and
 * NATIVE_OVERWRITE_OLDER as standing answers, then a fixed answer in a silent run. Otherwise they
 * ask through the ApplyHost, with texts from PolicyMessage. A "to all" answer is stored back into
 * its variable so that later questions skip the box, and a cancel sets ZEPH_IsCancelled.
 */
#include "vantrel/native/policies.h"

#include <optional>
#include <string>

#include "vantrel/script/ascii.h"

namespace vantrel::native {

namespace {

using script::IEquals;

constexpr std::string_view kErrorVariable = "NATIVE_ERROR";
constexpr std::string_view kOverwriteVariable = "NATIVE_OVERWRITE";
constexpr std::string_view kOverwriteOlderVariable = "NATIVE_OVERWRITE_OLDER";
constexpr std::string_view kCancelledVariable = "ZEPH_IsCancelled";
constexpr std::string_view kErrorContext = "Native Error Processor";
constexpr std::string_view kOverwriteContext = "Native Overwrite Processor";

constexpr std::string_view kNoVersion = "<no version information>";
constexpr std::string_view kUnknownDate = "<unknown date>";

// The diagnostic log lines of the two questions. The silent-run lines record answers nobody saw:
// an unattended run must never block on a box, so its log is the only trace of them.
constexpr std::string_view kErrorOpen = "        <NATIVE ERROR>";
constexpr std::string_view kErrorClose = "        </NATIVE ERROR>";
constexpr std::string_view kSilentIgnored = "          < IGNORED: silent run >";
constexpr std::string_view kOverwriteOpen = "        <NATIVE OVERWRITE>";
constexpr std::string_view kOverwriteClose = "        </NATIVE OVERWRITE>";
constexpr std::string_view kSilentOverwrite = "          < YES: silent run >";

// Built-in texts for slots the run leaves empty; any other slot gives an empty text.
std::string_view DefaultText(std::size_t slot) {
  switch (slot) {
    case kMsgErrorCaption: return "Error";
    case kMsgTryAgain: return "Would you like to try again?";
    case kMsgUnableToCreateShortcut: return "Unable to create shortcut";
    case kMsgOldFileDate: return "Old file date: ";
    case kMsgOldFileVersion: return "Old file version: ";
    case kMsgNewFileDate: return "New file date: ";
    case kMsgNewFileVersion: return "New file version: ";
    case kMsgOverwriteCaption: return "Overwrite";
    case kMsgOverwriteQuestion: return "Would you like to overwrite this file?";
    default: return {};
  }
}

struct FileFacts {
  FileDescription text;
  std::optional<FileVersion> version;  // absent also for "0.0.0.0"
  std::optional<std::uint64_t> lastWrite;
};

// A version equal to FileVersion{} counts as absent, so it prints as the no-version text and never
// wins a comparison.
FileFacts Describe(Machine& machine, std::string_view path) {
  FileFacts facts;
  facts.version = machine.ReadVersion(path);
  if (facts.version && *facts.version == FileVersion{}) facts.version.reset();
  if (facts.version) {
    const auto& part = facts.version->part;
    facts.text.version = std::to_string(part[0]) + "." + std::to_string(part[1]) + "." + std::to_string(part[2]) +
                         "." + std::to_string(part[3]);
  } else {
    facts.text.version = kNoVersion;
  }
  if (const auto info = machine.GetFileInfo(path)) {
    facts.lastWrite = info->lastWrite;
    facts.text.date = machine.FormatFileTime(info->lastWrite);
  } else {
    facts.text.date = kUnknownDate;
  }
  return facts;
}

void Cancel(ApplyHost& host) { host.Set(kCancelledVariable, "TRUE", kErrorContext); }

}  // namespace

std::string PolicyMessage(ApplyHost& host, std::size_t slot) {
  std::string text = host.Message(slot);
  if (text.empty()) text = DefaultText(slot);
  return text;
}

NewerCheck SourceIsNewer(Machine& machine, std::string_view source, std::string_view target) {
  const FileFacts from = Describe(machine, source);
  const FileFacts to = Describe(machine, target);
  NewerCheck check{false, from.text, to.text};
  if (from.version && to.version) {
    for (int i = 0; i < 4; ++i) {
      if (from.version->part[i] != to.version->part[i]) {
        check.newer = from.version->part[i] > to.version->part[i];
        break;
      }
    }
  } else if (to.version) {
    // A target with a version beats a source without one. Dates are compared only when the target
    // has no version.
    check.newer = false;
  } else {
    // A date that cannot be read never makes the source newer: keeping a file is the safe answer.
    check.newer = from.lastWrite && to.lastWrite && *from.lastWrite > *to.lastWrite;
  }
  return check;
}

ApplyContext::ErrorAnswer AskError(ApplyHost& host, std::string_view message, std::int64_t code) {
  // Code 0 is no error: nothing is logged and a default-constructed answer is returned.
  if (code == 0) return {};
  host.Log(kErrorOpen);
  host.Log("          < " + std::string(message) + " >");
  const std::string policy = host.Get(kErrorVariable);
  ApplyContext::ErrorAnswer answer;
  // A standing policy is matched without regard to case. An unrecognised value falls through to
  // the silent or asking branches.
  if (IEquals(policy, "RETRY")) {
    answer.retry = true;
  } else if (IEquals(policy, "IGNORE")) {
  } else if (IEquals(policy, "ABORT")) {
    answer.abort = true;
    Cancel(host);
  } else if (host.Silent()) {
    host.Log(kSilentIgnored);
  } else {
    const std::string text = std::string(message) + "\r\r" + PolicyMessage(host, kMsgTryAgain);
    switch (host.Ask(BoxKind::kError, text, PolicyMessage(host, kMsgErrorCaption))) {
      case BoxAnswer::kYes: answer.retry = true; break;
      case BoxAnswer::kNo: break;
      // Yes to all retries now and stores RETRY, so later errors retry without asking. No to all
      // stores IGNORE.
      case BoxAnswer::kYesToAll:
        answer.retry = true;
        host.Set(kErrorVariable, "RETRY", kErrorContext);
        break;
      case BoxAnswer::kNoToAll: host.Set(kErrorVariable, "IGNORE", kErrorContext); break;
      case BoxAnswer::kCancel:
        answer.abort = true;
        Cancel(host);
        break;
    }
  }
  host.Log(kErrorClose);
  return answer;
}

OverwriteAnswer AskOverwrite(ApplyHost& host, Machine& machine, std::string_view source, std::string_view target) {
  OverwriteAnswer answer;
  // A missing target needs no question: the answer goes back untouched, the same answer a Yes
  // gives.
  if (!machine.GetFileInfo(target)) return answer;
  const std::string policy = host.Get(kOverwriteVariable);
  const bool always = IEquals(policy, "ALWAYS");
  const bool older = IEquals(host.Get(kOverwriteOlderVariable), "TRUE");
  if (IEquals(policy, "NEVER")) {
    answer.overwrite = false;
    return answer;
  }
  // ALWAYS together with NATIVE_OVERWRITE_OLDER overwrites without comparing, while ALWAYS alone
  // skips the box only for a newer source. Otherwise an older or equal source is kept unless
  // OVERWRITE_OLDER is TRUE, in which case the user is asked.
  if (older && always) return answer;
  const NewerCheck check = SourceIsNewer(machine, source, target);
  if (check.newer && always) return answer;
  if (!check.newer && !older) {
    answer.overwrite = false;
    return answer;
  }
  // A silent run overwrites and logs the target.
  if (host.Silent()) {
    host.Log(kOverwriteOpen);
    host.Log("          < " + std::string(target) + " >");
    host.Log(kSilentOverwrite);
    host.Log(kOverwriteClose);
    return answer;
  }
  // Lines are separated by carriage returns, with an empty line between the old facts, the new
  // facts and the question.
  const std::string text = std::string(target) + "\r\r" + PolicyMessage(host, kMsgOldFileVersion) +
                           check.target.version + "\r" + PolicyMessage(host, kMsgOldFileDate) + check.target.date +
                           "\r\r" + PolicyMessage(host, kMsgNewFileVersion) + check.source.version + "\r" +
                           PolicyMessage(host, kMsgNewFileDate) + check.source.date + "\r\r" +
                           PolicyMessage(host, kMsgOverwriteQuestion);
  switch (host.Ask(BoxKind::kOverwrite, text, PolicyMessage(host, kMsgOverwriteCaption))) {
    case BoxAnswer::kYes: break;
    case BoxAnswer::kNo: answer.overwrite = false; break;
    case BoxAnswer::kYesToAll: host.Set(kOverwriteVariable, "ALWAYS", kOverwriteContext); break;
    case BoxAnswer::kNoToAll:
      answer.overwrite = false;
      host.Set(kOverwriteVariable, "NEVER", kOverwriteContext);
      break;
    case BoxAnswer::kCancel:
      answer.overwrite = false;
      answer.abort = true;
      Cancel(host);
      break;
  }
  return answer;
}

}  // namespace vantrel::native
