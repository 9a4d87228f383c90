// INI files, shell links, the environment broadcast and error texts of the Windows machine.
#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <optional>
#include <shlobj.h>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vantrel/native/win/windows_machine.h"
#include "vantrel/platform/ansi_text.h"
#include "vantrel/platform/com_apartment.h"
#include "vantrel/platform/com_ptr.h"
#include "vantrel/platform/file_io.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/testing/scratch_folder.h"

namespace vantrel::native::win {
namespace {

// Each test gets its own machine and scratch folder, and file names are appended straight to root
// with no separator added, so the paths built below rely on root's text ending in one.
class MachineProfileShell : public ::testing::Test {
 protected:
  std::shared_ptr<Machine> machine = MakeWindowsMachine();
  vantrel::testing::ScratchFolder scratch{"machine-ini"};
  // Members are initialised in declaration order, so root can read scratch only because scratch is
  // declared above it.
  std::string root = scratch.Text();
};

TEST_F(MachineProfileShell, IniValuesTellAbsentFromEmpty) {
  const std::string file = scratch
                               .File("settings.ini",
                                     "[Main]\r\n"
                                     "Name=value\r\n"
                                     "Empty=\r\n"
                                     "Spaced=  inner text  \r\n"
                                     "Quoted=\"  kept  \"\r\n"
                                     "[Other]\r\n"
                                     "Name=other\r\n")
                               .string();
  // An empty file field means the settings.ini written above; a non-empty one names a file under
  // root that is never created. A value of std::nullopt means the key must read as absent, which
  // differs from the empty string expected for "Empty=".
  const struct Case {
    const char* file;
    const char* section;
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"", "Main", "Name", "value"},
      {"", "main", "NAME", "value"},  // names ignore case
      {"", "Main", "Empty", ""},
      {"", "Main", "Spaced", "inner text"},
      {"", "Main", "Quoted", "  kept  "},
      {"", "Other", "Name", "other"},
      {"", "Main", "Missing", std::nullopt},
      {"", "Missing", "Name", std::nullopt},
      {"missing.ini", "Main", "Name", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + "[" + c.section + "]" + c.key);
    const std::string path = *c.file != '\0' ? root + c.file : file;
    // The cases fix the trimming rules: "Spaced" loses its outer blanks, while the quotes around "
    // kept  " are removed and its inner blanks stay.
    EXPECT_EQ(machine->ReadIni(path, c.section, c.key), c.value);
  }
}

TEST_F(MachineProfileShell, IniWritesDeletesAndLongValues) {
  const std::string file = root + "new.ini";
  // A value writes the key and std::nullopt deletes it, as the write at 72 shows.
  ASSERT_EQ(machine->WriteIni(file, "S", "K", std::string("v1")), kOk) << "a missing file is created";
  EXPECT_EQ(machine->ReadIni(file, "S", "K"), "v1");
  ASSERT_EQ(machine->WriteIni(file, "S", "Empty", std::string()), kOk);
  EXPECT_EQ(machine->ReadIni(file, "S", "Empty"), "");
  ASSERT_EQ(machine->WriteIni(file, "S", "K", std::nullopt), kOk);
  EXPECT_EQ(machine->ReadIni(file, "S", "K"), std::nullopt);
  EXPECT_EQ(machine->ReadIni(file, "S", "Empty"), "") << "deleting one key leaves the others";
  // Deleting a key that never existed still reports kOk.
  EXPECT_EQ(machine->WriteIni(file, "S", "Never There", std::nullopt), kOk);

  // Longer than the buffers the profile API is usually given. (Wine's profile API cannot go much
  // further: a value of 32767 characters or more ends the process with a page fault.)
  const std::string longValue(32000, 'L');
  ASSERT_EQ(machine->WriteIni(file, "S", "Long", longValue), kOk);
  const auto read = machine->ReadIni(file, "S", "Long");
  // EXPECT_TRUE is used instead of EXPECT_EQ so that a failure prints only the length read back,
  // not 32000 characters.
  EXPECT_TRUE(read == longValue) << "read back " << (read ? read->size() : 0) << " characters";

  // Missing parent folders are not created, so a file in one must fail to be written.
  EXPECT_NE(machine->WriteIni(root + "no\\folder\\x.ini", "S", "K", std::string("v")), kOk);
}

// The -1 defaults and empty strings are what the caller sees when the link cannot be created or
// loaded.
struct LinkView {
  std::string path, arguments, workingFolder, description, iconFile;
  int iconIndex = -1;
  int showCommand = -1;
};

// Reads the link through the shell's own IShellLinkA rather than the machine, so the test checks
// the file on disk independently. The apartment is declared before link, so link is released
// before the apartment ends.
LinkView ReadLink(const std::string& file) {
  platform::ComApartment apartment;
  LinkView view;
  platform::ComPtr<IShellLinkA> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.put_void()))) {
    return view;
  }
  auto persist = link.As<IPersistFile>(IID_IPersistFile);
  // On a load failure the view comes back empty, and the path comparisons in the test then fail.
  if (!persist || FAILED(persist->Load(platform::WideFromAnsi(file).c_str(), STGM_READ))) return view;
  // One buffer is reused: each getter overwrites it before its result is copied out, and the 1024
  // bytes bound every string read.
  char text[1024] = {};
  // SLGP_RAWPATH returns the stored path without expanding environment strings, so it can be
  // compared to the text that was written.
  link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
  view.path = text;
  link->GetArguments(text, sizeof text);
  view.arguments = text;
  link->GetWorkingDirectory(text, sizeof text);
  view.workingFolder = text;
  link->GetDescription(text, sizeof text);
  view.description = text;
  link->GetIconLocation(text, sizeof text, &view.iconIndex);
  view.iconFile = text;
  link->GetShowCmd(&view.showCommand);
  return view;
}

TEST_F(MachineProfileShell, ShortcutsReadBackThroughTheShell) {
  // The target must exist as a file; its two bytes are only content.
  const std::string target = scratch.File("app\\app.exe", "MZ").string();
  ShortcutSpec spec;
  spec.linkFile = root + "App.lnk";
  spec.target = target;
  spec.arguments = "/quiet \"two words\"";
  // The trailing backslash is kept and is compared exactly at 132.
  spec.workingFolder = root + "app\\";
  spec.description = "The application";
  spec.iconFile = target;
  spec.iconIndex = 2;
  spec.showCommand = SW_SHOWMAXIMIZED;
  ASSERT_EQ(machine->CreateShortcut(spec), kOk);
  const LinkView view = ReadLink(spec.linkFile);
  EXPECT_EQ(view.path, target);
  EXPECT_EQ(view.arguments, spec.arguments);
  EXPECT_EQ(view.workingFolder, spec.workingFolder);
  EXPECT_EQ(view.description, spec.description);
  EXPECT_EQ(view.iconFile, target);
  EXPECT_EQ(view.iconIndex, 2);
  // The show command is not checked: Wine's links always read back SW_SHOWNORMAL.

  // A target that is not there yet, no icon; a link in a missing folder fails with a code.
  spec.linkFile = root + "Later.lnk";
  // The target does not exist, yet the link is still created and its path reads back unchanged.
  spec.target = root + "later\\later.exe";
  // An empty iconFile asks for no icon.
  spec.iconFile.clear();
  ASSERT_EQ(machine->CreateShortcut(spec), kOk);
  EXPECT_EQ(ReadLink(spec.linkFile).path, spec.target);
  spec.linkFile = root + "no\\folder\\App.lnk";
  const ErrorCode code = machine->CreateShortcut(spec);
  EXPECT_NE(code, kOk);
  // The failure code must map to a non-empty text.
  EXPECT_FALSE(machine->ErrorText(code).empty()) << code;
}

// Records the setting changes a top-level window of this thread receives.
std::string g_settingChange;
// For WM_SETTINGCHANGE, lParam points to the name of the changed area, and a zero lParam is
// skipped. Every message is passed on to DefWindowProcA, so window creation works as usual.
LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTINGCHANGE && lParam != 0) g_settingChange = reinterpret_cast<const char*>(lParam);
  return ::DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(MachineProfileShell, EnvironmentBroadcastReachesTopLevelWindows) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = RecordingProcedure;
  windowClass.hInstance = ::GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "VantrelBroadcastProbe";
  ASSERT_NE(::RegisterClassA(&windowClass), 0);
  // A null parent makes the window top-level; without WS_VISIBLE it is never shown, and
  // UniqueWindow destroys it when the test ends.
  platform::UniqueWindow window(::CreateWindowExA(0, windowClass.lpszClassName, "probe", WS_OVERLAPPED, 0, 0, 10, 10,
                                                  nullptr, nullptr, windowClass.hInstance, nullptr));
  ASSERT_TRUE(window);
  // g_settingChange is global, so it is cleared after the window exists, and a value left by
  // creation or by an earlier test cannot pass the check.
  g_settingChange.clear();
  machine->BroadcastEnvironmentChange();
  // No message loop runs here, so this passes only if the broadcast is sent rather than posted: a
  // message sent to a window of the calling thread calls its procedure directly.
  EXPECT_EQ(g_settingChange, "Environment");
}

TEST_F(MachineProfileShell, ErrorTextsAreTheSystemsWithoutTheLineBreak) {
  for (ErrorCode code : {kErrorFileNotFound, kErrorAccessDenied, kErrorSharingViolation, kErrorInvalidNumber}) {
    SCOPED_TRACE(code);
    const std::string text = machine->ErrorText(code);
    EXPECT_FALSE(text.empty());
    // The system's message texts normally end in a CR LF pair, and ErrorText must leave no \r or
    // \n anywhere in the text.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace vantrel::native::win
