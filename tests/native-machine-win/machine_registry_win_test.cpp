// The registry of the Windows machine: the two views under HKLM\Software, every value type byte
// for byte, and key creation, emptiness and deletion in one view at a time.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantrel/native/win/windows_machine.h"

namespace vantrel::native::win {
namespace {

using namespace std::string_literals;

constexpr char kKey[] = "Software\\VantrelMachineTest";
constexpr RegistryRoot kHklm = RegistryRoot::kLocalMachine;

// Cleaning in both SetUp and TearDown means leftovers from an aborted earlier run cannot change a
// result.
class MachineRegistry : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  void Clean() {
    for (const char* view : {"Win32", "x64"}) {
      // SetBitness is state held by the machine: every call after it uses that registry view until
      // it is called again.
      machine->SetBitness(view);
      (void)machine->DeleteTree(kHklm, kKey);
      (void)machine->DeleteTree(RegistryRoot::kCurrentUser, kKey);
    }
  }

  std::shared_ptr<Machine> machine = MakeWindowsMachine();
};

// Returns the four raw bytes of value in memory order; on little-endian Windows, 1 gives
// "\x01\0\0\0".
std::string Dword(std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

TEST_F(MachineRegistry, ValuesWrittenInOneViewAreNotSeenInTheOther) {
  struct Case {
    const char* writer;
    const char* reader;
  };
  for (const Case c : {Case{"x64", "Win32"}, Case{"Win32", "x64"}}) {
    SCOPED_TRACE(c.writer);
    // Cleaning inside the loop removes what the first pass wrote in its writer view.
    Clean();
    machine->SetBitness(c.writer);
    // String data carries its terminating NUL, so "x64" is stored as four bytes, and ReadValue
    // must return the same four.
    const RegistryData data{regtype::kString, c.writer + "\0"s};
    ASSERT_EQ(machine->WriteValue(kHklm, kKey + "\\Sub"s, "Where", data), kOk);
    EXPECT_EQ(machine->ReadValue(kHklm, kKey + "\\Sub"s, "Where"), data);
    EXPECT_TRUE(machine->KeyExists(kHklm, kKey));

    machine->SetBitness(c.reader);
    // The parent key is not seen either, because HKLM\Software is kept separately for each view.
    EXPECT_FALSE(machine->KeyExists(kHklm, kKey));
    EXPECT_FALSE(machine->ReadValue(kHklm, kKey + "\\Sub"s, "Where"));
    EXPECT_EQ(machine->DeleteValue(kHklm, kKey + "\\Sub"s, "Where"), kErrorFileNotFound);

    // The same key in this view, deleted as a tree, leaves the other view's.
    ASSERT_EQ(machine->WriteValue(kHklm, kKey + "\\Sub\\Deeper"s, "", RegistryData{regtype::kDword, Dword(1)}), kOk);
    // This removes kKey, Sub and Deeper in the reader's view only, which the read in the writer's
    // view at 242 confirms.
    ASSERT_EQ(machine->DeleteTree(kHklm, kKey), kOk);
    EXPECT_FALSE(machine->KeyExists(kHklm, kKey));
    machine->SetBitness(c.writer);
    EXPECT_EQ(machine->ReadValue(kHklm, kKey + "\\Sub"s, "Where"), data);
  }
}

TEST_F(MachineRegistry, EveryTypeRoundTripsByteForByte) {
  std::string large;
  // The 70000 bytes go past 64 KiB; each char keeps the low byte of i*7, so i=37 gives 259, stored
  // as 3.
  for (int i = 0; i < 70000; ++i) large += static_cast<char>(i * 7);
  // Multi-strings end in a double NUL and "No Lines" is a single NUL; an empty binary and the
  // default value, named "", are covered as well.
  const struct Case {
    const char* name;
    RegistryData data;
  } cases[] = {
      {"String", {regtype::kString, "hello, world\0"s}},
      {"Empty String", {regtype::kString, "\0"s}},
      {"", {regtype::kString, "the default value\0"s}},
      {"Expandable", {regtype::kExpandString, "%SystemRoot%\\system32\0"s}},
      {"Lines", {regtype::kMultiString, "a\0bb\0\0"s}},
      {"No Lines", {regtype::kMultiString, "\0"s}},
      {"Number", {regtype::kDword, Dword(0xFFFFFFFE)}},
      {"Quad", {regtype::kQword, "\x08\x07\x06\x05\x04\x03\x02\x01"s}},
      {"Bytes", {regtype::kBinary, "\x00\xff\x10\x00"s}},
      {"No Bytes", {regtype::kBinary, ""}},
      {"Large", {regtype::kBinary, large}},
      {"Untyped", {regtype::kNone, "\x01\x02"s}},
      {"Long Text", {regtype::kString, std::string(20000, 'x') + "\0"s}},
      {"Code Page", {regtype::kString, "Gr\xfc\xdf \xe9t\xe9\0"s}},  // through UTF-16 and back
  };
  for (const char* view : {"Win32", "x64"}) {
    machine->SetBitness(view);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(view) + " " + c.name);
      ASSERT_EQ(machine->WriteValue(kHklm, kKey, c.name, c.data), kOk);
      // Equality compares both the type and every byte.
      EXPECT_EQ(machine->ReadValue(kHklm, kKey, c.name), c.data);
    }
    // A second write replaces type and bytes.
    ASSERT_EQ(machine->WriteValue(kHklm, kKey, "Number", RegistryData{regtype::kString, "now text\0"s}), kOk);
    // The parentheses keep the braced initialiser's comma from splitting the macro's arguments.
    EXPECT_EQ(machine->ReadValue(kHklm, kKey, "Number"), (RegistryData{regtype::kString, "now text\0"s}));
    EXPECT_EQ(machine->DeleteValue(kHklm, kKey, "Number"), kOk);
    EXPECT_FALSE(machine->ReadValue(kHklm, kKey, "Number"));
    // A second delete of the same value reports kErrorFileNotFound rather than kOk.
    EXPECT_EQ(machine->DeleteValue(kHklm, kKey, "Number"), kErrorFileNotFound);
  }
}

TEST_F(MachineRegistry, KeysCreatedCheckedAndDeleted) {
  machine->SetBitness("x64");
  const std::string sub = kKey + "\\Sub"s;
  EXPECT_FALSE(machine->KeyExists(kHklm, kKey));
  EXPECT_FALSE(machine->KeyIsEmpty(kHklm, kKey)) << "a missing key is not called empty";
  ASSERT_EQ(machine->CreateKey(kHklm, kKey), kOk);
  EXPECT_TRUE(machine->KeyExists(kHklm, kKey));
  EXPECT_TRUE(machine->KeyIsEmpty(kHklm, kKey));
  ASSERT_EQ(machine->CreateKey(kHklm, kKey), kOk) << "creating an existing key opens it";

  struct Case {
    const char* what;
    std::string key;
    const char* name;
  };
  // Each case makes kKey non-empty in one way, then undoes it and expects the key to be empty
  // again; the default value "" counts as a value.
  for (const Case& c :
       {Case{"a named value", kKey, "Name"}, Case{"the default value", kKey, ""}, Case{"a sub-key", sub, nullptr}}) {
    SCOPED_TRACE(c.what);
    if (c.name != nullptr) {
      ASSERT_EQ(machine->WriteValue(kHklm, c.key, c.name, RegistryData{regtype::kString, "x\0"s}), kOk);
    } else {
      ASSERT_EQ(machine->CreateKey(kHklm, c.key), kOk);
    }
    EXPECT_FALSE(machine->KeyIsEmpty(kHklm, kKey));
    if (c.name != nullptr) {
      ASSERT_EQ(machine->DeleteValue(kHklm, c.key, c.name), kOk);
    } else {
      // While Sub exists, DeleteKey must refuse kKey, unlike DeleteTree.
      EXPECT_NE(machine->DeleteKey(kHklm, kKey), kOk) << "a key with a sub-key is deleted";
      ASSERT_EQ(machine->DeleteKey(kHklm, c.key), kOk);
    }
    EXPECT_TRUE(machine->KeyIsEmpty(kHklm, kKey));
  }
  ASSERT_EQ(machine->DeleteKey(kHklm, kKey), kOk);
  EXPECT_FALSE(machine->KeyExists(kHklm, kKey));
  // On a missing key, DeleteKey and DeleteTree both report kErrorFileNotFound.
  EXPECT_EQ(machine->DeleteKey(kHklm, kKey), kErrorFileNotFound);
  EXPECT_EQ(machine->DeleteTree(kHklm, kKey), kErrorFileNotFound);

  // Writing creates every missing parent; other roots work alike.
  ASSERT_EQ(
      machine->WriteValue(RegistryRoot::kCurrentUser, kKey + "\\A\\B"s, "V", RegistryData{regtype::kDword, Dword(7)}),
      kOk);
  // The write created the intermediate key A as well as B.
  EXPECT_TRUE(machine->KeyExists(RegistryRoot::kCurrentUser, kKey + "\\A"s));
  EXPECT_EQ(machine->DeleteTree(RegistryRoot::kCurrentUser, kKey), kOk);
  EXPECT_FALSE(machine->KeyExists(RegistryRoot::kCurrentUser, kKey));
}

TEST_F(MachineRegistry, NamesOfValuesAndSubKeysAreListedInTheView) {
  machine->SetBitness("x64");
  ASSERT_EQ(machine->WriteValue(kHklm, kKey, "", RegistryData{regtype::kString, "d\0"s}), kOk);
  ASSERT_EQ(machine->WriteValue(kHklm, kKey, "Named", RegistryData{regtype::kDword, Dword(2)}), kOk);
  ASSERT_EQ(machine->CreateKey(kHklm, kKey + "\\Child"s), kOk);

  // The names come back in no promised order, so they are sorted before the comparison; "" is the
  // default value.
  auto values = machine->ListValueNames(kHklm, kKey);
  ASSERT_TRUE(values);
  std::sort(values->begin(), values->end());
  EXPECT_EQ(*values, (std::vector<std::string>{"", "Named"}));
  EXPECT_EQ(machine->ListSubKeys(kHklm, kKey), (std::vector<std::string>{"Child"}));
  // A key with no children yields an empty list, whereas at 345 a key missing in the Win32 view
  // yields no result at all.
  EXPECT_EQ(machine->ListSubKeys(kHklm, kKey + "\\Child"s), std::vector<std::string>{});

  machine->SetBitness("Win32");
  EXPECT_FALSE(machine->ListValueNames(kHklm, kKey));
  EXPECT_FALSE(machine->ListSubKeys(kHklm, kKey));
}

}  // namespace
}  // namespace vantrel::native::win
