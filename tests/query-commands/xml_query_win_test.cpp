// The two XML queries against real files through the system's XML document object: the cases
// shared with the fake document, then what only the real one answers.

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <string>

#include "query_fixture.h"
#include "vantrel/script/win/query_system_win.h"
#include "vantrel/testing/scratch_folder.h"
#include "xml_query_cases.h"

namespace vantrel::script {
namespace {

using testing::QueryRunner;
using ::vantrel::testing::ScratchFolder;

// Writes the shared document to config.xml in a scratch folder and registers the Windows query
// commands. Members are built in the order they are declared: folder, then config, then runner.
// All three exist before the constructor body writes the file through folder.
class XmlQueries : public ::testing::Test {
 protected:
  XmlQueries() : runner(RegisterWindowsQueryCommands) {
    // File returns a path object. string() gives the narrow text the commands take as their file
    // parameter.
    config = folder.File("config.xml", testing::kXmlCasesDocument).string();
  }

  // Both helpers keep the two commands' different parameter orders in one place and store the
  // answer in the variable R.
  std::string Settings(const std::string& file, const std::string& path, const std::string& attribute) {
    return runner.Result("Get XML File Settings", {"R", file, path, attribute});
  }
  std::string XPath(const std::string& file, const std::string& query, int kind) {
    return runner.Result("Evaluate XPath Query", {file, query, "R", std::to_string(kind)});
  }

  ScratchFolder folder{"query"};
  std::string config;
  QueryRunner runner;
};

// The same tables the host test runs over the fake, here answered by the system's parser reading
// config.xml. Any difference between the two fails one of the two tests.
TEST_F(XmlQueries, SharedCases) {
  for (const auto& c : testing::kElementPathCases) {
    EXPECT_EQ(Settings(config, c.path, c.attribute), c.expected) << c.path << " @" << c.attribute;
  }
  for (const auto& c : testing::kXPathCases) {
    EXPECT_EQ(XPath(config, c.query, c.kind), c.expected) << c.query << " kind " << c.kind;
  }
}

// Predicates, positions, functions, text() and full markup with attributes are beyond the fake, so
// they are checked only here.
TEST_F(XmlQueries, XPathPredicatesFunctionsAndMarkup) {
  EXPECT_EQ(XPath(config, "app[@name='second'] + item + @id", 2), "9");
  EXPECT_EQ(XPath(config, "//item[@id='3']", 0), "<item id=\"3\">three</item>");
  EXPECT_EQ(XPath(config, "app[2]/item/@id", 1), "id");
  EXPECT_EQ(XPath(config, "app[2]/item/text()", 2), "nine");
  // XPath functions work only with XPath as the selection language.
  EXPECT_EQ(XPath(config, "app/item[contains(., 'hre')]", 3), "three");
  EXPECT_EQ(XPath(config, "app[last()]/@name", 2), "second");
  // Kinds run from 0 to 3, so 7 selects no result form and gives the empty text.
  EXPECT_EQ(XPath(config, "app", 7), "");
}

TEST_F(XmlQueries, MalformedFilesAndBadQueriesGiveTheEmptyText) {
  // The broken file leaves app unclosed. The loop then adds a missing file and the folder itself,
  // which is a directory and not a file.
  const std::string broken = folder.File("broken.xml", "<config><app name=\"x\"></config>").string();
  const std::string empty = folder.File("empty.xml", "").string();
  // The length is passed because the bytes start with NUL, which would end a C string straight
  // away.
  const std::string notXml = folder.File("binary.xml", std::string("\x00\x01\xff\xfe garbage", 13)).string();
  for (const std::string& file : {broken, empty, notXml, folder.Text() + "missing.xml", folder.Text()}) {
    // R is set to "old" before every call. If a failing command left the variable unchanged, the
    // check would see "old" instead of the empty text.
    runner.store.Set("R", "old");
    EXPECT_EQ(Settings(file, "config\\app", "name"), "") << file;
    runner.store.Set("R", "old");
    EXPECT_EQ(XPath(file, "app", 1), "") << file;
  }
  // An unclosed bracket, stray brackets, a doubled axis, an empty last part after the plus, an
  // empty query, and an unclosed function call.
  for (const char* query : {"app[", "app + ][", "//@@", "app + ", "", "count(app"}) {
    runner.store.Set("R", "old");
    EXPECT_EQ(XPath(config, query, 3), "") << query;
  }
}

// The document declares an entity that points at a local file and then uses it. Neither query may
// return that file's content, whether the parser rejects the document or leaves the entity
// unexpanded.
TEST_F(XmlQueries, ExternalEntitiesAreNotFetched) {
  const std::string secret = folder.File("secret.txt", "SECRET-CONTENT").string();
  // A file URL needs forward slashes, so every backslash in the Windows path is swapped.
  std::string url = "file:///" + secret;
  for (char& c : url) {
    if (c == '\\') c = '/';
  }
  const std::string file =
      folder.File("external.xml", "<?xml version=\"1.0\"?>\r\n<!DOCTYPE r [<!ENTITY leak SYSTEM \"" + url +
                                       "\">]>\r\n<r><v>&leak;</v></r>\r\n")
          .string();
  const std::string settings = Settings(file, "r\\v", "");
  const std::string query = XPath(file, "v", 3);
  EXPECT_EQ(settings.find("SECRET"), std::string::npos) << settings;
  EXPECT_EQ(query.find("SECRET"), std::string::npos) << query;
}

TEST_F(XmlQueries, NonAsciiTextArrivesInTheCodePage) {
  // The expected bytes are single-byte code page 1252 text, so on any other ANSI code page the
  // test is skipped. The UTF-8 sequences in the file must arrive converted to that code page, both
  // in attribute values and in element text.
  if (::GetACP() != 1252) GTEST_SKIP() << "code page " << ::GetACP();
  const std::string file =
      folder
          .File("latin.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"caf\xc3\xa9\"><v>\xe2\x82\xac 5</v></r>")
          .string();
  EXPECT_EQ(Settings(file, "r", "a"), "caf\xe9");
  EXPECT_EQ(Settings(file, "r\\v", ""), "\x80 5");
  EXPECT_EQ(XPath(file, "@a", 2), "caf\xe9");
}

TEST_F(XmlQueries, ComOnAThreadThatAlreadyHasIt) {
  // The dialog layer initialises COM on the main thread; the queries must neither fail there nor
  // end its initialisation.
  ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  // The query runs while COM is already initialised on this thread. The next call returning
  // S_FALSE shows the query left that initialisation in place. The two CoUninitialize calls
  // balance the two successful CoInitializeEx calls.
  EXPECT_EQ(Settings(config, "config\\app", "name"), "second$NEWLINE$first");
  EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);  // still initialised
  ::CoUninitialize();
  ::CoUninitialize();
}

}  // namespace
}  // namespace vantrel::script
