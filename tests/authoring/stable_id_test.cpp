/*
 * Checks the SHA-1 routine against fixed digests, including one fed through Sha1::Update in uneven
 * pieces, then the name-based GUID and the registry GUID parser. The remaining tests compile one
 * small script with CompileSourceText and compare the command ids, product code and revision code
 * across rebuilds and edits. Together they pin down that ids follow each command's content and the
 * product, not the file name, the layout or a command's position, while the version line moves
 * only the revision code.
 */
#include "vantrel/authoring/stable_id.h"

#include <gtest/gtest.h>

#include <string>

#include "vantrel/authoring/sha1.h"
#include "vantrel/authoring/source_compiler.h"

namespace vantrel::authoring {
namespace {

// Turns each byte into its high nibble then its low nibble as lowercase digits, so the 20-byte
// digest becomes 40 characters; a byte 0xDA gives "da".
std::string Hex(const Sha1Digest& d) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (auto b : d) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

TEST(Sha1, KnownVectors) {
  EXPECT_EQ(Hex(Sha1Of("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(Hex(Sha1Of("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Hex(Sha1Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  Sha1 h;  // a million 'a' in uneven pieces crosses every block boundary case
  // 997 is not a multiple of the 64-byte block, so the pieces end at shifting offsets inside a
  // block: 1003 full pieces cover 999,991 bytes and a last piece of 9 bytes finishes the million.
  const std::string piece(997, 'a');
  std::size_t left = 1000000;
  while (left > 0) {
    const std::size_t n = std::min(left, piece.size());
    h.Update(std::string_view(piece).substr(0, n));
    left -= n;
  }
  EXPECT_EQ(Hex(h.Finish()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(StableId, NameBasedGuidIsVersion5) {
  // The DNS namespace and "python.org": a published version 5 example.
  const GuidBytes dns = *ParseRegistryGuid("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}");
  EXPECT_EQ(NameBasedGuid(dns, "python.org"), "{886313E1-3B8A-5372-9B90-0C9AEE199E5D}");
  // The parser wants the braces, the dashes at their fixed places and hex digits only; each of
  // these three inputs breaks one of those rules.
  EXPECT_FALSE(ParseRegistryGuid("886313E1-3B8A-5372-9B90-0C9AEE199E5D"));
  EXPECT_FALSE(ParseRegistryGuid("{886313E1-3B8A-5372-9B90+0C9AEE199E5D}"));
  EXPECT_FALSE(ParseRegistryGuid("{886313E1-3B8A-5372-9B90-0C9AEE199E5G}"));
}

// Commands 1 and 3 are both End with identical content, which the distinct-id check below relies
// on.
constexpr std::string_view kScript =
    "title: Demo\n"
    "company: Orbelle\n"
    "version: 1.0\n"
    "command: Set Variable\n| A\n| 1\n"
    "command: End\n"
    "command: Set Variable\n| B\n| 2\n"
    "command: End\n";

TEST(StableId, RebuildingAnUnchangedSourceGivesTheSameIdentifiers) {
  const auto a = CompileSourceText(kScript, "a.vsc").script;
  const auto b = CompileSourceText(kScript, "a.vsc").script;
  EXPECT_EQ(a.commandIds, b.commandIds);
  EXPECT_EQ(a.productCode, b.productCode);
  EXPECT_EQ(a.revisionCode, b.revisionCode);
  EXPECT_TRUE(IsRegistryGuid(a.productCode));
  EXPECT_TRUE(IsRegistryGuid(a.revisionCode));
  for (const auto& id : a.commandIds) EXPECT_TRUE(IsRegistryGuid(id)) << id;
  // Two commands with the same content still get distinct ids.
  EXPECT_NE(a.commandIds[1], a.commandIds[3]);
  // The ids do not depend on the file name or on comments and layout.
  const auto c = CompileSourceText("# moved\n\n" + std::string(kScript), "b.vsc").script;
  // The copy comes from another file name with a comment and a blank line in front, yet gives the
  // same ids.
  EXPECT_EQ(a.commandIds, c.commandIds);
}

TEST(StableId, EditingOneCommandChangesOnlyItsOwnId) {
  const auto before = CompileSourceText(kScript, "a.vsc").script;
  std::string edited(kScript);
  // Only the value of the second Set Variable (command 2) changes; the End after it keeps its id,
  // so an id does not take in its neighbours.
  edited.replace(edited.find("| 2"), 3, "| 3");
  const auto after = CompileSourceText(edited, "a.vsc").script;
  EXPECT_EQ(after.commandIds[0], before.commandIds[0]);
  EXPECT_NE(after.commandIds[2], before.commandIds[2]);
  EXPECT_EQ(after.commandIds[3], before.commandIds[3]);

  // Inserting a command keeps the ids of commands with other content.
  const auto inserted = CompileSourceText("command: Comment\n| new\n" + std::string(kScript), "a.vsc").script;
  // The Comment now sits at index 0 and shifts every other command by one, so equal ids at shifted
  // indexes show that ids follow content rather than position.
  EXPECT_EQ(inserted.commandIds[1], before.commandIds[0]);
  EXPECT_EQ(inserted.commandIds[3], before.commandIds[2]);
}

TEST(StableId, ProductAndRevisionCodes) {
  const auto base = CompileSourceText(kScript, "a.vsc").script;
  std::string newVersion(kScript);
  // Replaces the first "1.0", the version line, which must leave the product code alone and change
  // only the revision code.
  newVersion.replace(newVersion.find("1.0"), 3, "1.1");
  const auto next = CompileSourceText(newVersion, "a.vsc").script;
  EXPECT_EQ(next.productCode, base.productCode);
  EXPECT_NE(next.revisionCode, base.revisionCode);

  const auto given = CompileSourceText(
                         "product-code: {11111111-2222-3333-4444-555555555555}\n"
                         "revision-code: {66666666-2222-3333-4444-555555555555}\n" +
                             std::string(kScript),
                         "a.vsc")
                         .script;
  EXPECT_EQ(given.productCode, "{11111111-2222-3333-4444-555555555555}");
  EXPECT_EQ(given.revisionCode, "{66666666-2222-3333-4444-555555555555}");
  EXPECT_NE(given.commandIds[0], base.commandIds[0]);  // ids belong to the product
}

}  // namespace
}  // namespace vantrel::authoring
