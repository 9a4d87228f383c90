/*
 * Tests ReadRegistryString against values written under a private HKCU key, which the fixture
 * clears before and after each test, and ReadRegisteredUser against the machine's own record.
 * REG_SZ and REG_EXPAND_SZ values come back cut at the first zero and left unexpanded. Other
 * types, missing values and missing keys give nullopt, while other failures throw a Win32Error
 * that names the key and the status.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "vantrel/platform/registry_value.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/platform/win32_error.h"

namespace vantrel::platform {
namespace {

using namespace std::string_literals;

constexpr char kTestKey[] = "Software\\Vantrel Tests\\Registry Value";

class RegistryValue : public ::testing::Test {
 protected:
  // Deleting the tree in SetUp as well removes leftovers from an interrupted earlier run, so each
  // test starts from an empty key.
  void SetUp() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey); }
  void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey); }

  // Stores exactly data.size() bytes, so each case decides whether a terminating zero is stored at
  // all.
  static void Write(const char* name, DWORD type, const std::string& data) {
    UniqueHkey key;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExA(key.get(), name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                               static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }
};

TEST_F(RegistryValue, StringsAsStoredAndEverythingElseIsAbsent) {
  // The "s" suffix makes each literal a std::string that keeps its embedded zeros, so the stored
  // bytes include a terminator only where one is written.
  const struct {
    const char* name;
    DWORD type;
    std::string stored;
    std::optional<std::string> expected;
  } cases[] = {
      {"plain", REG_SZ, "C:\\Program Files\\Product\0"s, "C:\\Program Files\\Product"},
      {"expandable stays unexpanded", REG_EXPAND_SZ, "%SystemRoot%\\x\0"s, "%SystemRoot%\\x"},
      {"without its zero", REG_SZ, "no terminator"s, "no terminator"},
      {"empty", REG_SZ, "\0"s, ""},
      {"text after a zero", REG_SZ, "first\0second\0"s, "first"},
      {"long", REG_SZ, std::string(3000, 'v') + '\0', std::string(3000, 'v')},
      {"number", REG_DWORD, "\x01\0\0\0"s, std::nullopt},
      {"list", REG_MULTI_SZ, "a\0b\0\0"s, std::nullopt},
  };
  // All values are written before any read, so every read sees the complete key.
  for (const auto& c : cases) Write(c.name, c.type, c.stored);
  for (const auto& c : cases) {
    // The last argument adds no WOW64 view flag, leaving the process's default view.
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kTestKey, c.name, 0), c.expected) << c.name;
  }
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kTestKey, "missing value", 0), std::nullopt);
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, std::string(kTestKey) + "\\missing key", "plain", 0),
            std::nullopt);
}

// A failure that is not "not found" keeps the registry's status, in the code and in the text.
TEST_F(RegistryValue, AFailedReadCarriesTheStatusAndTheKey) {
  // A handle that names no open key makes the open fail with ERROR_INVALID_HANDLE, a status other
  // than not-found, so the read must throw.
  const HKEY notAKey = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x7654));
  try {
    (void)ReadRegistryString(notAKey, "Software", "x", 0);
    FAIL() << "no exception";
  } catch (const Win32Error& error) {
    EXPECT_EQ(error.code(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    const std::string what = error.what();
    EXPECT_NE(what.find("cannot open the registry key "), std::string::npos) << what;
    // ERROR_INVALID_HANDLE is 6, so the message follows the key path with ", error 6".
    EXPECT_NE(what.find("Software, error 6"), std::string::npos) << what;
  }
}

// The registered user is read where Windows setup records it (the 64-bit view); the test puts its
// own values there and restores the prefix's afterwards.
TEST(RegisteredUser, ReadsOwnerAndOrganisationOfTheInstallation) {
  constexpr char kKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  UniqueHkey key;
  ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, key.put()),
            ERROR_SUCCESS);
  // A nullopt value deletes the entry; otherwise the string is written with its terminating zero,
  // hence size() + 1.
  const auto set = [&key](const char* name, const std::optional<std::string>& value) {
    if (!value) {
      ::RegDeleteValueA(key.get(), name);
      return;
    }
    ::RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                     static_cast<DWORD>(value->size() + 1));
  };
  // The values present before the test, or nullopt where absent, are saved so that restore can put
  // each one back or delete it.
  const auto owner = ReadRegistryString(HKEY_LOCAL_MACHINE, kKey, "RegisteredOwner", KEY_WOW64_64KEY);
  const auto organisation = ReadRegistryString(HKEY_LOCAL_MACHINE, kKey, "RegisteredOrganization", KEY_WOW64_64KEY);
  ScopeExit restore([&] {
    set("RegisteredOwner", owner);
    set("RegisteredOrganization", organisation);
  });

  set("RegisteredOwner", "Test Owner");
  set("RegisteredOrganization", "Test Organisation");
  EXPECT_EQ(ReadRegisteredUser(RegisteredUserField::kOwner), "Test Owner");
  EXPECT_EQ(ReadRegisteredUser(RegisteredUserField::kOrganization), "Test Organisation");
  set("RegisteredOrganization", std::nullopt);
  // With the organisation value deleted, ReadRegisteredUser gives an empty string rather than
  // nullopt or an exception.
  EXPECT_EQ(ReadRegisteredUser(RegisteredUserField::kOrganization), "") << "none recorded";
}

}  // namespace
}  // namespace vantrel::platform
