/*
 * Checks the launcher's message table and language table. It covers the default text of each slot,
 * loading a text resource line by line into the slots, picking a block of that resource by the
 * user's language name, and the process-wide table read from another thread while it is reloaded
 * and reset. It also covers the mapping between language names and numeric identifiers. Input
 * files are built with Record, so every loaded slot shows both the block and the line it came
 * from.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "vantrel/launcher/language_table.h"
#include "vantrel/launcher/message_table.h"

namespace vantrel::launcher {
namespace {

// A record whose slot k reads "<tag> k".
std::string Record(const std::string& tag, std::size_t lines = kMessageSlotCount, const char* eol = "\r\n") {
  std::string out;
  for (std::size_t k = 0; k < lines; ++k) out += tag + " " + std::to_string(k) + eol;
  return out;
}

TEST(MessageTable, DefaultsCoverEveryStoredSlot) {
  MessageTable table;
  // Slot 0 has no named constant here, so it is checked by number, as are 26, 89, 111 and 125
  // below.
  EXPECT_EQ(table.Text(0), "Please install the common controls update from Microsoft before attempting to install this product.");
  EXPECT_EQ(table.Text(kMsgSetupResourceNotFound), "Setup resource not found");
  EXPECT_EQ(table.Text(kMsgSetupResourceDecompressionFailure), "Setup resource decompression failure");
  EXPECT_EQ(table.Text(kMsgGeneralSetupFailure), "General setup failure");
  EXPECT_EQ(table.Text(kMsgRuntimeErrorInSetupScript), "Runtime error in setup script:");
  EXPECT_EQ(table.Text(kMsgWizardCaption), "Vantrel Wizard");
  EXPECT_EQ(table.Text(kMsgPreparingWizard),
            "Vantrel is preparing the Vantrel Wizard which will install this application. Please wait.");
  EXPECT_EQ(table.Text(26), " Proxy Information (optional) ");
  EXPECT_EQ(table.Text(89), "Please select the language to use during the installation:");
  EXPECT_EQ(table.Text(111), "Unable to play Flash movie");
  EXPECT_EQ(table.Text(kMsgSetupCancelled), "Setup cancelled");
  EXPECT_EQ(table.Text(125), "<no version information>");
  // Reading one past the last slot gives an empty string rather than failing.
  EXPECT_EQ(table.Text(kMessageSlotCount), "");

  // Counts the slots left empty by the defaults. Only slot 53 and the slots IsStoredMessageSlot
  // rejects may be among them.
  std::size_t empty = 0;
  for (std::size_t slot = 0; slot < kMessageSlotCount; ++slot) {
    if (table.Text(slot).empty()) {
      ++empty;
      EXPECT_TRUE(slot == 53 || !IsStoredMessageSlot(slot)) << "slot " << slot << " has no default";
    }
  }
  EXPECT_EQ(empty, 22u);  // slot 53 and the 21 unstored slots 90..110
}

TEST(MessageTable, OneRecordReplacesEverySlotAndDropsTheUnstoredOnes) {
  MessageTable table;
  // The file has no language name line, so its single block is used even though the user's
  // language is German.
  table.Load(Record("de"), "German");
  EXPECT_EQ(table.Text(0), "de 0");
  EXPECT_EQ(table.Text(89), "de 89");
  // Slots 90..110 come back empty although the record has lines for them, because unstored slots
  // are dropped on load.
  EXPECT_EQ(table.Text(90), "");
  EXPECT_EQ(table.Text(110), "");
  EXPECT_EQ(table.Text(111), "de 111");
  EXPECT_EQ(table.Text(125), "de 125");
}

TEST(MessageTable, ShortFilesLeaveTheRemainingSlotsEmpty) {
  // Line counts from none to several. A file with 10 lines fills slots 0..9 and leaves slot 10
  // onward empty.
  for (std::size_t lines : {std::size_t(0), std::size_t(1), std::size_t(10), std::size_t(125)}) {
    SCOPED_TRACE(lines);
    MessageTable table;
    table.Load(Record("x", lines), "English");
    for (std::size_t slot = 0; slot < kMessageSlotCount; ++slot) {
      const std::string expected = slot < lines && IsStoredMessageSlot(slot) ? "x " + std::to_string(slot) : "";
      ASSERT_EQ(table.Text(slot), expected) << "slot " << slot;
    }
  }
  MessageTable noLineEnd;
  // A last line without a line end is still taken as slot 0.
  noLineEnd.Load("only line", "English");
  EXPECT_EQ(noLineEnd.Text(0), "only line");
  EXPECT_EQ(noLineEnd.Text(1), "");
}

TEST(MessageTable, LanguageBlocksPickTheUsersLanguage) {
  // The first block has no header. Each later block is preceded by a line naming its language. The
  // cases show the names matched without regard to case: "FRENCH" matches "French" and "german"
  // matches "German". An unknown or empty user language falls back to the first block.
  const std::string file = Record("en") + "German\r\n" + Record("de") + "FRENCH\r\n" + Record("fr");
  struct Case {
    const char* user;
    const char* slot1;
  } cases[] = {{"French", "fr 1"}, {"german", "de 1"}, {"English", "en 1"}, {"Italian", "en 1"}, {"", "en 1"}};
  for (const auto& c : cases) {
    MessageTable table;
    table.Load(file, c.user);
    EXPECT_EQ(table.Text(1), c.slot1) << c.user;
  }
}

TEST(MessageTable, ACutBlockAndBareLineFeedsAreRead) {
  // The German block stops after 3 lines, and lines end in "\n" only. Slots past the cut stay
  // empty instead of taking the English block's lines.
  const std::string file = Record("en", kMessageSlotCount, "\n") + "German\n" + Record("de", 3, "\n");
  MessageTable table;
  table.Load(file, "German");
  EXPECT_EQ(table.Text(0), "de 0");
  EXPECT_EQ(table.Text(2), "de 2");
  EXPECT_EQ(table.Text(3), "");
  EXPECT_EQ(table.Text(125), "");
}

TEST(MessageTable, ProcessTableIsSharedAndResettable) {
  // The process table is shared by every test in the process, so it is reset before checking
  // defaults.
  ResetProcessMessages();
  EXPECT_EQ(Message(kMsgSetupResourceNotFound), "Setup resource not found");
  // Reads run while the main thread reloads the table. Each read must be the whole old text or the
  // whole new one, never a mix.
  std::thread reader([] {
    for (int i = 0; i < 2000; ++i) {
      const std::string text = Message(kMsgSetupResourceNotFound);
      ASSERT_TRUE(text == "Setup resource not found" || text == "de 1") << text;
    }
  });
  // Loading 50 times gives the reader's 2000 reads a chance to overlap a load.
  for (int i = 0; i < 50; ++i) LoadProcessMessages(Record("de"), "German");
  reader.join();
  EXPECT_EQ(Message(kMsgSetupResourceNotFound), "de 1");
  ResetProcessMessages();
  EXPECT_EQ(Message(kMsgSetupResourceNotFound), "Setup resource not found");
}

TEST(LanguageTable, NamesToIdentifiers) {
  // Identifiers come back as decimal strings. Both spellings "portugese" and "Portuguese" are
  // accepted, case is ignored, and an unknown or empty name gives "1033".
  EXPECT_EQ(LanguageId("German"), "1031");
  EXPECT_EQ(LanguageId("chinese (prc)"), "2052");
  EXPECT_EQ(LanguageId("portugese (brazil)"), "1046");
  EXPECT_EQ(LanguageId("Portuguese (Portugal)"), "2070");
  EXPECT_EQ(LanguageId("PORTUGESE (PORTUGAL)"), "2070");
  EXPECT_EQ(LanguageId("Klingon"), "1033");
  EXPECT_EQ(LanguageId(""), "1033");
  // LanguageIdValue gives the same identifier as an integer.
  EXPECT_EQ(LanguageIdValue("Basque"), 1069);
}

TEST(LanguageTable, IdentifiersToNamesFallBackThroughTheEnglishName) {
  int lookups = 0;
  // The callback stands in for the system's name lookup by identifier and counts each call.
  auto os = [&lookups](int id) -> std::string {
    ++lookups;
    switch (id) {
      case 2057: return "English";
      case 3084: return "French";
      case 1089: return "Swahili";
      default: return "";
    }
  };
  EXPECT_EQ(LanguageName(1031, os), "German");
  EXPECT_EQ(LanguageName(1046, os), "Portuguese (Brazil)");
  // Identifiers in the table resolve without calling the callback.
  EXPECT_EQ(lookups, 0) << "table entries need no system lookup";
  EXPECT_EQ(LanguageName(2057, os), "English");
  EXPECT_EQ(LanguageName(3084, os), "French");
  // The callback's "Swahili" does not come back; as these cases show, only a name the table knows
  // is used, and otherwise the result is "English".
  EXPECT_EQ(LanguageName(1089, os), "English");
  EXPECT_EQ(LanguageName(0, os), "English");
  // With no callback at all, an unknown identifier still gives "English".
  EXPECT_EQ(LanguageName(0, nullptr), "English");
}

}  // namespace
}  // namespace vantrel::launcher
