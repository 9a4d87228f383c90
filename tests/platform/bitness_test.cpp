#include <gtest/gtest.h>

#include <string>

#include "vantrel/platform/bitness.h"
#include "vantrel/platform/unique_resource.h"

namespace vantrel::platform {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(Bitness, OnlyExactWin32IsTheThirtyTwoBitMode) {
  EXPECT_EQ(ParseBitness("Win32"), Bitness::Win32);
  EXPECT_EQ(ParseBitness("x64"), Bitness::X64);
  EXPECT_EQ(ParseBitness("WIN32"), Bitness::X64);
  EXPECT_EQ(ParseBitness(""), Bitness::X64);
}

// The tests run as a 64-bit program on 64-bit Windows (Wine 64-bit).
TEST(Bitness, Win32ModeSeesTheThirtyTwoBitSide) {
  ASSERT_TRUE(IsWindows64Bit());
  EXPECT_EQ(RegistryView(Bitness::Win32), static_cast<REGSAM>(KEY_WOW64_32KEY));
  EXPECT_EQ(RegistryView(Bitness::X64), static_cast<REGSAM>(KEY_WOW64_64KEY));

  const std::string sys32 = Lower(SystemFolder(Bitness::X64));
  const std::string sysWow = Lower(SystemFolder(Bitness::Win32));
  EXPECT_NE(sys32.find("\\system32\\"), std::string::npos) << sys32;
  EXPECT_NE(sysWow.find("\\syswow64\\"), std::string::npos) << sysWow;

  const std::string pf = ProgramFilesFolder(Bitness::X64);
  const std::string pf86 = ProgramFilesFolder(Bitness::Win32);
  EXPECT_EQ(pf.back(), '\\');
  EXPECT_NE(pf, pf86);
  EXPECT_NE(pf86.find("(x86)"), std::string::npos) << pf86;
  EXPECT_NE(CommonProgramFilesFolder(Bitness::Win32).find("(x86)"), std::string::npos);
  EXPECT_EQ(CommonProgramFilesFolder(Bitness::X64).find("(x86)"), std::string::npos);
}

TEST(Bitness, RegistryViewsAreDistinct) {
  const char* key = "Software\\VantrelTest\\BitnessView";
  for (Bitness b : {Bitness::Win32, Bitness::X64}) {
    UniqueHkey h;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE | RegistryView(b), nullptr, h.put(),
                                nullptr),
              ERROR_SUCCESS);
  }
  // HKCU\Software is shared between views on Windows 7 and later; HKLM\Software is not.
  UniqueHkey k32;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS | RegistryView(Bitness::Win32),
                              nullptr, k32.put(), nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  ASSERT_EQ(::RegSetValueExA(k32.get(), "OnlyIn32", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
            ERROR_SUCCESS);
  auto readIn = [&](Bitness view) {
    DWORD value = 0, size = sizeof value;
    UniqueHkey k;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | RegistryView(view), k.put()) != ERROR_SUCCESS) {
      return false;
    }
    return ::RegQueryValueExA(k.get(), "OnlyIn32", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
           ERROR_SUCCESS;
  };
  EXPECT_TRUE(readIn(Bitness::Win32));
  EXPECT_FALSE(readIn(Bitness::X64));
  ::RegDeleteKeyExA(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY, 0);
  ::RegDeleteKeyExA(HKEY_CURRENT_USER, key, KEY_WOW64_32KEY, 0);
  ::RegDeleteKeyExA(HKEY_CURRENT_USER, key, KEY_WOW64_64KEY, 0);
}

TEST(Bitness, RedirectionScopeIsInertInASixtyFourBitProcess) {
  FileSystemRedirectionScope scope(Bitness::X64);
  EXPECT_FALSE(scope.Active());
}

}  // namespace
}  // namespace vantrel::platform
