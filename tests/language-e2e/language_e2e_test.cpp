// A setup translated into German and French, run by a French user (the test runs with
// LANG=fr_FR.UTF-8, which Wine turns into the user's language): the language window offers both
// languages with French preselected; in French the first page, its buttons and the script's
// message box are French; once the script sets LANGUAGE to German the next page and the engine's
// own cancel question (from the German message file) are German. Cancelling the language window
// ends the setup with 1602 before its first command; a silent run takes the preselected language.

#include <windows.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../dialogs-e2e/page_driver.h"
#include "../launcher/window_driver.h"
#include "vantrel/e2e/e2e.h"
#include "vantrel/launcher/message_table.h"

namespace vantrel::language_e2e {
namespace {

using dialogs_e2e::ClassNameOf;
using dialogs_e2e::ControlWithText;
using dialogs_e2e::Press;
using dialogs_e2e::TextOf;
using dialogs_e2e::VisibleWindows;
using dialogs_e2e::WaitForPage;
using dialogs_e2e::WaitUntil;
using e2e::fs::path;
using launcher::testing::ReadMessageBox;
using launcher::testing::RunningProgram;
using launcher::testing::WaitForProcessWindow;
using ::testing::UnorderedElementsAre;

// Exit code the setup ends with when the user cancels the language window.
constexpr DWORD kExitUserCancelled = 1602;
// Window class the language window is found by.
constexpr char kLanguageWindowClass[] = "TSetLanguage";
// Command id of the script's message box. It ties the box's caption and text to their rows in the
// translation files.
constexpr char kGreetingBoxId[] = "{5C2D9A4E-0B1F-4C8E-9F3A-2D7E6B1C0A11}";
// Text the German message file puts in the cancel-confirmation slot. Seeing it proves the engine's
// own messages switched language.
constexpr char kGermanCancelQuestion[] = "Sind Sie sicher, dass Sie abbrechen wollen?";

// Builds a form definition with a caption, one label and Next and Cancel buttons. The caption and
// label are the original texts that the translation rows replace.
std::string Page(const std::string& name, const std::string& caption, const std::string& label) {
  return "object " + name + ": TPoolTemplate\n  BorderStyle = bsDialog\n  Caption = '" + caption +
         "'\n  ClientHeight = 200\n  ClientWidth = 400\n  Position = poScreenCenter\n"
         "  object Info: TLabel\n    Left = 20\n    Top = 20\n    Width = 300\n    Height = 13\n"
         "    AutoSize = False\n    Caption = '" + label + "'\n  end\n"
         "  object Next: TButton\n    Tag = 1\n    Left = 220\n    Top = 160\n    Width = 75\n    Height = 23\n"
         "    Caption = '&Next >'\n    Default = True\n  end\n"
         "  object Cancel: TButton\n    Tag = 3\n    Left = 305\n    Top = 160\n    Width = 75\n    Height = 23\n"
         "    Cancel = True\n    Caption = 'Cancel'\n  end\nend\n";
}

// The line-parallel translation files: per row the dialog key (Map), the component name or command
// id (.mtx), the untranslated text, German and French.
struct Row {
  const char* map;
  const char* key;
  const char* original;
  const char* german;
  const char* french;
};
// Rows line up across the five files by position, so every column must have an entry. An empty
// string still writes an empty line and keeps the later rows aligned.
const Row kRows[] = {
    {"first.dfm", "first.dfm", "Polyglot - First", "Polyglot - Erste Seite", "Polyglot - Premiere page"},
    {"first.dfm", "Info", "Hello", "Hallo", "Bonjour"},
    {"first.dfm", "Next", "&Next >", "&Weiter >", "&Suivant >"},
    {"first.dfm", "Cancel", "Cancel", "Abbrechen", "Annuler"},
    {"second.dfm", "second.dfm", "Polyglot - Second", "Polyglot - Zweite Seite", "Polyglot - Deuxieme page"},
    {"second.dfm", "Info", "Almost done", "Fast fertig", "Presque fini"},
    // French only: the German page keeps the definition's text.
    {"second.dfm", "Next", "&Next >", "", "&Suivant >"},
    {"second.dfm", "Cancel", "Cancel", "Abbrechen", "Annuler"},
    {"", kGreetingBoxId, "Greeting box", "Gruss", "Salutation"},
    {"", kGreetingBoxId, "Good day", "Guten Tag", "Bonne journee"},
};

// Joins one column of every row into a file, taking the column as a pointer to member and ending
// each line with CRLF.
std::string Lines(const char* Row::*column) {
  std::string text;
  for (const Row& row : kRows) text += std::string(row.*column) + "\r\n";
  return text;
}

// The engine's messages in German: only the cancel question differs from the defaults.
std::string GermanMessages() {
  std::string file;
  // Writes one line per slot in slot order, so line N holds slot N's text.
  for (std::size_t slot = 0; slot < launcher::kMessageSlotCount; ++slot) {
    const std::string text(slot == launcher::kMsgConfirmCancel ? kGermanCancelQuestion
                                                                : launcher::DefaultMessage(slot));
    file += text + "\r\n";
  }
  return file;
}

// The first write records LANGUAGE before any dialog. The second records LANGUAGE and the button
// that closed the second page. The Set Variable between the two pages switches the language
// mid-run.
std::string Script(const path& resultFile) {
  const std::string write = "command: Write to Text File\n| " + resultFile.string() + "\n";
  return "title: Polyglot\n"
         "default-language: German\n"
         "language-dialog: TRUE\n" +
         write + "| START=$LANGUAGE$\n| FALSE\n" +
         "command: Display Dialog\n| first\n| BUTTON\n| TRUE\n|\n|\n|\n"
         "command: MessageBox\nid: " + kGreetingBoxId + "\n| Greeting box\n| Good day\n| 0\n| 1\n| ANSWER\n"
         "command: Set Variable\n| LANGUAGE\n| German\n"
         "command: Display Dialog\n| second\n| BUTTON\n| TRUE\n|\n|\n|\n" +
         write + "| END=$LANGUAGE$ $BUTTON$\n| FALSE\n";
}

// A message box of the process with that caption.
HWND WaitForBox(DWORD pid, const std::string& caption) {
  // Keeps the last match of each scan. #32770 is the standard Windows dialog class that message
  // boxes use. After 30 seconds the wait gives up and null is returned.
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : VisibleWindows(pid)) {
          if (ClassNameOf(window) == "#32770" && TextOf(window) == caption) found = window;
        }
        return found != nullptr;
      },
      std::chrono::seconds(30));
  return found;
}

// What the language window's combo box showed: its handle, its items in list order and the text of
// the selected item.
struct LanguageWindowView {
  HWND combo = nullptr;
  std::vector<std::string> items;
  std::string selected;
};

LanguageWindowView Look(HWND window) {
  LanguageWindowView view;
  HWND& combo = view.combo;
  // Takes the last combo box among the children. Without one, the view stays empty.
  for (HWND child : dialogs_e2e::ChildWindows(window)) {
    if (ClassNameOf(child) == "ComboBox") combo = child;
  }
  if (combo == nullptr) return view;
  const LRESULT count = ::SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // Wide: Wine hands an 8-bit caller in another process the list's UTF-16 text unconverted.
    wchar_t item[128] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
    // The UTF-16 item is converted to the ANSI code page so it can be compared with plain strings.
    // Each fixed buffer caps the text it can hold.
    char narrow[256] = {};
    ::WideCharToMultiByte(CP_ACP, 0, item, -1, narrow, sizeof narrow, nullptr, nullptr);
    view.items.emplace_back(narrow);
  }
  const LRESULT selected = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL returns a negative value when nothing is selected, so the bounds check leaves
  // selected empty in that case.
  if (selected >= 0 && selected < count) view.selected = view.items[static_cast<std::size_t>(selected)];
  return view;
}

class TranslatedSetup : public ::testing::Test {
 protected:
  // The setup is built once for the whole suite in a scratch folder. Both static pointers are
  // created here and deleted in TearDownTestSuite.
  static void SetUpTestSuite() {
    scratch_ = new e2e::ScratchFolder("language-e2e");
    const std::map<std::string, std::string> files = {
        {"payload/first.dfm", Page("FirstPage", "Polyglot - First", "Hello")},
        {"payload/second.dfm", Page("SecondPage", "Polyglot - Second", "Almost done")},
        {"payload/translations.Map", Lines(&Row::map)},
        {"payload/Polyglot.mtx", Lines(&Row::key)},
        {"payload/translations.Original", Lines(&Row::original)},
        {"payload/translations.German", Lines(&Row::german)},
        {"payload/translations.French", Lines(&Row::french)},
        {"payload/shared.translations.German", GermanMessages()},
    };
    // The result path handed to the script is the same one ResultFile returns, so Result reads
    // what the script wrote.
    const path project = e2e::WriteProject(*scratch_ / "project", Script(*scratch_ / "result.txt"), files);
    setup_ = new path(e2e::BuildSetupFolder(project, *scratch_ / "setup"));
  }
  static void TearDownTestSuite() {
    delete setup_;
    delete scratch_;
  }

  void SetUp() override {
    // Without the glibc locale Wine gives every process US English, whatever LANG says.
    ASSERT_EQ(PRIMARYLANGID(::GetUserDefaultLangID()), LANG_FRENCH)
        << "the test must run as a French user: LANG=fr_FR.UTF-8 with the locale installed (locales-all)";
    ASSERT_NE(setup_, nullptr);
    std::error_code ignored;
    // Deleting the previous run's result file lets each test tell whether any command ran at all.
    e2e::fs::remove(ResultFile(), ignored);
  }

  static path ResultFile() { return *scratch_ / "result.txt"; }
  static std::optional<std::string> Result() { return e2e::ReadFileBytes(ResultFile()); }

  static e2e::ScratchFolder* scratch_;
  static path* setup_;
};

e2e::ScratchFolder* TranslatedSetup::scratch_ = nullptr;
path* TranslatedSetup::setup_ = nullptr;

TEST_F(TranslatedSetup, FrenchChosenAtStartThenGermanFromTheScript) {
  RunningProgram program(setup_->string(), {"/l=" + (*scratch_ / "run.log").string()});
  const DWORD pid = program.ProcessId();

  HWND window = WaitForProcessWindow(pid, kLanguageWindowClass);
  ASSERT_NE(window, nullptr) << "no language window";
  const LanguageWindowView offered = Look(window);
  EXPECT_THAT(offered.items, UnorderedElementsAre("German", "French"));
  EXPECT_EQ(offered.selected, "French") << "the user's language is not preselected";
  // French is found and selected explicitly before pressing OK, so the run's language rests on
  // this choice and not only on the preselection.
  const auto french = std::find(offered.items.begin(), offered.items.end(), "French");
  ASSERT_NE(french, offered.items.end());
  ::SendMessageA(offered.combo, CB_SETCURSEL, static_cast<WPARAM>(french - offered.items.begin()), 0);
  HWND ok = ControlWithText(window, "&OK");
  ASSERT_NE(ok, nullptr);
  Press(ok);

  HWND first = WaitForPage(pid, "Polyglot - Premiere page");
  ASSERT_NE(first, nullptr) << "no French first page";
  EXPECT_NE(ControlWithText(first, "Bonjour"), nullptr);
  EXPECT_NE(ControlWithText(first, "Annuler"), nullptr);
  HWND next = ControlWithText(first, "&Suivant >");
  ASSERT_NE(next, nullptr);
  Press(next);

  HWND box = WaitForBox(pid, "Salutation");
  ASSERT_NE(box, nullptr) << "no French message box";
  EXPECT_EQ(ReadMessageBox(box).text, "Bonne journee");
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);

  // Posting IDOK closes the box without blocking this thread. The script then sets LANGUAGE to
  // German, so the second page's caption comes from the German column.
  HWND second = WaitForPage(pid, "Polyglot - Zweite Seite");
  ASSERT_NE(second, nullptr) << "no German second page after the script set LANGUAGE";
  EXPECT_NE(ControlWithText(second, "Fast fertig"), nullptr);
  // No German text for this button: the definition's own.
  EXPECT_NE(ControlWithText(second, "&Next >"), nullptr);
  HWND cancel = ControlWithText(second, "Abbrechen");
  ASSERT_NE(cancel, nullptr);
  Press(cancel);

  // Scans by the box's body text, because the German question is what proves the message file was
  // loaded. IDYES is then posted to confirm the cancel.
  HWND question = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    for (HWND w : VisibleWindows(pid)) {
      if (ClassNameOf(w) == "#32770" && ReadMessageBox(w).text == kGermanCancelQuestion) question = w;
    }
    return question != nullptr;
  })) << "no German cancel question";
  ::PostMessageA(question, WM_COMMAND, IDYES, 0);

  const auto exitCode = program.Wait();
  ASSERT_TRUE(exitCode.has_value()) << "the setup did not end";
  EXPECT_EQ(*exitCode, 0u);
  // END shows German as the language and CANCEL as the button. Even after the cancel was confirmed
  // on the second page, the exit code stays 0.
  EXPECT_EQ(Result(), "START=French\r\nEND=German CANCEL\r\n");
}

TEST_F(TranslatedSetup, CancellingTheLanguageWindowRunsNoCommand) {
  RunningProgram program(setup_->string(), {});
  HWND window = WaitForProcessWindow(program.ProcessId(), kLanguageWindowClass);
  ASSERT_NE(window, nullptr) << "no language window";
  HWND cancel = ControlWithText(window, "&Cancel");
  ASSERT_NE(cancel, nullptr);
  Press(cancel);

  const auto exitCode = program.Wait();
  ASSERT_TRUE(exitCode.has_value()) << "the setup did not end";
  EXPECT_EQ(*exitCode, kExitUserCancelled);
  // No result file means not even the first write ran.
  EXPECT_EQ(Result(), std::nullopt) << "a command ran";
}

TEST_F(TranslatedSetup, SilentRunTakesTheUsersLanguageWithoutAsking) {
  // /s runs the setup silently, so a timeout would mean the run stopped to wait for input.
  const e2e::RunResult run = e2e::RunProgram(*setup_, {"/s"});
  ASSERT_FALSE(run.timedOut) << "the silent run waited for something";
  EXPECT_EQ(run.exitCode, 0u);
  // With no window, the run starts in the user's preselected language, and the silent run records
  // NEXT for the second page.
  EXPECT_EQ(Result(), "START=French\r\nEND=German NEXT\r\n");
}

}  // namespace
}  // namespace vantrel::language_e2e
