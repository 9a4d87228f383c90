// A plug-in library for the engine's own tests. Its argument text is a list of directives,
// separated by ";", worked through in order on the variables it is handed:
//
//   set NAME=VALUE     sets (or creates) a variable
//   delete NAME        leaves a variable out of the result (the engine keeps it)
//   progress N         reports N percent with the text "step N"
//   dump VAR           writes every variable as NAME=VALUE lines (CR LF) to the file named by the
//                      value of VAR
//   hang               reports progress until the engine says stop, then sets PLUGIN_STOPPED=TRUE
//   ignore-stop S      keeps working for S seconds whatever the engine says, reporting progress
//   quiet S            keeps working for S seconds whatever the engine says, reporting nothing
//   slow-report S      keeps working for S seconds whatever the engine says, reporting once a second
//   tick NAME          sets NAME to the system's millisecond tick count
//   fail               the call fails (-1)
//   empty              the result text is empty
//   garbage            the result text is not comma text
//   mismatch           the second call returns another length than the first announced

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "vantrel/script/comma_text.h"
#include "vantrel/script/plugin_abi.h"

namespace {

using vantrel::script::ParseCommaText;
using vantrel::script::ToCommaText;

std::string gResult;
bool gMismatch = false;

std::string Trim(std::string text) {
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class Variables {
 public:
  explicit Variables(const char* text) : items_(ParseCommaText(text != nullptr ? text : "")) {}

  std::string* Find(const std::string& name) {
    for (std::size_t i = 0; i + 1 < items_.size(); i += 2) {
      if (_stricmp(items_[i].c_str(), name.c_str()) == 0) return &items_[i + 1];
    }
    return nullptr;
  }
  void Set(const std::string& name, const std::string& value) {
    if (std::string* existing = Find(name)) {
      *existing = value;
    } else {
      items_.push_back(name);
      items_.push_back(value);
    }
  }
  void Delete(const std::string& name) {
    for (std::size_t i = 0; i + 1 < items_.size(); i += 2) {
      if (_stricmp(items_[i].c_str(), name.c_str()) == 0) {
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i), items_.begin() + static_cast<std::ptrdiff_t>(i + 2));
        return;
      }
    }
  }
  bool Dump(const std::string& path) const {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    for (std::size_t i = 0; i + 1 < items_.size(); i += 2) {
      std::fprintf(file, "%s=%s\r\n", items_[i].c_str(), items_[i + 1].c_str());
    }
    return std::fclose(file) == 0;
  }
  std::string Text() const { return ToCommaText(items_); }

 private:
  std::vector<std::string> items_;
};

// The result text, or -1 for a failed call.
int32_t Work(const char* variables, const char* arguments, VantrelPluginProgress progress) {
  Variables vars(variables);
  gMismatch = false;
  std::string rest = arguments != nullptr ? arguments : "";
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string directive = Trim(rest.substr(0, end));
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    const std::size_t blank = directive.find(' ');
    const std::string verb = directive.substr(0, blank);
    const std::string operand = blank == std::string::npos ? std::string() : Trim(directive.substr(blank + 1));

    if (verb == "set") {
      const std::size_t equals = operand.find('=');
      vars.Set(operand.substr(0, equals), equals == std::string::npos ? std::string() : operand.substr(equals + 1));
    } else if (verb == "delete") {
      vars.Delete(operand);
    } else if (verb == "progress") {
      const int percent = std::atoi(operand.c_str());
      vars.Set("PLUGIN_PROGRESS_ANSWER", std::to_string(progress(percent, ("step " + operand).c_str())));
    } else if (verb == "dump") {
      const std::string* path = vars.Find(operand);
      if (path == nullptr || !vars.Dump(*path)) return -1;
    } else if (verb == "hang") {
      while (progress(50, "waiting to be stopped") != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      vars.Set("PLUGIN_STOPPED", "TRUE");
    } else if (verb == "ignore-stop") {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(operand.c_str()));
      while (std::chrono::steady_clock::now() < until) {
        progress(50, "busy");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    } else if (verb == "quiet") {
      std::this_thread::sleep_for(std::chrono::seconds(std::atoi(operand.c_str())));
    } else if (verb == "slow-report") {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(operand.c_str()));
      while (std::chrono::steady_clock::now() < until) {
        progress(50, "slowly");
        std::this_thread::sleep_for(std::chrono::seconds(1));
      }
    } else if (verb == "tick") {
      vars.Set(operand, std::to_string(::GetTickCount64()));
    } else if (verb == "fail") {
      return -1;
    } else if (verb == "empty") {
      gResult.clear();
      return 0;
    } else if (verb == "garbage") {
      gResult = "\"unterminated,";
      return static_cast<int32_t>(gResult.size());
    } else if (verb == "mismatch") {
      gMismatch = true;
    }
  }
  gResult = vars.Text();
  return static_cast<int32_t>(gResult.size());
}

}  // namespace

extern "C" __declspec(dllexport) int32_t VANTREL_PLUGIN_CALL RunTimeExecute(intptr_t, const char* variables,
                                                                           const char* arguments,
                                                                           VantrelPluginProgress progress, intptr_t,
                                                                           char* result) {
  try {
    if (result == nullptr) return Work(variables, arguments, progress);
    std::memcpy(result, gResult.c_str(), gResult.size() + 1);
    return static_cast<int32_t>(gResult.size()) + (gMismatch ? 1 : 0);
  } catch (...) {
    return -1;
  }
}
