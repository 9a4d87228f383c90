/*
 * Tests the builder end to end on a scratch project. BuildSetup turns a project folder, a stub and
 * an archive library into a setup folder, and the tests check that folder's exact listing and each
 * file's bytes. The project holds a .vsc source and a payload folder, and may hold message,
 * package, patch, bitmap and data files. SetupBuilderTest writes a one-command source before each
 * test. ExpectFailure holds the rule that a failed build leaves neither the output folder nor
 * anything beside it. Other tests cover rebuilds, refused output places, the shipped demo project
 * and, off Windows, the command-line tool.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "test_files.h"
#include "vantrel/archive/zip_reader.h"
#include "vantrel/authoring/setup_builder.h"
#include "vantrel/authoring/setup_reader.h"
#include "vantrel/authoring/source_compiler.h"
#include "vantrel/authoring/source_printer.h"

namespace vantrel::authoring {
namespace {

namespace fs = std::filesystem;
using testing::FakePeImage;
using ::testing::HasSubstr;
using testing::ReadFile;
using testing::ReadZip;
using testing::ZipContent;
using testing::WriteFile;
#ifndef _WIN32
using testing::RunTool;
#endif

constexpr std::string_view kSource =
    "title: Builder Test\n"
    "command: Set Variable\n"
    "| A\n"
    "| 1\n";

// Relative paths of everything under a folder ("/"-separated; folders end with "/").
std::set<std::string> Listing(const fs::path& root) {
  // A set, so the listing compares without regard to walk order.
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Folders get a trailing "/" so empty ones still show, for example data/media/ beside
    // data/media/block.7zip.
    out.insert(fs::relative(e.path(), root).generic_string() + (e.is_directory() ? "/" : ""));
  }
  return out;
}

class SetupBuilderTest : public testing::BuilderTest {
 public:
  // Runs the base set-up first, then writes the default source into the project.
  void SetUp() override {
    BuilderTest::SetUp();
    WriteFile(Project() / "product.vsc", kSource);
  }

  // The build fails with a message holding expected, and leaves no folder behind.
  void ExpectFailure(const BuildOptions& options, std::string_view expected) {
    try {
      BuildSetup(options);
      ADD_FAILURE() << "the build did not fail; expected: " << expected;
    } catch (const std::exception& e) {
      EXPECT_THAT(e.what(), HasSubstr(std::string(expected)));
    }
    EXPECT_FALSE(fs::exists(Output()));
    if (fs::exists(Output().parent_path())) {
      EXPECT_TRUE(fs::is_empty(Output().parent_path())) << "leftovers";
    }
  }
};

TEST_F(SetupBuilderTest, WritesEveryItemOfTheSetupFolder) {
  WriteFile(Project() / "payload" / "dialogs" / "welcome.dfm", "dialog");
  fs::create_directories(Project() / "payload" / "empty");
  WriteFile(Project() / "lang.loc", "messages");
  WriteFile(Project() / "Product.MSI", "package");
  WriteFile(Project() / "fix.msp", "patch");
  WriteFile(Project() / "setup.bmp", "bitmap");
  WriteFile(Project() / "data" / "media" / "block.7zip", "media");
  auto options = Options();
  options.baseName = "install";
  const BuildResult result = BuildSetup(options);

  EXPECT_EQ(result.setupExe, Output() / "install.exe");
  EXPECT_EQ(Listing(Output()),
            (std::set<std::string>{"install.exe", "install.res", "install.msi", "install.msp", "oru.lib", "setup.bmp",
                                   "data/", "data/media/", "data/media/block.7zip"}));
  const auto compiled = CompileSourceText(kSource, "product.vsc").script;
  // The setup executable is the stub's bytes followed directly by the written compiled script, and
  // ReadSetupScript recovers the same content from it.
  EXPECT_EQ(ReadFile(Output() / "install.exe"), ReadFile(Stub()) + script::WriteCompiledScript(compiled));
  EXPECT_TRUE(SameContent(ReadSetupScript(Output() / "install.exe"), compiled));
  EXPECT_EQ(compiled.sourceMap.front(), "product.vsc*1");

  const ZipContent zip = ReadZip(Output() / "install.res");
  // The payload goes into the archive, and an empty folder is kept as the entry "empty/".
  EXPECT_EQ(zip.names, (std::set<std::string>{"readme.txt", "dialogs/welcome.dfm", "empty/"}));
  EXPECT_EQ(zip.files.at("dialogs/welcome.dfm"), "dialog");

  EXPECT_EQ(ReadFile(Output() / "oru.lib"), ReadFile(Library()) + "messages");
  EXPECT_EQ(ReadFile(Output() / "install.msi"), "package");
  EXPECT_EQ(ReadFile(Output() / "install.msp"), "patch");
  EXPECT_EQ(ReadFile(Output() / "setup.bmp"), "bitmap");
  EXPECT_EQ(ReadFile(Output() / "data" / "media" / "block.7zip"), "media");
  // The output's parent holds just the setup folder, so no temporary folder outlives the build.
  EXPECT_EQ(std::distance(fs::directory_iterator(Output().parent_path()), fs::directory_iterator()), 1)
      << "temporary folders left behind";
}

TEST_F(SetupBuilderTest, RebuildReplacesTheSetupFolderWithTheSameContent) {
  BuildSetup(Options());
  const std::string first = ReadFile(Output() / "setup.exe");
  WriteFile(Output() / "setup.msp", "from an earlier build");
  BuildSetup(Options());
  EXPECT_EQ(ReadFile(Output() / "setup.exe"), first);
  EXPECT_FALSE(fs::exists(Output() / "setup.msp"));
  EXPECT_EQ(std::distance(fs::directory_iterator(Output().parent_path()), fs::directory_iterator()), 1);
}

// With no message file the library is copied unchecked. The library with message file case shows
// the same plain file is refused once something must be appended.
TEST_F(SetupBuilderTest, WithoutMessageFileTheLibraryIsCopiedAsItIs) {
  WriteFile(Library(), "not an executable: fine when nothing is appended");
  BuildSetup(Options());
  EXPECT_EQ(ReadFile(Output() / "oru.lib"), ReadFile(Library()));
}

TEST_F(SetupBuilderTest, BadInputFailsWithoutLeavingAFolder) {
  struct Case {
    const char* name;
    std::function<void(SetupBuilderTest&, BuildOptions&)> arrange;
    std::string expected;
  };
  // In "stub carries data", the 10 bytes are the length of "old script". The cut-short stub keeps
  // only the first 0x300 bytes of the image.
  const std::vector<Case> cases = {
      {"unknown section",
       [](SetupBuilderTest& t, BuildOptions&) { WriteFile(t.Project() / "product.vsc", "title: x\n\nfoo: 1\n"); },
       "product.vsc:3: unknown section 'foo'"},
      {"missing payload", [](SetupBuilderTest& t, BuildOptions&) { fs::remove_all(t.Project() / "payload"); },
       "the project has no payload folder"},
      {"stub missing", [](SetupBuilderTest& t, BuildOptions& o) { o.stub = t.temp_.Path() / "tools" / "missing.exe"; },
       "cannot read stub"},
      {"stub not an executable", [](SetupBuilderTest& t, BuildOptions&) { WriteFile(t.Stub(), "MZ but no more"); },
       "is not a Windows executable"},
      {"stub carries data",
       [](SetupBuilderTest& t, BuildOptions&) { WriteFile(t.Stub(), FakePeImage() + "old script"); },
       "already carries 10 bytes after its image"},
      {"stub cut short",
       [](SetupBuilderTest& t, BuildOptions&) { WriteFile(t.Stub(), FakePeImage().substr(0, 0x300)); }, "is cut short"},
      {"library with message file not an executable",
       [](SetupBuilderTest& t, BuildOptions&) {
         WriteFile(t.Project() / "lang.loc", "messages");
         WriteFile(t.Library(), "plain file");
       },
       "archive library"},
      {"two packages",
       [](SetupBuilderTest& t, BuildOptions&) {
         WriteFile(t.Project() / "a.msi", "1");
         WriteFile(t.Project() / "b.msi", "2");
       },
       "more than one .msi file"},
      {"bad base name", [](SetupBuilderTest&, BuildOptions& o) { o.baseName = "set:up"; },
       "cannot be a Windows file name"},
      {"no source", [](SetupBuilderTest& t, BuildOptions&) { fs::remove(t.Project() / "product.vsc"); },
       "holds no .vsc script source"},

      {"value the format cannot hold",
       [](SetupBuilderTest& t, BuildOptions&) { WriteFile(t.Project() / "product.vsc", "command: X\n| $dollar$\n"); },
       "product.vsc:2: the parameter \"$dollar$\" would read back as \"$\""},
#ifndef _WIN32
      {"payload link to a folder",
       [](SetupBuilderTest& t, BuildOptions&) {
         // The link points back at payload itself.
         fs::create_directory_symlink(t.Project() / "payload", t.Project() / "payload" / "loop");
       },
       "is a link to a folder"},
      // Fails half-way, after the temporary folder exists.
      {"payload item that is not a file",
       [](SetupBuilderTest& t, BuildOptions&) {
         // A FIFO is neither a file nor a folder, and the builder meets it only while copying the
         // payload.
         ASSERT_EQ(::mkfifo((t.Project() / "payload" / "pipe").c_str(), 0600), 0);
       },
       "is neither a file nor a folder"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts afresh: SetUp runs again after the previous case removed the scratch
    // folder, and the output's parent is cleared so ExpectFailure sees only this case's leftovers.
    SetUp();
    fs::remove_all(Output().parent_path());
    BuildOptions options = Options();
    c.arrange(*this, options);
    ExpectFailure(options, c.expected);
    fs::remove_all(temp_.Path());
  }
}

// Output places the build must refuse. The project source and the stub must remain unchanged
// afterwards.
TEST_F(SetupBuilderTest, OutputPlacesThatAreRefused) {
  // A folder with anything a build does not write is never replaced, even beside an oru.lib.
  WriteFile(Output() / "oru.lib", "library");
  WriteFile(Output() / "setup.res", "archive");
  WriteFile(Output() / "notes.txt", "mine");
  try {
    BuildSetup(Options());
    ADD_FAILURE() << "replaced a folder that is not a setup folder";
  } catch (const BuildError& e) {
    EXPECT_THAT(e.what(), HasSubstr("holds files a setup folder does not"));
  }
  EXPECT_EQ(ReadFile(Output() / "notes.txt"), "mine");

  // The folder the stub and the library come from (build/<preset>/bin) looks much like one.
  WriteFile(Stub().parent_path() / "setup.res", "archive");
  for (const fs::path& refused :
       {Project() / "payload" / "out", Project() / "data" / "out", Project().parent_path(), Stub().parent_path()}) {
    auto options = Options();
    options.output = refused;
    EXPECT_THROW(BuildSetup(options), BuildError) << refused;
  }
  EXPECT_EQ(ReadFile(Project() / "product.vsc"), kSource);
  EXPECT_EQ(ReadFile(Stub()), FakePeImage(0x600, 's'));
}

TEST_F(SetupBuilderTest, FailedRebuildKeepsThePreviousSetupFolder) {
  BuildSetup(Options());
  const std::string before = ReadFile(Output() / "setup.exe");
  WriteFile(Project() / "product.vsc", "bogus\n");
  EXPECT_THROW(BuildSetup(Options()), SourceError);
  EXPECT_EQ(ReadFile(Output() / "setup.exe"), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(Output().parent_path()), fs::directory_iterator()), 1);
}

TEST(DemoProject, BuildsAndPrintsBack) {
  testing::ScratchFolder temp{"authoring"};
  WriteFile(temp.Path() / "setup.exe", FakePeImage());
  WriteFile(temp.Path() / "oru.lib", FakePeImage());
  // VANTREL_EXAMPLES_DIR comes from the build and names the folder holding the shipped demo.
  const fs::path demo = fs::path(VANTREL_EXAMPLES_DIR) / "demo";
  const auto result =
      BuildSetup({demo, temp.Path() / "demo-setup", temp.Path() / "setup.exe", temp.Path() / "oru.lib"});
  EXPECT_TRUE(result.warnings.empty());
  const ZipContent zip = ReadZip(temp.Path() / "demo-setup" / "setup.res");
  // The support files (with their German and French versions), the wizard pages (compiled) with
  // their rules, and the files of the two languages.
  EXPECT_EQ(zip.names,
            (std::set<std::string>{"docs/guide.txt", "features.dfm", "finish.dfm", "folder.dfm", "folder.dfm.oruf",
                                   "license.dfm", "license.dfm.oruf", "license.French.txt", "license.German.txt",
                                   "license.txt", "progress.dfm", "readme.dfm", "readme.French.txt",
                                   "readme.German.txt", "readme.txt", "ready.dfm", "welcome.dfm",
                                   "Vantrel Demo.mtx", "shared.translations.French", "shared.translations.German",
                                   "translations.French", "translations.German", "translations.Map",
                                   "translations.Original"}));

  const auto script = ReadSetupScript(result.setupExe);
  EXPECT_EQ(script.title, "Vantrel Demo");
  EXPECT_EQ(script.commandNames.back(), "Terminate with Exit Code");
  // The demo's script must also survive printing and compiling again.
  const auto reread = CompileSourceText(PrintSource(script), "printed.vsc").script;
  EXPECT_TRUE(SameContent(reread, script));
}

#ifndef _WIN32
TEST_F(SetupBuilderTest, ToolReportsFaultsAndDumps) {
  auto [usage, usageText] = RunTool("--bogus");
  EXPECT_EQ(usage, 2);
  EXPECT_THAT(usageText, HasSubstr("unknown option --bogus"));

  const std::string paths = " --stub " + Stub().string() + " --archive-library " + Library().string();
  WriteFile(Project() / "product.vsc", std::string(kSource) + "\nfoo: 1\n");
  auto [bad, badText] = RunTool(Project().string() + " -o " + Output().string() + paths);
  EXPECT_EQ(bad, 1);
  EXPECT_EQ(badText, (Project() / "product.vsc").string() + ":6: unknown section 'foo'\n");

  WriteFile(Project() / "product.vsc", kSource);
  auto [ok, okText] = RunTool(Project().string() + " -o " + Output().string() + paths);
  EXPECT_EQ(ok, 0) << okText;
  auto [dump, dumpText] = RunTool("--dump " + (Output() / "setup.exe").string());
  EXPECT_EQ(dump, 0);
  EXPECT_EQ(dumpText, PrintSource(CompileSourceText(kSource, "product.vsc").script));
}
#endif

}  // namespace
}  // namespace vantrel::authoring
