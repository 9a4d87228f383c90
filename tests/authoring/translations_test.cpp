// The project's translations folder: the engine's translation files the builder writes into the
// payload, what --dump gives back, and the faults an author can make, each at its file and line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_files.h"
#include "vantrel/authoring/setup_builder.h"
#include "vantrel/authoring/setup_dump.h"
#include "vantrel/authoring/translation_sources.h"

namespace vantrel::authoring {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::ReadZip;
using testing::WriteFile;

// Two commands carry fixed ids so the language files below can name them; the Localization
// Variable has none and is reached by its variable name. The MessageBox's texts 1 and 2 are its
// caption and its message.
constexpr std::string_view kSource =
    "title: Builder Test\n"
    "command: Set Variable\n"
    "id: {11111111-0000-0000-0000-000000000001}\n"
    "| GREETING_TEXT\n"
    "| Hello\n"
    "command: MessageBox\n"
    "id: {22222222-0000-0000-0000-000000000002}\n"
    "| Greeting caption\n"
    "| Hello there\n"
    "| 0\n"
    "| 0\n"
    "command: Localization Variable\n"
    "| FAREWELL\n"
    "| Goodbye\n";

// A payload dialog whose own caption and two controls each become a translatable row.
constexpr std::string_view kWelcome =
    "object WelcomePage: TPoolTemplate\n"
    "  Caption = 'Welcome'\n"
    "  object Next: TButton\n"
    "    Caption = '&Next >'\n"
    "  end\n"
    "  object Title: TLabel\n"
    "    Caption = 'Hello'\n"
    "  end\n"
    "end\n";

// Keys in other spellings than the payload and the script use, entries out of order, a quoted text.
constexpr std::string_view kFrench =
    "# French\n"
    "dialog: WELCOME.DFM\n"
    "| WELCOME.DFM = Bienvenue\n"
    "| next = &Suivant >\n"
    "command: {22222222-0000-0000-0000-000000000002}\n"
    "| 2 = Bonjour a tous\n"
    "| 1 = \"  Salut \"\n"
    "variable: farewell\n"
    "| Au revoir\n"
    "command: {11111111-0000-0000-0000-000000000001}\n"
    "| 1 = Bonjour\n";

// Texts that start with a double quote: quoted after "=", raw on a variable's value line.
constexpr std::string_view kGerman =
    "dialog: welcome.dfm\n"
    "| Title = \"\\\"Hallo\\\"\"\n"
    "| Next = &Weiter >\n"
    "command: {22222222-0000-0000-0000-000000000002}\n"
    "| 1 = Gruss\n"
    "variable: FAREWELL\n"
    "| \"Tschuss\" sagt er\n";

// Every line, the last and empty ones too, ends in CRLF, the line ending of the files the builder
// writes.
std::string CrLf(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) out += std::string(line) + "\r\n";
  return out;
}

// Adds the script, the dialog, French and German text files and a message file for French only, so
// each test starts from a project that builds.
class TranslationsTest : public testing::BuilderTest {
 public:
  void SetUp() override {
    BuilderTest::SetUp();
    WriteFile(Project() / "product.vsc", kSource);
    WriteFile(Project() / "payload" / "pages" / "welcome.dfm", kWelcome);
    WriteFile(Project() / "translations" / "French.txt", kFrench);
    WriteFile(Project() / "translations" / "French.loc", "messages\r\n");
    WriteFile(Project() / "translations" / "German.txt", kGerman);
  }
  fs::path Translations() const { return Project() / "translations"; }
};

// The rows of translations.Map, the key file named after the title, translations.Original and each
// language file line up one to one. Keys in the language files match whatever their case, yet the
// output keeps the payload's and the script's spelling; a row a language leaves out is empty, as
// German's dialog caption and French's Title show.
TEST_F(TranslationsTest, WritesTheLineParallelFilesOfEveryLanguage) {
  BuildSetup(Options());
  const auto zip = ReadZip(Output() / "setup.res");

  const std::string id1 = "{11111111-0000-0000-0000-000000000001}";
  const std::string id2 = "{22222222-0000-0000-0000-000000000002}";
  // Dialog rows by dialog and control (the caption keyed by the dialog's own name), then command
  // rows by id with each command's positions in a row, then variable rows.
  EXPECT_EQ(zip.files.at("translations.Map"), CrLf({"welcome.dfm", "welcome.dfm", "welcome.dfm", "", "", "", ""}));
  // The variable's row key is its name between fixed markers rather than a command id.
  EXPECT_EQ(zip.files.at("Builder Test.mtx"),
            CrLf({"Next", "Title", "welcome.dfm", id1, id2, id2, "DOVUZAVO$FAREWELL$DOVUZAVO"}));
  EXPECT_EQ(zip.files.at("translations.Original"),
            CrLf({"&Next >", "Hello", "Welcome", "Hello", "Greeting caption", "Hello there", "Goodbye"}));
  // The quoted French text keeps its inner spaces, and German's escaped quotes and its raw
  // variable line both give a text that starts with a double quote.
  EXPECT_EQ(zip.files.at("translations.French"),
            CrLf({"&Suivant >", "", "Bienvenue", "Bonjour", "  Salut ", "Bonjour a tous", "Au revoir"}));
  EXPECT_EQ(zip.files.at("translations.German"),
            CrLf({"&Weiter >", "\"Hallo\"", "", "", "Gruss", "", "\"Tschuss\" sagt er"}));
  // A language's .loc file ships under a shared name, and only languages that have one get it.
  EXPECT_EQ(zip.files.at("shared.translations.French"), "messages\r\n");
  EXPECT_FALSE(zip.files.contains("shared.translations.German"));
  EXPECT_TRUE(zip.files.contains("pages/welcome.dfm"));
}

// Dumping the built setup must write the translations folder back, with a comment line naming each
// command above its block, and must drop the generated row files from the payload; building the
// dump again must give the same archive content.
TEST_F(TranslationsTest, DumpGivesBackTheFolderAndItsRebuildTheSamePayload) {
  BuildSetup(Options());
  const fs::path dumped = temp_.Path() / "dumped";
  // An empty list means the dump raised no warning.
  EXPECT_THAT(DumpSetupProject(Output() / "setup.exe", dumped), ::testing::IsEmpty());

  EXPECT_THAT(testing::ReadFile(dumped / "translations" / "French.txt"),
              HasSubstr("# MessageBox\ncommand: {22222222-0000-0000-0000-000000000002}\n"));
  EXPECT_TRUE(fs::is_regular_file(dumped / "translations" / "German.txt"));
  EXPECT_EQ(testing::ReadFile(dumped / "translations" / "French.loc"), "messages\r\n");
  EXPECT_FALSE(fs::exists(dumped / "translations" / "German.loc"));
  EXPECT_FALSE(fs::exists(dumped / "payload" / "translations.Map"));
  EXPECT_FALSE(fs::exists(dumped / "payload" / "Builder Test.mtx"));

  BuildOptions again = Options();
  again.project = dumped;
  again.output = temp_.Path() / "rebuilt";
  BuildSetup(again);
  EXPECT_EQ(ReadZip(again.output / "setup.res").files, ReadZip(Output() / "setup.res").files);
}

// Without a translations folder the handmade row files are shipped as they are; the dump cannot
// turn them back into text files because translations.French has one row where the others have
// two, so it warns once and leaves them in the payload unchanged.
TEST_F(TranslationsTest, FilesThatDoNotReadBackStayInThePayload) {
  fs::remove_all(Translations());
  // Shipped as they are: the language file is a row short of the others.
  WriteFile(Project() / "payload" / "translations.Map", "\r\n\r\n");
  WriteFile(Project() / "payload" / "Builder Test.mtx", "{11111111-0000-0000-0000-000000000001}\r\nX\r\n");
  WriteFile(Project() / "payload" / "translations.Original", "Hello\r\nX\r\n");
  WriteFile(Project() / "payload" / "translations.French", "Bonjour\r\n");
  BuildSetup(Options());
  const fs::path dumped = temp_.Path() / "dumped";
  const auto warnings = DumpSetupProject(Output() / "setup.exe", dumped);

  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0].message, HasSubstr("do not read back"));
  EXPECT_FALSE(fs::exists(dumped / "translations"));
  EXPECT_EQ(testing::ReadFile(dumped / "payload" / "translations.French"), "Bonjour\r\n");
  EXPECT_EQ(testing::ReadFile(dumped / "payload" / "Builder Test.mtx"),
            "{11111111-0000-0000-0000-000000000001}\r\nX\r\n");
}

// An unknown control is only a warning: the build goes on and reports the line of the text file it
// was found on.
TEST_F(TranslationsTest, AControlTheDialogLacksIsAWarning) {
  WriteFile(Translations() / "German.txt", "dialog: welcome.dfm\n| Titel = Hallo\n");
  const BuildResult result = BuildSetup(Options());
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(result.warnings[0].line, 2);
  EXPECT_THAT(result.warnings[0].message, HasSubstr("no control 'Titel'"));
}

// One way to get a translations folder or payload wrong, and the message that must stop the build.
struct FaultCase {
  const char* label;
  const char* file;  // in the translations folder, or "payload/..." for a payload file
  const char* text;
  const char* expected;  // "file:line: message" without the folder
};

// Makes gtest print a failing case by its label rather than as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }

class TranslationFaults : public TranslationsTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(TranslationFaults, StopTheBuildAtTheirLine) {
  const FaultCase& c = GetParam();
  const std::string file = c.file;
  // Payload cases go under the project, the rest into the translations folder next to the valid
  // French and German files.
  WriteFile(file.starts_with("payload/") ? Project() / file : Translations() / file, c.text);
  try {
    BuildSetup(Options());
    ADD_FAILURE() << "the build did not fail";
  } catch (const SourceError& e) {
    EXPECT_THAT(e.what(), HasSubstr(c.expected));
  }
  // A failed build must not leave a partial setup folder behind.
  EXPECT_FALSE(fs::exists(Output()));
}

INSTANTIATE_TEST_SUITE_P(
    Each, TranslationFaults,
    ::testing::Values(
        FaultCase{"UnknownCommandId", "German.txt", "\ncommand: {99999999-0000-0000-0000-000000000009}\n| 1 = x\n",
                  "German.txt:3: no command of the script has the id {99999999"},
        FaultCase{"PositionTheCommandDoesNotTranslate", "German.txt",
                  "command: {11111111-0000-0000-0000-000000000001}\n| 2 = x\n",
                  "German.txt:2: 'Set Variable' (command {11111111-0000-0000-0000-000000000001}) translates no text "
                  "number 2"},
        FaultCase{"VariableNoCommandSets", "German.txt", "variable: GREETING_TEXT\n| x\n",
                  "German.txt:2: no 'Localization Variable' command sets the variable GREETING_TEXT"},
        FaultCase{"DialogNotInPayload", "German.txt", "dialog: license.dfm\n| Next = x\n",
                  "German.txt:2: the dialog 'license.dfm' is not in the payload"},
        FaultCase{"TranslatedTwice", "German.txt", "dialog: welcome.dfm\n| Next = a\n\n| NEXT = b\n",
                  "German.txt:4: 'NEXT' of welcome.dfm is translated twice (first at line 2)"},
        FaultCase{"EmptyTranslation", "German.txt", "dialog: welcome.dfm\n| Next =\n",
                  "German.txt:2: the translation of 'Next' of welcome.dfm is empty"},
        FaultCase{"LineBreak", "German.txt", "variable: FAREWELL\n\"a\\x0Ab\"\n",
                  "German.txt:2: a translation cannot hold a line break"},
        FaultCase{"NoEqualsSign", "German.txt", "dialog: welcome.dfm\n| Next Weiter\n",
                  "German.txt:2: write '| CONTROL = TEXT'"},
        FaultCase{"BadPosition", "German.txt", "command: {11111111-0000-0000-0000-000000000001}\n| one = x\n",
                  "German.txt:2: 'one' is not a text position"},
        FaultCase{"VariableWithoutText", "German.txt", "variable: FAREWELL\ndialog: welcome.dfm\n",
                  "German.txt:1: 'variable: FAREWELL' has no text line below it"},
        FaultCase{"MessagesWithoutTexts", "Italian.loc", "x\r\n", "Italian.loc: the message file of 'Italian' has no"},
        FaultCase{"LanguageNamedLikeAFixedFile", "map.txt", "", "map.txt: 'map' cannot be a language name"},
        FaultCase{"OtherFileInTheFolder", "notes.md", "", "notes.md: a translations folder holds only"},
        FaultCase{"PayloadFileTheBuilderWrites", "payload/translations.german", "x",
                  "translations.german: the builder writes translations.German"}));

}  // namespace
}  // namespace vantrel::authoring
