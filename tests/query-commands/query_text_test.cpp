// The portable rules of the query commands: registry value texts, four-part versions, the
// operating-system version rules and names, the folder table and number parameters.

#include <gtest/gtest.h>

#include <string>

#include "vantrel/script/commands/query_file_version.h"
#include "vantrel/script/commands/query_folder_table.h"
#include "vantrel/script/commands/query_number.h"
#include "vantrel/script/commands/query_os_version.h"
#include "vantrel/script/commands/query_registry_text.h"
#include "vantrel/script/script_error.h"

namespace vantrel::script {
namespace {

using namespace std::string_literals;

// One registry value: its type number, its raw bytes and the text a script should see.
struct RegistryCase {
  std::uint32_t type;
  std::string data;
  std::string expected;
};

TEST(RegistryValueText, EveryTypeAsScriptsSeeIt) {
  // Strings stop at the first null or at the end of the data. A DWORD reads four bytes low byte
  // first, so 01 02 03 04 becomes 0x04030201, which is 67305985. Fewer than four bytes gives
  // READ$ERROR. Binary data becomes two uppercase hex digits per byte. A multi-string joins its
  // entries with $NEWLINE$ and stops at the first empty entry, so "a", "", "b" gives "a".
  const RegistryCase cases[] = {
      {registry_type::kString, "hello\0"s, "hello"},
      {registry_type::kString, "no terminator", "no terminator"},
      {registry_type::kString, "first\0second\0"s, "first"},
      {registry_type::kString, ""s, ""},
      {registry_type::kExpandString, "%SystemRoot%\\x\0"s, "%SystemRoot%\\x"},
      {registry_type::kDword, "\x2a\0\0\0"s, "42"},
      {registry_type::kDword, "\0\0\0\0"s, "0"},
      {registry_type::kDword, "\xff\xff\xff\xff"s, "4294967295"},
      {registry_type::kDword, "\x01\x02\x03\x04"s, "67305985"},
      {registry_type::kDword, "\x2a\0"s, "READ$ERROR"},
      {registry_type::kBinary, "\x01\xab"s, "01AB"},
      {registry_type::kBinary, "\x00\xff\x10"s, "00FF10"},
      {registry_type::kBinary, ""s, ""},
      {registry_type::kMultiString, "a\0bb\0\0"s, "a$NEWLINE$bb"},
      {registry_type::kMultiString, "a\0bb"s, "a$NEWLINE$bb"},
      {registry_type::kMultiString, "only\0\0"s, "only"},
      {registry_type::kMultiString, "a\0\0b\0\0"s, "a"},
      {registry_type::kMultiString, "\0"s, ""},
      {11, "\x01\0\0\0\0\0\0\0"s, "UNKNOWN$TYPE"},  // REG_QWORD
      {0, "raw"s, "UNKNOWN$TYPE"},                  // REG_NONE
      {6, "\\Registry\\Machine"s, "UNKNOWN$TYPE"},  // REG_LINK
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RegistryValueText(c.type, c.data), c.expected) << "type " << c.type;
  }
}

TEST(RegistryValueText, ReadRegistryBlanksEveryMarker) {
  // Each of the five markers becomes empty text, while any other text passes through unchanged.
  for (const char* marker : {"NO$KEY", "NO$VALUE", "READ$ERROR", "UNKNOWN$TYPE", "BINARY$VALUE"}) {
    EXPECT_EQ(WithoutRegistryMarker(marker), "") << marker;
  }
  // Matching is exact: a different case or a trailing space is not a marker.
  EXPECT_EQ(WithoutRegistryMarker("no$key"), "no$key");  // markers are exact
  EXPECT_EQ(WithoutRegistryMarker("NO$KEY "), "NO$KEY ");
  EXPECT_EQ(WithoutRegistryMarker("01AB"), "01AB");
}

TEST(RegistryKeyPath, DropsOneLeadingAndEveryTrailingBackslash) {
  // Only one leading backslash is removed, but every trailing one is. A lone backslash therefore
  // becomes empty.
  EXPECT_EQ(RegistryKeyPath("\\SOFTWARE\\Microsoft\\"), "SOFTWARE\\Microsoft");
  EXPECT_EQ(RegistryKeyPath("SOFTWARE\\X\\\\"), "SOFTWARE\\X");
  EXPECT_EQ(RegistryKeyPath("SOFTWARE"), "SOFTWARE");
  EXPECT_EQ(RegistryKeyPath("\\"), "");
  EXPECT_EQ(RegistryKeyPath(""), "");
}

TEST(FourPartVersion, ReadsTextsAsTheConditionsVersionCompareDoes) {
  struct Case {
    const char* text;
    FourPartVersion expected;
  };
  // Text is split on dots, and missing parts are 0. A part that is not a whole decimal number
  // fitting in 32 bits reads as 0, while the other parts are still read. Parts beyond the fourth
  // are ignored. Spaces spoil a part, so " 7 . 8 " gives all zeros, and "1,2" is a single
  // unreadable part. A leading minus sign is accepted.
  const Case cases[] = {
      {"1.2.3.4", {{1, 2, 3, 4}}},
      {"10", {{10, 0, 0, 0}}},
      {"", {{0, 0, 0, 0}}},
      {"1..3", {{1, 0, 3, 0}}},
      {"1.2.3.4.5", {{1, 2, 3, 4}}},
      {"1.2.3.4.junk", {{1, 2, 3, 4}}},
      // Whatever is not a decimal number in 32 bits counts as 0; the rest is still read.
      {"abc", {{0, 0, 0, 0}}},
      {"1.x.3", {{1, 0, 3, 0}}},
      {" 7 . 8 ", {{0, 0, 0, 0}}},
      {"1.a", {{1, 0, 0, 0}}},
      {"1,2", {{0, 0, 0, 0}}},
      {"65536.0", {{65536, 0, 0, 0}}},
      {"2147483647.1", {{2147483647, 1, 0, 0}}},
      {"4294967296.1", {{0, 1, 0, 0}}},
      {"99999999999999999999999.2", {{0, 2, 0, 0}}},
      {"1.-2", {{1, -2, 0, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadVersionText(c.text), c.expected) << c.text;
}

TEST(FourPartVersion, ComparesPartByPartAsNumbers) {
  const auto v = [](const char* text) { return ReadVersionText(text); };
  // Parts compare as numbers from the first one on, so 1.10 is above 1.9, and a larger first part
  // beats any later parts.
  EXPECT_GT(v("1.10"), v("1.9"));       // numbers, not texts
  EXPECT_GT(v("2.0.0.0"), v("1.65535.65535.65535"));
  EXPECT_GT(v("1.0.0.1"), v("1"));
  EXPECT_EQ(v("1.2"), v("1.2.0.0"));
  // Equal versions are not greater, and a default version prints as 0.0.0.0.
  EXPECT_FALSE(v("5.1.2600.0") > v("5.1.2600.0"));
  EXPECT_EQ(FormatVersion(v("10.0.19041.1")), "10.0.19041.1");
  EXPECT_EQ(FormatVersion(FourPartVersion{}), "0.0.0.0");
}

// Uses build 1000 and service pack number 0, so only the version, the workstation flag and the
// service pack text vary between cases.
OsVersion Nt(std::uint32_t major, std::uint32_t minor, bool workstation = true, std::string servicePack = {}) {
  return OsVersion{OsPlatform::WindowsNt, major, minor, 1000, std::move(servicePack), 0, workstation};
}
OsVersion Win9x(std::uint32_t minor, std::uint32_t build) {
  return OsVersion{OsPlatform::Windows9x, 4, minor, build, {}, 0, true};
}

TEST(OsVersionRules, SecondEditionOf98ReportsMinorEleven) {
  // On the 9x platform, version 4.10 with build 2222 reports 4.11, while build 2221 stays at 4.10.
  EXPECT_EQ(ScriptVersion(Win9x(10, 2222)), (VersionPair{4, 11}));
  EXPECT_EQ(ScriptVersion(Win9x(10, 2221)), (VersionPair{4, 10}));
  // Only on the 9x platform.
  EXPECT_EQ(ScriptVersion(OsVersion{OsPlatform::WindowsNt, 4, 10, 3000, {}, 0, true}), (VersionPair{4, 10}));
  EXPECT_TRUE(VersionAtLeast(Win9x(10, 2222), 4, 11));
  EXPECT_FALSE(VersionAtLeast(Win9x(10, 1998), 4, 11));
  EXPECT_TRUE(VersionAtLeast(Nt(10, 0), 6, 2));
  EXPECT_TRUE(VersionAtLeast(Nt(6, 2), 6, 2));
  EXPECT_FALSE(VersionAtLeast(Nt(6, 1), 6, 2));
  EXPECT_TRUE(VersionAtLeast(Nt(7, 0), 6, 9));  // a higher major wins whatever the minor
}

TEST(OsVersionRules, ServicePackIsTheLargestNumberInItsText) {
  EXPECT_EQ(ServicePackLevel("Service Pack 2"), 2);
  EXPECT_EQ(ServicePackLevel("Service Pack 10"), 10);  // not 1
  EXPECT_EQ(ServicePackLevel("Service Pack 1a"), 1);
  // The digits are read as whole numbers and the largest one wins, so "Service Pack 10" gives 10.
  // Text with no digits gives 0.
  EXPECT_EQ(ServicePackLevel("SP6 build 2"), 6);
  EXPECT_EQ(ServicePackLevel(""), 0);
  EXPECT_EQ(ServicePackLevel("Service Pack 0"), 0);
}

TEST(OsVersionRules, LevelNames) {
  struct Case {
    OsVersion os;
    const char* name;
  };
  const Case cases[] = {
      {Nt(4, 0), "NT4"},
      {Nt(5, 0), "2000"},
      {Nt(5, 1), "XP"},
      {Nt(5, 2), "2003"},
      {Nt(6, 0), "VISTA"},
      {Nt(6, 0, false), "VISTA"},  // the first server release of 6.0 had no service pack
      {Nt(6, 0, false, "Service Pack 1"), "2008"},
      {Nt(6, 0, true, "Service Pack 2"), "VISTA"},
      {Nt(6, 1), "SEVEN"},
      {Nt(6, 1, false), "2008R2"},
      {Nt(6, 2), "METRO"},
      {Nt(6, 2, false), "SERVER8"},
      // Later versions read as the version query tells a program without a compatibility
      // manifest: 6.2.
      {Nt(6, 3), "METRO"},
      {Nt(6, 3, false), "SERVER8"},
      {Nt(10, 0), "METRO"},
      {Nt(10, 0, false), "SERVER8"},
      {Nt(11, 0), "METRO"},
      {Nt(3, 51), "UNKNOWN"},
      {Nt(5, 3), "UNKNOWN"},
      {Win9x(0, 950), "95"},
      {Win9x(10, 1998), "98"},
      {Win9x(10, 2222), "98SE"},
      {OsVersion{OsPlatform::Windows9x, 4, 90, 3000, {}, 0, true}, "ME"},
      {OsVersion{OsPlatform::Other, 5, 1, 0, {}, 0, true}, "UNKNOWN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OsLevelName(c.os), c.name) << c.os.major << "." << c.os.minor << " " << c.os.servicePackText;
  }
}

TEST(FolderTable, NumbersForUserAndAllUsers) {
  struct Case {
    int number;
    bool allUsers;
    FolderSource source;
    int csidl;
  };
  // A csidl of -1 marks rows where only the source is checked. Number 20 maps to 43 for all users
  // and 38 for the user, while number 0 maps to 32 either way.
  const Case cases[] = {
      {0, false, FolderSource::ShellFolder, 32}, {0, true, FolderSource::ShellFolder, 32},
      {2, false, FolderSource::ShellFolder, 5},  {2, true, FolderSource::ShellFolder, 46},
      {15, true, FolderSource::ShellFolder, 35}, {17, false, FolderSource::ShellFolder, 0},
      {17, true, FolderSource::ShellFolder, 25}, {19, true, FolderSource::ShellFolder, 62},
      {28, true, FolderSource::ShellFolder, 28}, {9, false, FolderSource::BootFolder, -1},
      {10, true, FolderSource::RemovableDrive, -1}, {20, true, FolderSource::ProgramFiles, 43},
      {20, false, FolderSource::ProgramFiles, 38},
      {23, false, FolderSource::SystemFolder, -1}, {25, false, FolderSource::WindowsFolder, -1},
      {26, false, FolderSource::QuickLaunch, -1},  {27, false, FolderSource::WebServerRoot, -1},
      {29, false, FolderSource::None, -1},         {30, false, FolderSource::None, -1},
      {-1, false, FolderSource::None, -1},
  };
  for (const auto& c : cases) {
    const FolderLocation folder = FolderForNumber(c.number, c.allUsers);
    EXPECT_EQ(folder.source, c.source) << c.number;
    if (c.csidl != -1) {
      EXPECT_EQ(folder.csidl, c.csidl) << c.number << " " << c.allUsers;
    }
  }
  // A backslash is added only when the text lacks one, and empty text stays empty.
  EXPECT_EQ(WithTrailingBackslash("C:\\x"), "C:\\x\\");
  EXPECT_EQ(WithTrailingBackslash("C:\\"), "C:\\");
  EXPECT_EQ(WithTrailingBackslash(""), "");
}

TEST(IntegerParameter, NumbersAndConversionErrors) {
  EXPECT_EQ(IntegerParameter("2", "registry root"), 2);
  // Surrounding spaces are allowed, and negative numbers read as such.
  EXPECT_EQ(IntegerParameter(" -7 ", "folder number"), -7);
  // Empty text, fractions, hex notation, trailing letters and values too large for the type all
  // throw.
  for (const char* bad : {"", "two", "1.5", "0x2", "2a", "99999999999999999999"}) {
    EXPECT_THROW(IntegerParameter(bad, "registry root"), ScriptError) << bad;
  }
  try {
    IntegerParameter("abc", "registry root");
  } catch (const ScriptError& e) {
    // The message quotes the bad text and names the parameter's role, which is taken from the
    // second argument.
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value for the registry root");
  }
}

}  // namespace
}  // namespace vantrel::script
