#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantrel/script/command_context.h"
#include "vantrel/script/command_names.h"
#include "vantrel/script/commands/find_commands.h"
#include "vantrel/script/commands/query_commands.h"
#include "vantrel/script/commands/text_commands.h"

namespace vantrel::script {
namespace {

// Every command the engine registers a handler for is a name the setup builder accepts. The
// registrations only keep the seams they are given, so none is needed here.
TEST(KnownCommandNames, HoldEveryRegisteredCommand) {
  CommandTable table;
  RegisterInterpreterCommands(table);
  RegisterTextCommands(table, nullptr);
  RegisterFileSearchCommands(table, nullptr);
  RegisterQueryCommands(table, nullptr);

  std::vector<std::string_view> registered;
  for (const std::string_view name : KnownCommandNames()) {
    if (table.Find(name) != nullptr) registered.push_back(name);
  }
  // The table's names cannot be listed; a count short of its size means some are missing here.
  EXPECT_EQ(registered.size(), table.Size()) << "registered names found in the list: "
                                             << ::testing::PrintToString(registered);
}

TEST(KnownCommandNames, CompareExactly) {
  for (const std::string_view name : KnownCommandNames()) EXPECT_TRUE(IsKnownCommandName(name)) << name;
  EXPECT_TRUE(IsKnownCommandName("Set Variable"));
  EXPECT_TRUE(IsKnownCommandName("Run .NET Installer Class"));
  EXPECT_FALSE(IsKnownCommandName("set variable"));
  EXPECT_FALSE(IsKnownCommandName("Set Variable "));
  EXPECT_FALSE(IsKnownCommandName("Iff"));
  EXPECT_FALSE(IsKnownCommandName(""));
}

}  // namespace
}  // namespace vantrel::script
