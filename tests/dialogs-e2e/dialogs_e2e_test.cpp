// The standard wizard of examples/wizard in a real setup.exe: a user clicks through its pages,
// the controls write their variables back, the rules enable Next, a custom button ends the wizard
// with its own name; a silent run takes the defaults without a window; a damaged page definition
// ends the run before the script with the payload's exit code.

#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../launcher/window_driver.h"
#include "page_driver.h"
#include "vantrel/e2e/e2e.h"

namespace vantrel::dialogs_e2e {
namespace {

using e2e::fs::path;
using launcher::testing::RunningProgram;
using ::testing::HasSubstr;

constexpr char kTitle[] = "Dialog Test";
constexpr char kDefaultFolder[] = "C:\\Dialog Test Default";
constexpr char kSuffix[] = " - Vantrel Wizard";
constexpr DWORD kPayloadDamaged = 15;

std::string ReadText(const path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The wizard's payload as the example ships it (pages in the text form, which the builder
// compiles), with a custom (role 5) button on the ready page.
std::map<std::string, std::string> WizardPayload() {
  const path folder = path(VANTREL_EXAMPLES_DIR) / "wizard" / "payload";
  std::map<std::string, std::string> files;
  for (const auto& entry : e2e::fs::directory_iterator(folder)) {
    files["payload/" + entry.path().filename().string()] = ReadText(entry.path());
  }
  std::string& ready = files.at("payload/ready.dfm");
  const std::size_t last = ready.rfind("end");
  if (last == std::string::npos) throw std::runtime_error("ready.dfm has no end");
  ready.insert(last,
               "  object SaveSettings: TButton\n"
               "    Tag = 5\n"
               "    Left = 11\n"
               "    Top = 326\n"
               "    Width = 100\n"
               "    Height = 23\n"
               "    Caption = '&Save Settings'\n"
               "    TabOrder = 9\n"
               "  end\n");
  return files;
}

std::string DisplayDialog(const std::string& page) {
  return "  command: Display Dialog\n  | " + page + "\n  | BUTTON\n  | TRUE\n  |\n  |\n  |\n";
}

// The example's wizard loop; afterwards the script writes the variables the pages bound and the
// button that ended the loop into the result file.
std::string WizardScript(const path& resultFile) {
  std::string source = std::string("title: ") + kTitle + "\n";
  source += "command: Set Variable\n| TARGETDIR\n| " + std::string(kDefaultFolder) + "\n";
  source += "command: Set Variable\n| ACCEPTLICENSE\n| FALSE\n";
  source += "command: Wizard Loop\n";
  for (const char* page : {"welcome", "license", "folder", "ready"}) source += DisplayDialog(page);
  source += "command: End\n";
  for (const char* variable : {"BUTTON", "TARGETDIR", "ACCEPTLICENSE"}) {
    source +=
        "command: Write to Text File\n| " + resultFile.string() + "\n| " + variable + "=$" + variable + "$\n| FALSE\n";
  }
  return source;
}

std::string Caption(const std::string& page) { return std::string(kTitle) + " Setup - " + page; }

class WizardRun : public ::testing::Test {
 protected:
  WizardRun() : scratch_("dialogs-e2e") {
    project_ = e2e::WriteProject(scratch_ / "project", WizardScript(ResultFile()), WizardPayload());
    setup_ = e2e::BuildSetupFolder(project_, scratch_ / "setup");
  }
  path ResultFile() const { return scratch_ / "result.txt"; }
  path Log() const { return scratch_ / "run.log"; }
  std::string Result() const { return e2e::ReadFileBytes(ResultFile()).value_or("(no result file)"); }

  e2e::ScratchFolder scratch_;
  path project_;
  path setup_;
};

TEST_F(WizardRun, UserChoicesReachTheScript) {
  RunningProgram program(setup_.string(), {"/l=" + Log().string()});
  const DWORD pid = program.ProcessId();

  // Welcome: the caption and the heading show the title; Back is off on the first page.
  HWND page = WaitForPage(pid, Caption("Welcome"));
  ASSERT_NE(page, nullptr) << "no welcome page";
  EXPECT_EQ(TextOf(page), Caption("Welcome") + kSuffix);
  EXPECT_NE(ControlWithText(page, std::string("Welcome to the ") + kTitle + " Setup Wizard"), nullptr)
      << "no heading with the expanded title";
  HWND back = ControlWithText(page, "< &Back");
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(back));
  HWND next = ControlWithText(page, "&Next >");
  ASSERT_NE(next, nullptr);
  Press(next);

  // License: the box is enabled once the text is scrolled to its end, Next once the box is checked.
  page = WaitForPage(pid, Caption("License Agreement"));
  ASSERT_NE(page, nullptr) << "no license page";
  HWND memo = ControlStartingWith(page, "SAMPLE SOFTWARE LICENSE AGREEMENT");
  HWND accept = ControlWithText(page, "I &accept the terms of the license agreement");
  next = ControlWithText(page, "&Next >");
  ASSERT_NE(memo, nullptr) << "the license text is not shown";
  ASSERT_NE(accept, nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(next));
  EXPECT_FALSE(::IsWindowEnabled(accept)) << "the box is enabled before the text was read";
  ScrollToEnd(memo);
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(accept) != FALSE; })) << "scrolling to the end left the box off";
  ::SendMessageA(accept, BM_CLICK, 0, 0);
  EXPECT_TRUE(IsChecked(accept));
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(next) != FALSE; })) << "checking the box left Next off";
  ::SendMessageA(accept, BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowEnabled(next); })) << "clearing the box left Next on";
  ::SendMessageA(accept, BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(next) != FALSE; }));
  Press(next);

  // Destination: the edit shows TARGETDIR; Next is off while it is empty; typing writes it back.
  page = WaitForPage(pid, Caption("Destination Folder"));
  ASSERT_NE(page, nullptr) << "no destination page";
  HWND folder = ControlWithText(page, kDefaultFolder);
  next = ControlWithText(page, "&Next >");
  ASSERT_NE(folder, nullptr) << "no edit showing TARGETDIR";
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(::IsWindowEnabled(next));
  TypeInto(folder, "");
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowEnabled(next); })) << "an empty folder left Next on";
  TypeInto(folder, "D:\\Typed\\Folder");
  EXPECT_EQ(TextOf(folder), "D:\\Typed\\Folder");
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(next) != FALSE; }));

  // Back and forth: each page shown again shows the variables' current values.
  back = ControlWithText(page, "< &Back");
  ASSERT_NE(back, nullptr);
  Press(back);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(page); })) << "Back left the destination page on screen";
  page = WaitForPage(pid, Caption("License Agreement"));
  ASSERT_NE(page, nullptr) << "Back did not return to the license page";
  accept = ControlWithText(page, "I &accept the terms of the license agreement");
  next = ControlWithText(page, "&Next >");
  ASSERT_NE(accept, nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(IsChecked(accept));
  EXPECT_TRUE(::IsWindowEnabled(next));
  Press(next);
  page = WaitForPage(pid, Caption("Destination Folder"));
  ASSERT_NE(page, nullptr);
  EXPECT_NE(ControlWithText(page, "D:\\Typed\\Folder"), nullptr) << "the destination page forgot the typed folder";
  next = ControlWithText(page, "&Next >");
  ASSERT_NE(next, nullptr);
  Press(next);

  // Ready: the page shows the typed folder; the custom button ends the wizard with its name.
  page = WaitForPage(pid, Caption("Ready to Install"));
  ASSERT_NE(page, nullptr) << "no ready page";
  EXPECT_NE(ControlWithText(page, "D:\\Typed\\Folder"), nullptr) << "the ready page does not show the typed folder";
  HWND custom = ControlWithText(page, "&Save Settings");
  ASSERT_NE(custom, nullptr);
  Press(custom);

  const auto code = program.Wait(std::chrono::seconds(60));
  ASSERT_TRUE(code.has_value()) << "the setup did not end";
  EXPECT_EQ(*code, 0u);
  EXPECT_EQ(Result(), "BUTTON=SAVESETTINGS\r\nTARGETDIR=D:\\Typed\\Folder\r\nACCEPTLICENSE=TRUE\r\n");
}

TEST_F(WizardRun, SilentRunTakesTheDefaultsWithoutAWindow) {
  RunningProgram program(setup_.string(), {"/s", "/l=" + Log().string()});
  std::vector<std::string> seen;
  std::optional<DWORD> code;
  for (int i = 0; i < 3000 && !code; ++i) {
    for (HWND window : VisibleWindows(program.ProcessId())) seen.push_back(TextOf(window));
    code = program.Wait(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(code.has_value()) << "the silent run did not end";
  EXPECT_EQ(*code, 0u);
  EXPECT_THAT(seen, ::testing::IsEmpty()) << "a silent run showed a window";
  EXPECT_EQ(Result(), std::string("BUTTON=NEXT\r\nTARGETDIR=") + kDefaultFolder + "\r\nACCEPTLICENSE=FALSE\r\n");
}

// A definition whose header is right but whose form stream breaks off inside the root object.
std::string TruncatedDefinition() {
  const std::string stream = std::string("TPF0") + "\x0cTPoolTemplate" + "\x05Pa";
  std::string file = std::string("\xff\x0a\x00", 3) + "BROKEN" + std::string("\0\x30\x10", 3);
  const auto size = static_cast<std::uint32_t>(stream.size() + 40);
  file.append(reinterpret_cast<const char*>(&size), 4);
  return file + stream;
}

TEST(DamagedDefinition, EndsTheRunWithTheCodeOfADamagedPayload) {
  e2e::ScratchFolder scratch("dialogs-e2e-broken");
  const path result = scratch / "result.txt";
  const std::string source = std::string("title: Broken\n") +
                             "command: Display Dialog\n| broken\n| BUTTON\n| TRUE\n|\n|\n|\n" +
                             "command: Write to Text File\n| " + result.string() + "\n| ran\n| FALSE\n";
  const path project = e2e::WriteProject(scratch / "project", source, {{"payload/broken.dfm", TruncatedDefinition()}});
  const path setup = e2e::BuildSetupFolder(project, scratch / "setup");
  const e2e::RunResult run = e2e::RunProgram(setup, {"/s", "/l=" + (scratch / "run.log").string()});
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, kPayloadDamaged);
  EXPECT_FALSE(e2e::ReadFileBytes(result).has_value()) << "the script ran";
  const auto log = e2e::ReadDiagnosticLog(scratch / "run.log");
  ASSERT_TRUE(log.has_value());
  EXPECT_THAT(*log, ::testing::Contains(HasSubstr("broken.dfm"))) << "the log does not name the definition";
}

}  // namespace
}  // namespace vantrel::dialogs_e2e
