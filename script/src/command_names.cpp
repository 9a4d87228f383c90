#include "vantrel/script/command_names.h"

#include <algorithm>
#include <array>

namespace vantrel::script {

namespace {

constexpr std::array kNames = std::to_array<std::string_view>({
    // Flow control and the interpreter's own commands.
    "If", "Else If", "Else", "End", "While", "Wend", "Repeat", "Until", "For Each", "Next", "Break", "Continue",
    "Label", "GoTo Label", "Wizard Loop", "Comment", "Ignore", "Code Folding Region", "Set Variable",
    "Terminate Install", "Terminate with Exit Code", "Mathematics", "Evaluate Expression",

    // Strings, paths and text files.
    "Parse String", "Replace String", "Convert Case", "Convert Path", "Extract Path", "Get Temporary File",
    "Read from Text File", "Write to Text File", "Localization Variable",

    // Queries of the machine.
    "Read Registry", "Check Registry", "Get INI File Settings", "Get XML File Settings", "Evaluate XPath Query",
    "Does File/Folder Exist", "Find All Files", "Get File Version", "Check File Version", "Check Disk Space",
    "Get Environment", "Get OS or SP Level", "Get Folder Location", "Get System Settings", "Delete Files Recursive",

    // Dialogs, the tray icon and message boxes.
    "Display Dialog", "Hide Dialog", "MessageBox", "System Tray", "MessageBalloon",

    // Install commands that the native engine records or an installer session carries out.
    "Install Files", "Install Assembly", "Install Service", "Install ODBC Driver", "Create Folder", "Create Shortcut",
    "Advertised Shortcut", "Edit INI File", "Set Environment", "Create ODBC DSN", "Control Service",
    "Write Registry", "Delete Registry", "Create File Type", "Advertised File Type", "Delete Files",
    "Copy/Move Local Files", "Edit XML File", "Apply Changes",

    // Installer sessions and packages.
    "Apply Patch", "Is MSI Setup Installed", "Set 64 Bit Mode", "Remove Assemblies",

    // Components.
    "Define Component", "Delete Component", "Get Component State", "Set Component State", "Get Component Space",
    "Set Component Space", "Set Component Choice", "Set Component Visibility", "Save Feature Selections",
    "Load Feature Selections",

    // Media and programs.
    "Extract 7Zip Archive", "Web Media Block", "Run Program", "Run Program As", "Run Light Mode Setup",

    // Instance, restart and resume.
    "Transform Instance", "Reboot and Resume", "Reboot and Login", "Reboot Computer",

    // Accounts, shares, access control, processes, services, libraries, restore points, tasks.
    "Create Group", "Delete Group", "Create User", "Delete User", "Create Share", "Delete Share",
    "Set Access Control", "Check Process", "Terminate Process", "Terminate Program", "Check Service",
    "Register Library", "System Restore", "Schedule Task", "Delete Scheduled Task",

    // Web server, .NET and Games Explorer.
    "Get IIS Site List", "Get IIS Site Index", "Get IIS Property", "Set IIS Property", "Create IIS Site",
    "Create Virtual Folder", "Delete IIS Site", "Delete Virtual Folder", "Control IIS Site", "IIS Anonymous User",
    "Generate Native Images", "Run .NET Installer Class", "Register Assembly", "Create Games Explorer",
    "Delete Games Explorer", "Create Media Center", "Delete Media Center",
});

constexpr auto kSortedNames = [] {
  auto sorted = kNames;
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}();
static_assert(std::adjacent_find(kSortedNames.begin(), kSortedNames.end()) == kSortedNames.end(),
              "a command name is listed twice");

}  // namespace

std::span<const std::string_view> KnownCommandNames() noexcept { return kNames; }

bool IsKnownCommandName(std::string_view name) noexcept {
  return std::binary_search(kSortedNames.begin(), kSortedNames.end(), name);
}

}  // namespace vantrel::script
