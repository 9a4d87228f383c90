/*
 * Builds a command line with C runtime quoting, starts the program suspended inside a
 * kill-on-close job object, then waits up to the time limit and reads the exit code.
 */
#include <stdexcept>

#include "vantrel/e2e/e2e.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/platform/win32_error.h"

namespace vantrel::e2e {

using platform::UniqueHandle;

std::string QuoteArgument(std::string_view argument) {
  // Nonempty text without blanks or quotes needs no quoting; an empty argument becomes a pair of
  // quotes.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(argument);
  }
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count double only in front of a quote.
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');  // they stand before the closing quote
  out += '"';
  return out;
}

RunResult RunProgram(const fs::path& program, const std::vector<std::string>& arguments, const RunOptions& options) {
  std::string commandLine = QuoteArgument(program.string());
  for (const auto& a : arguments) commandLine += " " + QuoteArgument(a);

  // The job takes every process the program starts, so a run that times out is ended whole.
  UniqueHandle job(::CreateJobObjectA(nullptr, nullptr));
  if (job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    // Without a job, because creation or the limit failed, the run goes on and only the program
    // itself can be ended on timeout.
    if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) job.reset();
  }

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const std::string folder = options.workingFolder.string();
  platform::ThrowIfFalse(
      ::CreateProcessA(program.string().c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, &info),
      "cannot start " + commandLine);
  UniqueHandle process(info.hProcess);
  UniqueHandle thread(info.hThread);
  // The process stays suspended until it is in the job, so it cannot start a child outside the job
  // first.
  if (job && !::AssignProcessToJobObject(job.get(), process.get())) job.reset();
  ::ResumeThread(thread.get());

  RunResult result;
  const auto limit = static_cast<DWORD>(options.timeLimit.count());
  if (::WaitForSingleObject(process.get(), limit) == WAIT_TIMEOUT) {
    result.timedOut = true;
    // Either way the processes end with exit code 1, which GetExitCodeProcess then reports.
    if (!job || !::TerminateJobObject(job.get(), 1)) ::TerminateProcess(process.get(), 1);
    if (::WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) {
      throw std::runtime_error("cannot end " + commandLine + " after its time limit");
    }
  }
  platform::ThrowIfFalse(::GetExitCodeProcess(process.get(), &result.exitCode),
                         "cannot read the exit code of " + commandLine);
  // Closing the job handle on return ends any process the program left running, even after a
  // normal exit.
  return result;
}

}  // namespace vantrel::e2e
