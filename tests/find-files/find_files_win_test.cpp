// "Find All Files" and "Delete Files Recursive" with the Windows seam against real folder trees in
// a scratch folder of the temporary folder: order, masks, recursion, folders, quoting, a cancel in
// the middle of a large tree, read-only and locked files, and links.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "find_command_runner.h"
#include "vantrel/platform/file_io.h"
#include "vantrel/platform/folder_tree.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/script/progress_protocol.h"
#include "vantrel/script/testing/fake_run_host.h"
#include "vantrel/script/testing/gate.h"
#include "vantrel/script/win/find_file_system_win.h"
#include "vantrel/testing/scratch_folder.h"

namespace vantrel::script::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

using ::vantrel::testing::ScratchFolder;

// The list text as the command writes it, for paths that hold no quotes or bars.
std::string ListText(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) {
    if (!text.empty()) text += '|';
    text += path.find(' ') != std::string::npos ? '"' + path + '"' : path;
  }
  return text;
}

// Splits the list text back into paths (quotes removed).
std::vector<std::string> ListItems(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
        item += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == '|' && !quoted) {
      items.push_back(std::move(item));
      item.clear();
    } else {
      item += c;
    }
  }
  if (!text.empty()) items.push_back(std::move(item));
  return items;
}

// The names a listing hands on, folders with a trailing backslash, links marked.
class NameCollector final : public FolderVisitor {
 public:
  void Entry(std::string_view name, bool folder, bool link) override {
    names.push_back(std::string(name) + (folder ? "\\" : "") + (link ? " (link)" : ""));
  }
  std::vector<std::string> names;
};

std::vector<std::string> Names(FileSearchSystem& system, const std::string& folder, std::string_view mask) {
  NameCollector collector;
  system.ListFolder(folder, mask, collector);
  return collector.names;
}

class FindFilesWinTest : public ::testing::Test {
 protected:
  FindFilesWinTest() {
    store.Set("DIR", scratch.Text());
    store.Set("ABORTONERROR", "FALSE");
    store.Set("ABORTEDONERROR", "FALSE");
  }

  void Run(const std::vector<std::string>& commands) {
    FindCommandRun run(commands, store, host, system);
    run.StepAll();
  }
  std::string Get(std::string_view name) const { return store.Get(name); }

  ScratchFolder scratch{"find"};
  TVariableManager store;
  FakeRunHost host;
  std::shared_ptr<FileSearchSystem> system = std::make_shared<WindowsFileSearchSystem>();
};

TEST_F(FindFilesWinTest, SeamListsEntriesWithoutDotsAndResolvesFullPaths) {
  scratch.Folder("sub");
  scratch.File("a.txt");
  scratch.File("b.log");
  WindowsFileSearchSystem seam;
  EXPECT_THAT(Names(seam, scratch.Text(), "*"), UnorderedElementsAre("sub\\", "a.txt", "b.log"));
  EXPECT_THAT(Names(seam, scratch.Text(), "*.LOG"), ElementsAre("b.log"));
  EXPECT_THAT(Names(seam, scratch.Text() + "missing\\", "*"), IsEmpty());
  EXPECT_THAT(Names(seam, scratch.Text(), ""), IsEmpty());

  EXPECT_EQ(seam.FullPath(R"(C:\windows\..\)"), std::optional<std::string>(R"(C:\)"));
  EXPECT_EQ(seam.FullPath(scratch.Text() + R"(sub\.\..\sub\)"), std::optional<std::string>(scratch.Text() + R"(sub\)"));
}

// root: sub (folder), "file one.txt"; sub: deep (folder), two.txt; deep: three.log. One entry of
// each kind per folder, so the order does not depend on the order the file system lists in.
class FindOrderTest : public FindFilesWinTest {
 protected:
  FindOrderTest() {
    scratch.Folder(R"(sub\deep)");
    scratch.File("file one.txt");
    scratch.File(R"(sub\two.txt)");
    scratch.File(R"(sub\deep\three.log)");
  }
};

TEST_F(FindOrderTest, SubFoldersFirstThenFilesWithBlanksQuoted) {
  const std::string& r = scratch.Text();
  Run({R"(Find All Files|$DIR$*|TRUE|TRUE|ALL)", R"(Find All Files|$DIR$*.*|TRUE|FALSE|FILES)",
       R"(Find All Files|$DIR$*|FALSE|TRUE|TOP)", R"(Find All Files|$DIR$*.txt|TRUE|FALSE|TXT)",
       R"(Find All Files|$DIR$nothing\*|TRUE|TRUE|NONE)"});
  EXPECT_EQ(Get("ALL"), ListText({r + R"(sub\deep\three.log)", r + R"(sub\deep)", r + R"(sub\two.txt)", r + "sub",
                                  r + "file one.txt"}));
  EXPECT_EQ(Get("FILES"), ListText({r + R"(sub\deep\three.log)", r + R"(sub\two.txt)", r + "file one.txt"}));
  EXPECT_EQ(Get("TOP"), ListText({r + "sub", r + "file one.txt"}));
  EXPECT_EQ(Get("TXT"), ListText({r + R"(sub\two.txt)", r + "file one.txt"}));
  EXPECT_EQ(Get("NONE"), "");
  EXPECT_EQ(Get(kThFinished), "TRUE");
}

TEST_F(FindFilesWinTest, AFolderMatchingTheMaskIsNoFileAndEveryFileIsFound) {
  scratch.Folder("folder.txt");
  scratch.File(R"(folder.txt\inner.txt)");
  for (int i = 0; i < 30; ++i) scratch.File("f" + std::to_string(i) + (i % 3 == 0 ? ".txt" : ".dat"));
  Run({R"(Find All Files|$DIR$*.txt|FALSE|FALSE|TOP)", R"(Find All Files|$DIR$*.txt|TRUE|FALSE|DEEP)"});
  const std::vector<std::string> top = ListItems(Get("TOP"));
  EXPECT_EQ(top.size(), 10u);
  for (const std::string& item : top) EXPECT_EQ(item.substr(item.size() - 4), ".txt") << item;
  const std::vector<std::string> deep = ListItems(Get("DEEP"));
  ASSERT_EQ(deep.size(), 11u);
  EXPECT_EQ(deep.front(), scratch.Text() + R"(folder.txt\inner.txt)");
}

// Delegates to the real seam; the listing of one folder waits until the test opens the gate.
class GatedSystem final : public FileSearchSystem {
 public:
  explicit GatedSystem(std::string gatedFolder) : gatedFolder_(std::move(gatedFolder)) {}

  void ListFolder(const std::string& folder, std::string_view mask, FolderVisitor& visitor) override {
    if (folder == gatedFolder_) gate.Wait();
    real_.ListFolder(folder, mask, visitor);
  }
  std::optional<std::string> FullPath(const std::string& path) override { return real_.FullPath(path); }
  bool MakeNormal(const std::string& path) override { return real_.MakeNormal(path); }
  bool RemoveFile(const std::string& path) override { return real_.RemoveFile(path); }
  bool RemoveEmptyFolder(const std::string& path) override { return real_.RemoveEmptyFolder(path); }

  Gate gate;

 private:
  WindowsFileSearchSystem real_;
  std::string gatedFolder_;
};

TEST_F(FindFilesWinTest, ACancelInTheMiddleOfALargeTreeEndsTheSearchEarly) {
  constexpr int kFolders = 20;
  constexpr int kFiles = 25;
  for (int f = 0; f < kFolders; ++f) {
    const std::string folder = "d" + std::to_string(f);
    scratch.Folder(folder);
    for (int i = 0; i < kFiles; ++i) scratch.File(folder + "\\file" + std::to_string(i) + ".bin", "");
  }
  // Whichever folder the file system lists in the middle is where the user cancels.
  WindowsFileSearchSystem seam;
  const std::vector<std::string> top = Names(seam, scratch.Text(), "*");
  ASSERT_EQ(top.size(), static_cast<std::size_t>(kFolders));
  auto gated = std::make_shared<GatedSystem>(scratch.Text() + top[kFolders / 2]);
  int messages = 0;
  host.onMessage = [&] {
    if (++messages == 1) {
      gated->gate.WaitReached();
      store.Set(kIsCancelled, "TRUE");
      host.WakeMainThread();
    } else {
      gated->gate.Open();
    }
  };
  FindCommandRun run({R"(Find All Files|$DIR$*|TRUE|TRUE|FILES)"}, store, host, gated);
  run.StepAll();
  const std::vector<std::string> items = ListItems(Get("FILES"));
  // Every folder before the gated one, with its files.
  EXPECT_EQ(items.size(), static_cast<std::size_t>(kFolders / 2 * (kFiles + 1)));
  EXPECT_EQ(Get("ABORTEDONERROR"), "TRUE");
  EXPECT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(Get(kLastActiveTick), Get(kLastDelegateTick));
}

TEST_F(FindFilesWinTest, DeleteRemovesReadOnlyFilesAndLeavesALockedFileWithItsFolders) {
  scratch.Folder(R"(tree\a\b)");
  scratch.Folder(R"(tree\held)");
  scratch.Folder(R"(tree\ro folder)");
  scratch.File(R"(tree\top.txt)");
  scratch.File(R"(tree\a\b\deep.txt)");
  scratch.File(R"(tree\a\ro.txt)");
  scratch.File(R"(tree\held\locked.dll)");
  scratch.File(R"(tree\held\free.txt)");
  ASSERT_TRUE(::SetFileAttributesA((scratch.Text() + R"(tree\a\ro.txt)").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(::SetFileAttributesA((scratch.Text() + R"(tree\ro folder)").c_str(), FILE_ATTRIBUTE_READONLY));
  const platform::UniqueFile locked(::CreateFileA((scratch.Text() + R"(tree\held\locked.dll)").c_str(), GENERIC_READ,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                  nullptr));
  ASSERT_TRUE(locked);

  Run({R"(Delete Files Recursive|$DIR$tree\*.*)"});

  EXPECT_TRUE(platform::FileExists(scratch.Text() + R"(tree\held\locked.dll)"));
  EXPECT_FALSE(platform::FileExists(scratch.Text() + R"(tree\held\free.txt)"));
  EXPECT_FALSE(platform::DirectoryExists(scratch.Text() + R"(tree\a)"));
  EXPECT_FALSE(platform::DirectoryExists(scratch.Text() + R"(tree\ro folder)"));
  EXPECT_FALSE(platform::FileExists(scratch.Text() + R"(tree\top.txt)"));
  EXPECT_TRUE(platform::DirectoryExists(scratch.Text() + "tree"));
}

TEST_F(FindFilesWinTest, DeleteWithAMaskKeepsOtherFilesAndTheFoldersHoldingThem) {
  scratch.Folder(R"(tree\logs)");
  scratch.Folder(R"(tree\mixed)");
  scratch.File(R"(tree\logs\1.log)");
  scratch.File(R"(tree\mixed\2.log)");
  scratch.File(R"(tree\mixed\keep.txt)");
  scratch.File(R"(tree\3.log)");
  Run({R"(Delete Files Recursive|$DIR$tree\*.log)"});
  EXPECT_FALSE(platform::DirectoryExists(scratch.Text() + R"(tree\logs)"));
  EXPECT_FALSE(platform::FileExists(scratch.Text() + R"(tree\mixed\2.log)"));
  EXPECT_FALSE(platform::FileExists(scratch.Text() + R"(tree\3.log)"));
  EXPECT_TRUE(platform::FileExists(scratch.Text() + R"(tree\mixed\keep.txt)"));
}

// Links. Windows makes symbolic links where the user may (developer mode or the privilege). Wine
// 8 cannot make links through the Win32 calls (CreateSymbolicLinkA answers TRUE and makes
// nothing; setting a mount point fails with ERROR_NOT_SUPPORTED), but lists a Unix symbolic link
// to a folder as a folder reparse point, so the tests make one with the Unix tool.
using WineUnixName = char*(CDECL*)(LPCWSTR);

WineUnixName WineUnixNameFunction() {
  return reinterpret_cast<WineUnixName>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
}

std::string UnixName(WineUnixName function, const std::string& path) {
  std::wstring wide(path.size() + 1, L'\0');
  const int length = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
  wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  char* unix = function(wide.c_str());
  if (unix == nullptr) return {};
  std::string result(unix);
  ::HeapFree(::GetProcessHeap(), 0, unix);
  return result;
}

// Starts a Unix tool under Wine (its process cannot be waited for) and waits until done() holds.
bool RunUnixTool(const std::string& commandLine, const std::function<bool()>& done) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::string line = commandLine;
  const std::string program = "Z:\\bin\\" + commandLine.substr(0, commandLine.find(' '));
  if (!::CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return false;
  }
  const platform::UniqueHandle processHandle(process.hProcess);
  const platform::UniqueHandle threadHandle(process.hThread);
  for (int i = 0; i < 100 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return done();
}

bool IsFolderLink(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A link to a folder; false when this system cannot make one.
bool MakeFolderLink(const std::string& link, const std::string& target) {
  constexpr DWORD kAllowUnprivileged = 0x2;
  if (::CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | kAllowUnprivileged) &&
      IsFolderLink(link)) {
    return true;
  }
  const WineUnixName unixName = WineUnixNameFunction();
  if (unixName == nullptr) return false;
  return RunUnixTool("ln -s " + UnixName(unixName, target) + " " + UnixName(unixName, link),
                     [&] { return IsFolderLink(link); });
}

// Removes a link left behind (Wine cannot remove a Unix link through the Win32 calls).
void RemoveFolderLink(const std::string& link) {
  if (::GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  if (::RemoveDirectoryA(link.c_str())) return;
  if (const WineUnixName unixName = WineUnixNameFunction()) {
    (void)RunUnixTool("rm " + UnixName(unixName, link),
                      [&] { return ::GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES; });
  }
}

class FindLinkTest : public FindFilesWinTest {
 protected:
  FindLinkTest() {
    scratch.Folder(R"(outside\inner)");
    scratch.File(R"(outside\precious.txt)", "keep me");
    scratch.File(R"(outside\inner\also.txt)", "and me");
    EXPECT_TRUE(::SetFileAttributesA((scratch.Text() + R"(outside\precious.txt)").c_str(), FILE_ATTRIBUTE_READONLY));
    scratch.Folder("tree");
    scratch.File(R"(tree\own.txt)");
    linked = MakeFolderLink(scratch.Text() + R"(tree\link)", scratch.Text() + "outside");
    if (linked) loop = MakeFolderLink(scratch.Text() + R"(tree\loop)", scratch.Text() + "tree");
  }
  ~FindLinkTest() override {
    RemoveFolderLink(scratch.Text() + R"(tree\link)");
    RemoveFolderLink(scratch.Text() + R"(tree\loop)");
  }

  bool linked = false;
  bool loop = false;
};

TEST_F(FindLinkTest, FindListsALinkButNeverSearchesThroughIt) {
  if (!linked || !loop) {
    GTEST_SKIP() << "this system cannot make links to folders";
  }
  Run({R"(Find All Files|$DIR$tree\*|TRUE|TRUE|ALL)"});
  EXPECT_THAT(ListItems(Get("ALL")),
              UnorderedElementsAre(scratch.Text() + R"(tree\link)", scratch.Text() + R"(tree\loop)",
                                   scratch.Text() + R"(tree\own.txt)"));
}

TEST_F(FindLinkTest, DeleteNeverReachesWhatALinkPointsAt) {
  if (!linked || !loop) {
    GTEST_SKIP() << "this system cannot make links to folders";
  }
  Run({R"(Delete Files Recursive|$DIR$tree\*.*)"});
  EXPECT_FALSE(platform::FileExists(scratch.Text() + R"(tree\own.txt)"));
  EXPECT_EQ(platform::ReadWholeFile(scratch.Text() + R"(outside\precious.txt)"), "keep me");
  EXPECT_EQ(platform::ReadWholeFile(scratch.Text() + R"(outside\inner\also.txt)"), "and me");
  // The target keeps its attributes: the link itself is never given normal ones.
  EXPECT_NE(::GetFileAttributesA((scratch.Text() + R"(outside\precious.txt)").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_NE(::GetFileAttributesA((scratch.Text() + "outside").c_str()), INVALID_FILE_ATTRIBUTES);
  // Windows removes the links themselves; Wine cannot and leaves them.
  if (WineUnixNameFunction() == nullptr) {
    EXPECT_FALSE(IsFolderLink(scratch.Text() + R"(tree\link)"));
  }
}

}  // namespace
}  // namespace vantrel::script::testing
