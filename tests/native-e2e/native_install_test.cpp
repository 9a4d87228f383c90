// setup.exe /s installs a product through the native engine, in immediate and in deferred mode:
// files, registry values of every type in both views, an INI entry, an environment variable, a
// shortcut and a file type; the four undo-log files and the diagnostic log say what was done; a
// second run uninstalls it and leaves the machine as it was. A failing step rolls the run back,
// byte for byte, and a failing maintenance run undoes only its own changes.

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include "native_e2e.h"
#include "vantrel/script/comma_text.h"

namespace vantrel::e2e::native {
namespace {

constexpr const char* kHklm = "-2147483646";
constexpr const char* kHkcu = "-2147483647";
constexpr const char* kHkcr = "-2147483648";

std::string Mode(bool deferred) { return deferred ? "Deferred" : "Immediate"; }

std::string StripSlash(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

RegistryValue Text(DWORD type, const std::string& text) {
  RegistryValue v{type, {text.begin(), text.end()}};
  v.data.push_back(0);
  return v;
}

std::vector<std::uint8_t> Bytes(const std::string& bytes) { return {bytes.begin(), bytes.end()}; }

// The "        < data >" line an undo writes for a record: the data read as a list, a list of one
// item read again as a list while that changes it.
std::string UndoDataLine(const std::string& data) {
  std::vector<std::string> items = script::ParseCommaText(data);
  while (items.size() == 1) {
    std::vector<std::string> inner = script::ParseCommaText(items[0]);
    if (inner == items) break;
    items = std::move(inner);
  }
  return "        < " + script::ToCommaText(items) + " >";
}

struct ShortcutRead {
  std::string path, arguments, description, workingFolder;
};

std::optional<ShortcutRead> ReadShortcut(const std::string& file) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkA* link = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link)))) {
    return std::nullopt;
  }
  std::optional<ShortcutRead> out;
  IPersistFile* persist = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
    const std::wstring wide(file.begin(), file.end());
    if (SUCCEEDED(persist->Load(wide.c_str(), STGM_READ))) {
      char buffer[MAX_PATH * 2] = {};
      ShortcutRead r;
      link->GetPath(buffer, sizeof buffer, nullptr, SLGP_RAWPATH);
      r.path = buffer;
      link->GetArguments(buffer, sizeof buffer);
      r.arguments = buffer;
      link->GetDescription(buffer, sizeof buffer);
      r.description = buffer;
      link->GetWorkingDirectory(buffer, sizeof buffer);
      r.workingFolder = buffer;
      out = r;
    }
    persist->Release();
  }
  link->Release();
  return out;
}

std::string IniValue(const std::string& file, const std::string& section, const std::string& key) {
  char buffer[1024] = {};
  ::GetPrivateProfileStringA(section.c_str(), key.c_str(), "(absent)", buffer, sizeof buffer, file.c_str());
  return buffer;
}

class NativeInstall : public ::testing::TestWithParam<bool> {};

// One product of every kind of change, installed and then uninstalled by a second run.
TEST_P(NativeInstall, InstallsEveryKindOfChangeAndUninstallsInASecondRun) {
  const bool deferred = GetParam();
  ScratchFolder scratch("native-" + Mode(deferred));
  const std::string s = scratch.Text();
  const std::string app = s + "app";
  const std::string menu = s + "menu";
  const std::string logBase = scratch.Folder("logs").string() + "\\product";
  const std::string parentKey = "Software\\VantrelNativeE2E" + Mode(deferred);
  const std::string key = parentKey + "\\Values";
  const std::string type = "VantrelE2E." + Mode(deferred);
  const std::string extension = ".vte2e" + std::string(deferred ? "d" : "i");
  const std::string variable = "VANTREL_E2E_" + Mode(deferred);
  std::string binary;
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) >> 3);

  Watch watch;
  watch.trees = {app, menu};
  // The INI file is there before: removing the entry leaves it as it was, where a file the install
  // made would stay behind holding an empty section. The log files are not watched: a log outside
  // the cache root is never deleted by the uninstall's clean-up.
  WriteFileBytes(s + "settings.ini", "[Main]\r\nOther=1\r\n");
  watch.files = {s + "settings.ini"};
  for (const char* name : {"View", "Number", "Bytes", "Expand", "Lines"}) {
    watch.values.push_back({HKEY_LOCAL_MACHINE, key, name, RegistryView::k64});
    watch.values.push_back({HKEY_LOCAL_MACHINE, key, name, RegistryView::k32});
  }
  watch.values.push_back({HKEY_CURRENT_USER, key, "User"});
  watch.values.push_back({HKEY_CURRENT_USER, "Environment", variable});
  watch.keys = {{HKEY_LOCAL_MACHINE, parentKey, "", RegistryView::k64},
                {HKEY_LOCAL_MACHINE, parentKey, "", RegistryView::k32},
                {HKEY_CURRENT_USER, parentKey, ""},
                {HKEY_CLASSES_ROOT, type, "", RegistryView::k32},
                {HKEY_CLASSES_ROOT, extension, "", RegistryView::k32}};
  const Snapshot before = TakeSnapshot(watch);

  Product install("Native " + Mode(deferred));
  install.Native(deferred, logBase);
  install.InstallFiles(app, {{"g1\\a.bin", "", binary}, {"g1\\b.txt", "sub", "b text\r\n"}});
  install.InstallFiles(app, {{"g2\\c.txt", "", "c"}}, {.readOnly = true, .hidden = true});
  install.Bitness64(true);
  install.WriteRegistry(kLocalMachine, key, "View", "64", "STRING");
  install.WriteRegistry(kLocalMachine, key, "Number", "42", "INTEGER");
  install.WriteRegistry(kLocalMachine, key, "Bytes", "01AB7F", "BINARY");
  install.Bitness64(false);
  install.WriteRegistry(kLocalMachine, key, "View", "32", "STRING");
  install.WriteRegistry(kLocalMachine, key, "Expand", "%SystemRoot%\\x", "EXPANDSTRING");
  install.WriteRegistry(kLocalMachine, key, "Lines", "a", "APPEND");
  install.WriteRegistry(kLocalMachine, key, "Lines", "b", "APPEND");
  install.WriteRegistry(kLocalMachine, key, "Lines", "z", "PREPEND");
  install.WriteRegistry(kCurrentUser, key, "User", "u", "STRING");
  install.EditIni(s, "settings.ini", "Main", "Key", "Value");
  install.SetEnvironment(variable, "on");
  install.CreateShortcut(menu, "App", app + "\\a.bin", "-x", "The app");
  install.CreateFileType(type, app + "\\a.bin", "E2E document", extension, "open", "%1");
  install.ApplyChanges(true, false);
  install.ExitWithResult();

  std::vector<std::string> log;
  const RunResult run = RunSilent(install.Build(scratch / "install"), {}, &log);
  ASSERT_EQ(run.exitCode, kExitComplete) << "the install did not end with COMPLETE";

  // Files byte for byte, in their sub-folder, with the command's attributes.
  EXPECT_EQ(ReadFileBytes(app + "\\a.bin"), binary);
  EXPECT_EQ(ReadFileBytes(app + "\\sub\\b.txt"), "b text\r\n");
  EXPECT_EQ(ReadFileBytes(app + "\\c.txt"), "c");
  const DWORD attributes = ::GetFileAttributesA((app + "\\c.txt").c_str());
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));

  // Registry values: type and data, each in the view of its bitness mode.
  const auto value = [&](HKEY root, const std::string& name, RegistryView view) {
    return ReadRegistryValue(root, key, name, view);
  };
  const auto expectValue = [&](const std::string& name, RegistryView view, const RegistryValue& want) {
    const auto got = value(HKEY_LOCAL_MACHINE, name, view);
    ASSERT_TRUE(got.has_value()) << name << " missing in the " << (view == RegistryView::k32 ? "32" : "64")
                                 << "-bit view";
    EXPECT_EQ(got->type, want.type) << name;
    EXPECT_EQ(got->data, want.data) << name;
  };
  expectValue("View", RegistryView::k64, Text(REG_SZ, "64"));
  expectValue("Number", RegistryView::k64, {REG_DWORD, {42, 0, 0, 0}});
  expectValue("Bytes", RegistryView::k64, {REG_BINARY, {0x01, 0xAB, 0x7F}});
  expectValue("View", RegistryView::k32, Text(REG_SZ, "32"));
  expectValue("Expand", RegistryView::k32, Text(REG_EXPAND_SZ, "%SystemRoot%\\x"));
  expectValue("Lines", RegistryView::k32, {REG_MULTI_SZ, Bytes(std::string("z\0a\0b\0\0", 7))});
  EXPECT_FALSE(value(HKEY_LOCAL_MACHINE, "Expand", RegistryView::k64).has_value()) << "written into the wrong view";
  EXPECT_FALSE(value(HKEY_LOCAL_MACHINE, "Number", RegistryView::k32).has_value()) << "written into the wrong view";
  const auto user = value(HKEY_CURRENT_USER, "User", RegistryView::k64);
  ASSERT_TRUE(user.has_value());
  EXPECT_EQ(user->type, DWORD(REG_SZ));
  EXPECT_EQ(user->Text(), "u");

  EXPECT_EQ(IniValue(s + "settings.ini", "Main", "Key"), "Value");
  const auto environment = ReadRegistryValue(HKEY_CURRENT_USER, "Environment", variable);
  ASSERT_TRUE(environment.has_value());
  EXPECT_EQ(environment->type, DWORD(REG_SZ));
  EXPECT_EQ(environment->Text(), "on");

  const auto shortcut = ReadShortcut(menu + "\\App.lnk");
  ASSERT_TRUE(shortcut.has_value()) << "no shortcut at " << menu << "\\App.lnk";
  EXPECT_EQ(shortcut->path, app + "\\a.bin");
  EXPECT_EQ(shortcut->arguments, "-x");
  EXPECT_EQ(shortcut->description, "The app");
  EXPECT_EQ(StripSlash(shortcut->workingFolder), menu);

  // Written in "Win32" mode: read in the 32-bit view (Wine keeps a separate one for every class key).
  const auto classes = [](const std::string& k) {
    return ReadRegistryValue(HKEY_CLASSES_ROOT, k, "", RegistryView::k32);
  };
  ASSERT_TRUE(classes(type).has_value());
  EXPECT_EQ(classes(type)->Text(), "E2E document");
  ASSERT_TRUE(classes(extension).has_value());
  EXPECT_EQ(classes(extension)->Text(), type);
  ASSERT_TRUE(classes(type + "\\Shell\\open\\Command").has_value());
  EXPECT_EQ(classes(type + "\\Shell\\open\\Command")->Text(), "\"" + app + "\\a.bin\" %1");

  // The four log files: one record per change, oldest first, created keys and folders listed
  // deepest first.
  const std::vector<UndoRecord> expectedRecords = {
      {"Delete Folder", List({app}), "1024", "Win32"},
      {"Delete File", List({app + "\\a.bin"}), "1024", "Win32"},
      {"Delete Folder", List({app + "\\sub"}), "1024", "Win32"},
      {"Delete File", List({app + "\\sub\\b.txt"}), "1024", "Win32"},
      {"Delete File", List({app + "\\c.txt"}), "1024", "Win32"},
      {"Delete Registry", List({kHklm, key, "View", key, parentKey}), "1536", "x64"},
      {"Delete Registry", List({kHklm, key, "Number"}), "512", "x64"},
      {"Delete Registry", List({kHklm, key, "Bytes"}), "512", "x64"},
      {"Delete Registry", List({kHklm, key, "View", key, parentKey}), "1536", "Win32"},
      {"Delete Registry", List({kHklm, key, "Expand"}), "512", "Win32"},
      {"Delete Registry", List({kHklm, key, "Lines"}), "512", "Win32"},
      {"Delete Registry", List({kHklm, key, "Lines"}), "512", "Win32"},
      {"Delete Registry", List({kHklm, key, "Lines"}), "512", "Win32"},
      {"Delete Registry", List({kHkcu, key, "User", key, parentKey}), "1536", "Win32"},
      {"Remove INI Entry", Nested({s + "settings.ini", "Main", "Key", ""}), "10240", "Win32"},
      {"Delete Environment", Nested({kHkcu, "Environment", variable, "on", "1", "TRUE"}), "1024", "Win32"},
      {"Delete Folder", List({menu}), "1024", "Win32"},
      {"Delete File", List({menu + "\\App.lnk"}), "1024", "Win32"},
      {"Delete Registry", List({kHkcr, type, "", type}), "1024", "Win32"},
      {"Delete Registry", List({kHkcr, extension, "", extension}), "1024", "Win32"},
      {"Delete Registry",
       List({kHkcr, type + "\\Shell\\open\\Command", "", type + "\\Shell\\open\\Command", type + "\\Shell\\open",
             type + "\\Shell"}),
       "2048", "Win32"},
  };
  const auto records = ReadUndoLogFiles(logBase);
  ASSERT_TRUE(records.has_value()) << "no complete undo log at " << logBase;
  EXPECT_EQ(*records, expectedRecords);

  // The diagnostic log: the apply's lines with their indentation, in order.
  const std::string open = deferred ? "      <NATIVE DELAYEDINSTALL>" : "      <NATIVE INSTALL>";
  const std::string close = deferred ? "      </NATIVE DELAYEDINSTALL>" : "      </NATIVE INSTALL>";
  std::vector<std::string> want = {open, "        <Install Files>", "        < " + app + "\\a.bin >",
                                   "        < " + app + "\\sub\\b.txt >", "        </Install Files>"};
  if (!deferred) want.push_back(close);
  if (!deferred) want.push_back(open);
  // A file's sub-steps (here its attributes) are logged before the file itself.
  for (const std::string& line : {std::string("        <Install Files>"), "          < attributes " + app + "\\c.txt >",
                                  "        < " + app + "\\c.txt >", std::string("        </Install Files>")}) {
    want.push_back(line);
  }
  for (int i = 0; i < 9; ++i) {
    if (!deferred && i > 0) want.push_back(open);
    want.push_back("        <Write Registry>");
    want.push_back("        </Write Registry>");
    if (!deferred) want.push_back(close);
  }
  const std::vector<std::string> rest = {"        <Edit INI File>",
                                         "        < " + s + "settings.ini: [Main] Key=Value >",
                                         "        </Edit INI File>",
                                         "        <Set Environment>",
                                         "        < " + variable + "=on >",
                                         "        </Set Environment>",
                                         "        <Create Shortcut>",
                                         "        </Create Shortcut>",
                                         "        <Create File Type>",
                                         "        < " + type + ": E2E document/" + app + "\\a.bin >",
                                         "        </Create File Type>",
                                         close};
  want.insert(want.end(), rest.begin(), rest.end());
  EXPECT_EQ(MissingFromSequence(log, want), "") << "this diagnostic log line is missing or out of order";

  // A second run uninstalls from the log: the machine is as it was before the install.
  Product uninstall("Native " + Mode(deferred));
  uninstall.Native(false, logBase);
  uninstall.ApplyChanges(false, true);
  uninstall.ExitWithResult();
  const RunResult second = RunSilent(uninstall.Build(scratch / "uninstall"), {}, &log);
  EXPECT_EQ(second.exitCode, kExitComplete) << "the uninstall did not end with COMPLETE";
  EXPECT_EQ(Differences(before, TakeSnapshot(watch)), "") << "the uninstall left these differences";

  // The undo walked the log newest first, logging each record's data.
  want = {"      <NATIVE UNINSTALL>"};
  for (auto r = expectedRecords.rbegin(); r != expectedRecords.rend(); ++r) {
    want.push_back("        <" + r->operation + ">");
    want.push_back(UndoDataLine(r->data));
    want.push_back("        </" + r->operation + ">");
  }
  want.push_back("      </NATIVE UNINSTALL>");
  EXPECT_EQ(MissingFromSequence(log, want), "") << "this uninstall log line is missing or out of order";
}

INSTANTIATE_TEST_SUITE_P(Modes, NativeInstall, ::testing::Bool(),
                         [](const auto& info) { return Mode(info.param); });

// ---- Rollback

// What the rollback products change: an existing read-only file replaced, a new file in a new
// folder, values of other types overwritten in both views, a multi-string appended to, an INI
// value and an environment variable replaced.
struct RollbackMachine {
  std::string s, app, key, variable;
  Watch watch;

  RollbackMachine(const ScratchFolder& scratch, const std::string& tag)
      : s(scratch.Text()), app(s + "app"), key("Software\\VantrelRollbackE2E\\" + tag),
        variable("VANTREL_E2E_ROLLBACK" + tag) {
    watch.trees = {app};
    watch.files = {s + "settings.ini"};
    for (RegistryView view : {RegistryView::k64, RegistryView::k32}) {
      for (const char* name : {"View", "Lines", "New"}) watch.values.push_back({HKEY_LOCAL_MACHINE, key, name, view});
      watch.keys.push_back({HKEY_LOCAL_MACHINE, key + "\\Sub", "", view});
    }
    watch.values.push_back({HKEY_CURRENT_USER, "Environment", variable});
  }

  void Seed() const {
    WriteFileBytes(app + "\\a.bin", "old a");
    WriteFileBytes(app + "\\keep.txt", "untouched");
    ::SetFileAttributesA((app + "\\a.bin").c_str(), FILE_ATTRIBUTE_READONLY);
    WriteFileBytes(s + "settings.ini", "[Main]\r\nKey=Old\r\nOther=1\r\n");
    WriteRegistryValue(HKEY_LOCAL_MACHINE, key, "View", {REG_DWORD, {7, 0, 0, 0}}, RegistryView::k64);
    WriteRegistryValue(HKEY_LOCAL_MACHINE, key, "View", Text(REG_EXPAND_SZ, "%TEMP%"), RegistryView::k32);
    WriteRegistryValue(HKEY_LOCAL_MACHINE, key, "Lines", {REG_MULTI_SZ, Bytes(std::string("x\0\0", 3))},
                       RegistryView::k32);
    WriteRegistryValue(HKEY_CURRENT_USER, "Environment", variable, Text(REG_EXPAND_SZ, "%PATH%;before"));
  }

  // The changes, then a copy whose source is missing, answered ABORT with ABORTONERROR on.
  void AddChanges(Product& product, const std::string& a, bool fail) const {
    product.Set("NATIVE_OVERWRITE", "ALWAYS");
    product.Set("NATIVE_OVERWRITE_OLDER", "TRUE");
    product.Set("NATIVE_ERROR", "ABORT");
    product.Set("ABORTONERROR", "TRUE");
    product.InstallFiles(app, {{"r\\a.bin", "", a}, {"r\\n.bin", "new\\deeper", "n"}});
    product.Bitness64(true);
    product.WriteRegistry(kLocalMachine, key, "View", "new 64", "STRING");
    product.WriteRegistry(kLocalMachine, key + "\\Sub", "New", "1", "INTEGER");
    product.Bitness64(false);
    product.WriteRegistry(kLocalMachine, key, "View", "new 32", "STRING");
    product.WriteRegistry(kLocalMachine, key, "Lines", "y", "APPEND");
    product.WriteRegistry(kLocalMachine, key + "\\Sub", "New", "2", "INTEGER");
    product.EditIni(s, "settings.ini", "Main", "Key", "New");
    product.SetEnvironment(variable, "replaced");
    if (fail) product.InstallFiles(app, {{"r\\missing.bin", "", "", /*missing=*/true}});
  }
};

class NativeRollback : public ::testing::TestWithParam<bool> {};

// A failing step rolls back every change of the run: overwritten files and values come back byte
// for byte (attributes, types), created ones are gone.
TEST_P(NativeRollback, FailedStepRestoresTheMachineByteForByte) {
  const bool deferred = GetParam();
  ScratchFolder scratch("rollback-" + Mode(deferred));
  const RollbackMachine machine(scratch, Mode(deferred));
  machine.Seed();
  const Snapshot before = TakeSnapshot(machine.watch);

  Product product("Rollback " + Mode(deferred));
  product.Native(deferred, "");
  machine.AddChanges(product, "new a", true);
  product.ApplyChanges(true, false);
  product.ExitWithResult();
  std::vector<std::string> log;
  const RunResult run = RunSilent(product.Build(scratch / "p"), {}, &log);

  // An aborted immediate command ends the run where it failed with the cancel code; a deferred
  // apply reports CANCEL through "Apply Changes" and the script's convention: the same code.
  EXPECT_EQ(run.exitCode, kExitCancel) << "an aborted run must not read as success";
  EXPECT_EQ(Differences(before, TakeSnapshot(machine.watch)), "") << "the rollback left these differences";
  EXPECT_EQ(MissingFromSequence(log, {"        <NATIVE ERROR>", "      <NATIVE ROLLBACK>", "      </NATIVE ROLLBACK>"}),
            "");
}

INSTANTIATE_TEST_SUITE_P(Modes, NativeRollback, ::testing::Bool(),
                         [](const auto& info) { return Mode(info.param); });

// A maintenance run of an installed product fails: only this run's changes are undone, the product
// stays installed and its four log files end exactly as they were.
TEST(NativeMaintenanceRollback, UndoesOnlyThisRunAndKeepsTheLogFiles) {
  ScratchFolder scratch("maintenance");
  const RollbackMachine machine(scratch, "Maintenance");
  const std::string logBase = scratch.Folder("logs").string() + "\\product";
  machine.Seed();

  Product first("Maintenance");
  first.Native(true, logBase);
  machine.AddChanges(first, "first a", false);
  first.ApplyChanges(true, false);
  first.ExitWithResult();
  ASSERT_EQ(RunSilent(first.Build(scratch / "first")).exitCode, kExitComplete);

  Watch watch = machine.watch;
  for (const auto& f : LogFiles(logBase)) watch.files.push_back(f);
  const Snapshot installed = TakeSnapshot(watch);
  const auto logBefore = ReadUndoLogFiles(logBase);
  ASSERT_TRUE(logBefore.has_value() && !logBefore->empty()) << "the first run left no undo log";

  for (const bool deferred : {false, true}) {
    SCOPED_TRACE(Mode(deferred));
    Product second("Maintenance");
    second.Native(deferred, logBase);
    machine.AddChanges(second, "second a", true);
    second.ApplyChanges(true, false);
    second.ExitWithResult();
    std::vector<std::string> log;
    const RunResult run = RunSilent(second.Build(scratch / ("second" + Mode(deferred))), {}, &log);
    EXPECT_EQ(run.exitCode, kExitCancel);
    EXPECT_EQ(MissingFromSequence(log, {"      <NATIVE ROLLBACK>", "      </NATIVE ROLLBACK>"}), "");
    EXPECT_EQ(Differences(installed, TakeSnapshot(watch)), "") << "the rollback did not end at the installed state";
    EXPECT_EQ(ReadFileBytes(machine.app + "\\a.bin"), "first a") << "the product's own file was rolled back too";
  }
}

}  // namespace
}  // namespace vantrel::e2e::native
