#pragma once
// The launcher's own lines of the diagnostic log of a run that goes all the way: the tests that stop
// early expect the part of it up to where they stop.

#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel::launcher::testing {

inline const std::vector<std::string> kGoodRunLog = {
    "<Vantrel>",          "    <SupportDir>",     "    </SupportDir>",     "  <SetupSplash>",
    "    <StubSize>",     "    </StubSize>",      "    <StubData>",        "    </StubData>",
    "    <GlobalLists>",  "    </GlobalLists>",   "    <ExtractArchive>",  "    </ExtractArchive>",
    "    <ResourcePath>", "    </ResourcePath>",  "    <Dialogs>",         "    </Dialogs>",
    "  </SetupSplash>",   "  <RunScript>",        "  </RunScript>",        "  <Free>",
    "  </Free>",          "  <CachedSupportDir>", "  </CachedSupportDir>", "</Vantrel>"};

// The good run's log up to and including the given line, which must be one of its lines.
inline std::vector<std::string> LogUpTo(const std::string& last) {
  std::vector<std::string> out;
  for (const auto& line : kGoodRunLog) {
    out.push_back(line);
    if (line == last) return out;
  }
  throw std::logic_error("no such line " + last);
}

}  // namespace vantrel::launcher::testing
