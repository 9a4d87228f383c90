/*
 * Tests how the launcher picks a setup's language: which translation files count as offered
 * languages, which one is preselected, and how a run chooses, loads and switches the language.
 * FakeServices serves the support folder from memory and answers the language window, recording
 * each pattern listed, each question asked and each file loaded, so tests check both results and
 * requests. Selection selects in a fresh run on every call while its variable store persists
 * between calls. LanguageRun wires the language hooks into a full interpreter run.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vantrel/launcher/language_selection.h"
#include "vantrel/script/command_context.h"
#include "vantrel/script/mscriptexec.h"
#include "vantrel/script/run_end.h"
#include "vantrel/script/testing/fake_run_host.h"
#include "vantrel/script/testing/test_script.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::launcher {
namespace {

using Names = std::vector<std::string>;

// Only translations.<name> files give languages. The Map and Original files, shared.* message
// files and the bare translations name are dropped, ignoring case. "german" matches the offered
// "German", so the default counts as offered.
TEST(OfferedLanguages, DropsTheFixedAndSharedFilesOnTheBareNameIgnoringCase) {
  const OfferedLanguages offered = ListOfferedLanguages(
      {"translations.German", "Translations.map", "shared.translations.German", "TRANSLATIONS.ORIGINAL",
       "translations.French", "SHARED.Translations.French", "translations"},
      "german");
  EXPECT_EQ(offered.names, (Names{"German", "French"}));
  EXPECT_TRUE(offered.defaultOffered);
}

// The name is everything after the last dot, so "translations.French.bak" offers "bak" rather than
// French.
TEST(OfferedLanguages, NamesAreTheTextAfterTheLastDot) {
  const OfferedLanguages offered =
      ListOfferedLanguages({"translations.Portuguese (Brazil)", "translations.French.bak", "translations.Sharedy"},
                           "French");
  EXPECT_EQ(offered.names, (Names{"Portuguese (Brazil)", "bak", "Sharedy"}));
  // Only the whole name after the prefix makes the default language offered.
  EXPECT_FALSE(offered.defaultOffered);
  EXPECT_FALSE(ListOfferedLanguages({"translations.German"}, "").defaultOffered);
}

TEST(Preselection, UserLanguageThenDefaultThenFirst) {
  const Names offered{"German", "French", "Italian"};
  // The cases trace the order. "French" and "FRENCH" both match index 1 ignoring case. A user
  // language that is not offered falls back to the default, so "italian" gives 2. When neither is
  // offered the result is 0.
  const struct {
    const char* defaultLanguage;
    const char* user;
    std::size_t expected;
  } cases[] = {
      {"German", "French", 1},  {"German", "FRENCH", 1}, {"italian", "Dutch", 2},
      {"Dutch", "Spanish", 0},  {"German", "", 0},       {"", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.defaultLanguage) + " / " + c.user);
    EXPECT_EQ(PreselectLanguage(offered, c.defaultLanguage, c.user), c.expected);
  }
  // An empty list still yields index 0.
  EXPECT_EQ(PreselectLanguage({}, "German", "French"), 0u);
}

// A support folder in memory, and a record of what the run asked of its services.
struct FakeServices {
  std::string folder;
  std::vector<std::pair<std::string, std::string>> files;  // name, contents, in listing order
  // nullopt is answered as a cancelled window.
  std::optional<std::string> answer;                        // the language window's answer
  std::optional<std::string> remembered;
  std::string userLanguage = "French";

  // The rest are records: each pattern listFiles was asked for, each window question with its
  // preselected index, each message file loaded, and each set of lists passed to
  // translationsLoaded.
  std::vector<std::string> patterns;
  std::vector<std::pair<Names, std::size_t>> asked;
  std::vector<std::string> messageFiles;
  std::vector<TranslationLists> loaded;

  void Add(const std::string& name, const std::string& contents = "") { files.emplace_back(name, contents); }

  LanguageServices Services() {
    LanguageServices services;
    // Records the pattern but returns every file name regardless of it, so filtering by name is
    // left to the code under test.
    services.listFiles = [this](const std::string& pattern) {
      patterns.push_back(pattern);
      Names names;
      for (const auto& [name, contents] : files) names.push_back(name);
      return names;
    };
    services.fileExists = [this](const std::string& path) { return Find(path) != nullptr; };
    services.readFile = [this](const std::string& path) -> std::optional<std::string> {
      const std::string* contents = Find(path);
      return contents ? std::optional<std::string>(*contents) : std::nullopt;
    };
    // Returns the configured answer, whatever was offered.
    services.askLanguage = [this](const Names& offered, std::size_t preselected) {
      asked.emplace_back(offered, preselected);
      return answer;
    };
    services.rememberedLanguage = [this](script::ScriptRun&) { return remembered; };
    services.loadMessageFile = [this](const std::string& path) { messageFiles.push_back(path); };
    services.userLanguageName = [this] { return userLanguage; };
    services.translationsLoaded = [this](const TranslationLists& lists) { loaded.push_back(lists); };
    return services;
  }

  // The file system ignores case, as Windows' does.
  const std::string* Find(const std::string& path) const {
    for (const auto& [name, contents] : files) {
      // A file matches when folder plus name equals the path ignoring case, so "SETUP.MSP" is
      // found whatever casing is asked for.
      if (script::IEquals(path, folder + name)) return &contents;
    }
    return nullptr;
  }
};

class Selection : public ::testing::Test {
 protected:
  Selection() {
    // A one-command script. The settings below show the window and make German the default.
    script = script::testing::MakeScript(std::vector<std::string>{"Set Variable|X|1"});
    script.title = "Demo";
    script.languageDialog = "TRUE";
    script.defaultLanguage = "German";
    environment.supportFolder = "C:\\temp\\oru1\\";
    environment.msiFile = "C:\\temp\\oru1\\setup.msi";
    fake.folder = environment.supportFolder;
    fake.answer = "French";
    // The offered languages, among the files that are not.
    for (const char* name : {"translations.Map", "Demo.mtx", "translations.German", "translations.Original",
                             "shared.translations.German", "translations.French"}) {
      // The mtx file is named after the title "Demo". In this listing order German is index 0 and
      // French is index 1.
      fake.Add(name);
    }
  }

  // Select in a run of its own; LANGUAGE afterwards, nullopt when the run was cancelled.
  std::optional<std::string> Select() {
    // The folder is refreshed from the environment on every call, because a test may move the
    // support folder between selections.
    fake.folder = environment.supportFolder;
    script::ScriptRun run(script, store, host, environment);
    run.SetSilent(environment.silent);
    RunLanguage language(fake.Services());
    if (!language.Select(run)) return std::nullopt;
    // "<unset>" separates a run that never set LANGUAGE from one that set it empty.
    return store.TryGet("LANGUAGE").value_or("<unset>");
  }

  script::CompiledScript script;
  script::TVariableManager store;
  script::testing::FakeRunHost host;
  script::RunEnvironment environment;
  FakeServices fake;
};

TEST_F(Selection, TheWindowOffersTheLanguagesWithTheUsersPreselected) {
  EXPECT_EQ(Select(), "French");
  // Listing asks for the support folder followed by "translations.*".
  EXPECT_EQ(fake.patterns, (Names{"C:\\temp\\oru1\\translations.*"}));
  ASSERT_EQ(fake.asked.size(), 1u);
  EXPECT_EQ(fake.asked[0].first, (Names{"German", "French"}));
  // French, the user's language, is at index 1 of the listing order.
  EXPECT_EQ(fake.asked[0].second, 1u);

  fake.userLanguage = "Italian";
  fake.answer = "German";
  EXPECT_EQ(Select(), "German");
  // Italian is not offered, so the default German at index 0 is preselected.
  EXPECT_EQ(fake.asked[1].second, 0u);
}

TEST_F(Selection, CancellingTheWindowEndsTheRun) {
  fake.answer = std::nullopt;
  EXPECT_EQ(Select(), std::nullopt);
}

TEST_F(Selection, ASilentRunTakesThePreselectedLanguageUnasked) {
  environment.silent = true;
  EXPECT_EQ(Select(), "French");
  fake.userLanguage = "Dutch";
  // Dutch is not offered, so the preselection falls back to the default German, and the silent run
  // never asks.
  EXPECT_EQ(Select(), "German");
  EXPECT_TRUE(fake.asked.empty());
}

TEST_F(Selection, WithoutTheMtxFileNoLanguageIsActive) {
  // Index 1 is Demo.mtx. Without it, LANGUAGE is set empty and the folder is not even listed.
  fake.files.erase(fake.files.begin() + 1);
  EXPECT_EQ(Select(), "");
  EXPECT_TRUE(fake.patterns.empty());
  EXPECT_TRUE(fake.asked.empty());
}

TEST_F(Selection, WithoutTheWindowTheDefaultLanguageIsActiveWhenOffered) {
  script.languageDialog = "true";  // only the exact flag shows the window
  // Without the window, the default German is taken because it is offered. Dutch is not offered,
  // so LANGUAGE is left empty.
  EXPECT_EQ(Select(), "German");
  script.defaultLanguage = "Dutch";
  EXPECT_EQ(Select(), "");
  EXPECT_TRUE(fake.asked.empty());
}

TEST_F(Selection, ASupportFolderUnderASharedPathKeepsItsLanguages) {
  // The folder path contains "Shared", yet both languages are still offered, both without the
  // window and with it.
  environment.supportFolder = "C:\\Users\\Shared\\Temp\\oru1\\";
  script.languageDialog = "";
  EXPECT_EQ(Select(), "German");
  script.languageDialog = "TRUE";
  EXPECT_EQ(Select(), "French");
  EXPECT_EQ(fake.asked.at(0).first, (Names{"German", "French"}));
}

TEST_F(Selection, OnlyTheFixedFilesOfferNothing) {
  fake.files = {};
  // Only fixed and shared files remain, so nothing is offered and LANGUAGE is set empty without
  // asking.
  for (const char* name : {"translations.Map", "Demo.mtx", "translations.Original", "shared.translations.German"}) {
    fake.Add(name);
  }
  EXPECT_EQ(Select(), "");
  EXPECT_TRUE(fake.asked.empty());
}

TEST_F(Selection, MaintenanceAndPatchRunsTakeTheRememberedLanguage) {
  fake.remembered = "French";
  // A maintenance run takes the remembered language without showing the window.
  store.Set("MAINTENANCE", "TRUE");
  EXPECT_EQ(Select(), "French");

  // Without a remembered language the default stays.
  fake.remembered = std::nullopt;
  EXPECT_EQ(Select(), "German");

  store.Set("MAINTENANCE", "FALSE");
  fake.remembered = "French";
  // With MAINTENANCE FALSE, a SETUP.MSP beside setup.msi makes this a patch run, which also takes
  // the remembered language.
  fake.Add("SETUP.MSP");
  EXPECT_EQ(Select(), "French");
  EXPECT_TRUE(fake.asked.empty());
}

TEST_F(Selection, LoadReadsTheListsAndTheSharedMessageFile) {
  // The five files are line-parallel. The Original file uses bare LF breaks yet splits into the
  // same two rows.
  fake.files = {
      {"translations.Map", "welcome.dfm\r\n\r\n"},
      {"Demo.mtx", "Next\r\n{00000000-1111-2222-3333-444444444444}\r\n"},
      {"translations.French", "&Suivant >\r\nBonjour #PRODUCT#\r\n"},
      {"translations.German", "&Weiter >\r\nHallo #PRODUCT#\r\n"},
      {"translations.Original", "&Next >\nHello\n"},
      {"shared.translations.French", "slots"},
  };
  store.SetBuildConstants({"PRODUCT", "Demo"});
  script::ScriptRun run(script, store, host, environment);
  RunLanguage language(fake.Services());

  language.Load(run, "French");
  const TranslationLists& lists = language.Lists();
  // A final line break ends the last row without adding another, while an empty line in the middle
  // keeps its own row.
  EXPECT_EQ(lists.map, (Names{"welcome.dfm", ""}));
  EXPECT_EQ(lists.keys, (Names{"Next", "{00000000-1111-2222-3333-444444444444}"}));
  EXPECT_EQ(lists.texts, (Names{"&Suivant >", "Bonjour #PRODUCT#"}));
  EXPECT_EQ(lists.originals, (Names{"&Next >", "Hello"}));
  // French's shared message file is loaded by its full path in the support folder.
  EXPECT_EQ(fake.messageFiles, (Names{"C:\\temp\\oru1\\shared.translations.French"}));
  ASSERT_EQ(fake.loaded.size(), 1u);
  EXPECT_EQ(fake.loaded[0].texts, lists.texts);
  // The original "Hello" with that key at index 1 takes the French row, and #PRODUCT# is replaced
  // by the build constant, giving "Bonjour Demo".
  EXPECT_EQ(language.TranslateCommand("Hello", "{00000000-1111-2222-3333-444444444444}", 1), "Bonjour Demo");

  // No message file for German: the table keeps what it has.
  language.Load(run, "German");
  EXPECT_EQ(language.Lists().texts, (Names{"&Weiter >", "Hallo #PRODUCT#"}));
  // German has no shared file, so no message file loads, yet the new lists are still reported.
  EXPECT_EQ(fake.messageFiles.size(), 1u);
  EXPECT_EQ(fake.loaded.size(), 2u);

  // Missing files load as empty lists.
  language.Load(run, "Dutch");
  EXPECT_TRUE(language.Lists().texts.empty());
  // The Map list does not depend on the language, so it stays while the texts empty out, and
  // translation falls back to the original text.
  EXPECT_EQ(language.Lists().map, (Names{"welcome.dfm", ""}));
  EXPECT_EQ(language.TranslateCommand("Hello", "{00000000-1111-2222-3333-444444444444}", 1), "Hello");
}

// The hooks in a real run: the choice at start, the switch when the script sets LANGUAGE, and the
// translation of Set Variable's value in between.
class LanguageRun : public Selection {
 protected:
  script::RunOutcome Run(const std::vector<std::string>& lines) {
    // Two command ids are keyed in the mtx file, one per row. The Map rows are empty, so neither
    // row belongs to a dialog.
    const std::string greetId = "{00000000-1111-2222-3333-444444444444}";
    const std::string laterId = "{00000002-1111-2222-3333-444444444444}";
    fake.files = {
        {"translations.Map", "\r\n\r\n"},
        {"Demo.mtx", greetId + "\r\n" + laterId + "\r\n"},
        {"translations.French", "Bonjour\r\nPlus tard\r\n"},
        {"translations.German", "Hallo\r\nSpäter\r\n"},
        {"translations.Original", "Hello\r\nLater\r\n"},
    };
    fake.folder = environment.supportFolder;
    // A fresh script built from the lines, copying the fixture's title, window flag and default
    // language so the language hooks see the same settings.
    script::CompiledScript compiled = script::testing::MakeScript(lines);
    compiled.title = script.title;
    compiled.languageDialog = script.languageDialog;
    compiled.defaultLanguage = script.defaultLanguage;
    script::CommandTable commands;
    script::RegisterInterpreterCommands(commands);
    script::RunHooks hooks;
    AddLanguageHooks(hooks, std::make_shared<RunLanguage>(fake.Services()));
    return script::RunScript(compiled, store, host, commands, environment, hooks);
  }
};

TEST_F(LanguageRun, TheChosenLanguageTranslatesUntilTheScriptSwitchesIt) {
  const script::RunOutcome outcome =
      Run({"Set Variable|FIRST|Hello", "Set Variable|LANGUAGE|German", "Set Variable|SECOND|Later",
           "Set Variable|LANGUAGE|", "Set Variable|THIRD|Hello"});
  EXPECT_EQ(outcome.end, script::RunEnd::kCompleted);
  EXPECT_EQ(store.Get("FIRST"), "Bonjour");
  // Once LANGUAGE is German, the later row's German text is used.
  EXPECT_EQ(store.Get("SECOND"), "Später");
  // An empty LANGUAGE stops translating.
  EXPECT_EQ(store.Get("THIRD"), "Hello");
  ASSERT_EQ(fake.asked.size(), 1u);
  // Here French is listed before German, and the offered order follows the listing.
  EXPECT_EQ(fake.asked[0].first, (Names{"French", "German"}));
}

TEST_F(LanguageRun, CancellingTheWindowRunsNoCommandAndEndsWith1602) {
  fake.answer = std::nullopt;
  const script::RunOutcome outcome = Run({"Set Variable|FIRST|Hello"});
  EXPECT_EQ(outcome.end, script::RunEnd::kLanguageCancelled);
  // A cancelled language window ends the run with 1602, and the first command never gets to set
  // FIRST.
  EXPECT_EQ(outcome.exitCode, 1602);
  EXPECT_FALSE(store.Exists("FIRST"));
}

}  // namespace
}  // namespace vantrel::launcher
