// Kill anywhere: the test build of setup.exe (setup_crashpoints) ends itself at the N-th point where
// the engine writes (VANTREL_CRASH_AT). After each kill the next start of the same product recovers
// before its script runs, and the machine must be exactly as before the killed run: every touched
// file (bytes, attributes) and registry value (type, data, both views).
//
// An uninterrupted run first counts the points (VANTREL_CRASH_COUNT). Each run then kills at 20 of
// them: the first two and the last two always, the others drawn at random. The seed is printed;
// VANTREL_KILL_SEED=<seed> replays a run, VANTREL_KILL_SWEEP=all kills at every point (long: by
// hand, not in CI).

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <set>

#include "native_e2e.h"

namespace vantrel::e2e::native {
namespace {

constexpr DWORD kCrashExitCode = 71;  // crash_point.h: the exit code of a process ended at a point
constexpr std::size_t kPointsPerRun = 20;

std::string Mode(bool deferred) { return deferred ? "Deferred" : "Immediate"; }

std::string Environment(const char* name) {
  char buffer[256] = {};
  const DWORD length = ::GetEnvironmentVariableA(name, buffer, sizeof buffer);
  return length == 0 || length >= sizeof buffer ? std::string() : std::string(buffer, length);
}

// Sets a variable of this process (and so of the setup runs it starts) for one scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    ::SetEnvironmentVariableA(name, value.c_str());
  }
  ~ScopedEnvironment() { ::SetEnvironmentVariableA(name_, nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
};

std::uint64_t Seed() {
  const std::string given = Environment("VANTREL_KILL_SEED");
  if (!given.empty()) return std::strtoull(given.c_str(), nullptr, 10);
  return std::random_device{}() * 65536ull + std::random_device{}();
}

// The points to kill at, in order: every one in a sweep, else the boundaries and random others.
std::vector<std::uint64_t> ChoosePoints(std::uint64_t count, std::uint64_t seed) {
  std::set<std::uint64_t> points;
  if (Environment("VANTREL_KILL_SWEEP") == "all" || count <= kPointsPerRun) {
    for (std::uint64_t p = 1; p <= count; ++p) points.insert(p);
  } else {
    for (std::uint64_t p : {std::uint64_t(1), std::uint64_t(2), count - 1, count}) points.insert(p);
    std::mt19937_64 random(seed);
    while (points.size() < kPointsPerRun) points.insert(1 + random() % count);
  }
  return {points.begin(), points.end()};
}

std::string Points(const std::vector<std::uint64_t>& points) {
  std::string out;
  for (auto p : points) out += (out.empty() ? "" : " ") + std::to_string(p);
  return out;
}

// The machine of the product: files and values it overwrites, a multi-string it appends to, an
// environment variable and an INI entry it replaces, a large file it copies.
struct KillMachine {
  std::string s, app, key, variable, logBase;
  std::string big;
  Watch watch;

  KillMachine(const ScratchFolder& scratch, const std::string& tag)
      : s(scratch.Text()), app(s + "app"), key("Software\\VantrelKillE2E\\" + tag),
        variable("VANTREL_E2E_KILL" + tag), logBase(s + "logs\\product") {
    big.resize(4u << 20);
    std::mt19937 random(7);
    for (char& c : big) c = static_cast<char>(random());
    watch.trees = {app};
    watch.files = {s + "settings.ini"};
    for (RegistryView view : {RegistryView::k64, RegistryView::k32}) {
      for (const char* name : {"View", "Lines", "Number"}) watch.values.push_back({HKEY_LOCAL_MACHINE, key, name, view});
      watch.keys.push_back({HKEY_LOCAL_MACHINE, key + "\\Created", "", view});
    }
    watch.values.push_back({HKEY_CURRENT_USER, "Environment", variable});
  }

  // The state before every install: also no undo log at the log base.
  void Seed() const {
    RemoveTree(app);
    std::error_code ignored;
    for (const auto& f : LogFiles(logBase)) fs::remove(f, ignored);
    fs::create_directories(s + "logs");
    WriteFileBytes(app + "\\a.bin", "old a");
    WriteFileBytes(app + "\\keep.txt", "untouched");
    ::SetFileAttributesA((app + "\\a.bin").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    WriteFileBytes(s + "settings.ini", "[Main]\r\nKey=Old\r\nOther=1\r\n");
    for (RegistryView view : {RegistryView::k64, RegistryView::k32}) DeleteRegistryTree(HKEY_LOCAL_MACHINE, key, view);
    WriteRegistryValue(HKEY_LOCAL_MACHINE, key, "View", {REG_DWORD, {7, 0, 0, 0}}, RegistryView::k64);
    WriteRegistryValue(HKEY_LOCAL_MACHINE, key, "View", {REG_SZ, {'3', '2', 0}}, RegistryView::k32);
    WriteRegistryValue(HKEY_LOCAL_MACHINE, key, "Lines", {REG_MULTI_SZ, {'x', 0, 0}}, RegistryView::k64);
    WriteRegistryValue(HKEY_LOCAL_MACHINE, key, "Lines", {REG_MULTI_SZ, {'w', 0, 0}}, RegistryView::k32);
    WriteRegistryValue(HKEY_CURRENT_USER, "Environment", variable, {REG_EXPAND_SZ, {'%', 'P', 'A', 'T', 'H', '%', 0}});
  }

  Product Install(const std::string& title, bool deferred) const {
    Product product(title);
    product.StopWhenCheckOnly();
    product.Native(deferred, logBase);
    product.Set("NATIVE_OVERWRITE", "ALWAYS");
    product.Set("NATIVE_OVERWRITE_OLDER", "TRUE");
    product.InstallFiles(app, {{"k\\a.bin", "", "new a"}, {"k\\big.bin", "large", big}});
    for (const bool x64 : {true, false}) {
      product.Bitness64(x64);
      product.WriteRegistry(kLocalMachine, key, "View", x64 ? "new 64" : "new 32", "STRING");
      product.WriteRegistry(kLocalMachine, key, "Lines", x64 ? "y" : "v", "APPEND");
      product.WriteRegistry(kLocalMachine, key + "\\Created", "Number", "5", "INTEGER");
    }
    product.EditIni(s, "settings.ini", "Main", "Key", "New");
    product.SetEnvironment(variable, "replaced");
    product.ApplyChanges(true, false);
    product.ExitWithResult();
    return product;
  }

  Product Uninstall(const std::string& title) const {
    Product product(title);
    product.StopWhenCheckOnly();
    product.Native(false, logBase);
    product.ApplyChanges(false, true);
    product.ExitWithResult();
    return product;
  }

  Watch WithLogs() const {
    Watch w = watch;
    for (const auto& f : LogFiles(logBase)) w.files.push_back(f);
    return w;
  }
};

BuildInputs CrashPointBuild() {
  BuildInputs inputs;
  inputs.stub = BinFolder() / "setup_crashpoints.exe";
  return inputs;
}

// The number of points an uninterrupted run of setup passes.
std::uint64_t CountPoints(const fs::path& setup, const fs::path& countFile) {
  std::error_code ignored;
  fs::remove(countFile, ignored);
  ScopedEnvironment count("VANTREL_CRASH_COUNT", countFile.string());
  const RunResult run = RunSilent(setup);
  EXPECT_EQ(run.exitCode, kExitComplete) << "the uninterrupted run failed";
  const auto text = ReadFileBytes(countFile);
  return text ? std::strtoull(text->c_str(), nullptr, 10) : 0;
}

enum class Kill { kKilled, kFinished, kFailed };

// Ends setup at point k. A run may pass fewer points than the counting run did (what earlier runs
// and recoveries left in place changes the count at the end): such a run finishes, which is noted;
// the state it leaves is checked all the same, and the test counts again to kill at the real end.
Kill KillAt(const fs::path& setup, std::uint64_t k) {
  ScopedEnvironment at("VANTREL_CRASH_AT", std::to_string(k));
  const RunResult run = RunSilent(setup);
  if (run.exitCode == kCrashExitCode) return Kill::kKilled;
  if (run.exitCode == kExitComplete) {
    std::cout << "[ KILL     ] point " << k << " not reached: the run finished" << std::endl;
    return Kill::kFinished;
  }
  ADD_FAILURE() << "setup ended with " << run.exitCode << " instead of at point " << k;
  return Kill::kFailed;
}

// When points were not reached: the count of a run made now must lie below each of them, and the
// new last two points are killed at (through cycle) so that the end boundary is covered. The count
// may shrink again as the killed runs and their recoveries leave things in place, so a last point
// that a run no longer reaches is counted and killed at anew, a few times at most.
template <typename Cycle, typename Recount>
void KillAtTheRealEnd(const std::vector<std::uint64_t>& unreached, Cycle cycle, Recount recount) {
  if (unreached.empty()) return;
  std::uint64_t count = recount();
  std::cout << "[ KILL     ] counted again: " << count << " points" << std::endl;
  for (const std::uint64_t k : unreached) EXPECT_GT(k, count) << "point " << k << " lies inside the count";
  constexpr int kCounts = 3;
  for (const std::uint64_t fromEnd : {1u, 0u}) {
    Kill result = Kill::kFinished;
    for (int attempt = 0; attempt < kCounts && result == Kill::kFinished; ++attempt) {
      if (attempt > 0) {
        count = recount();
        std::cout << "[ KILL     ] counted again: " << count << " points" << std::endl;
      }
      const std::uint64_t k = count - fromEnd;
      SCOPED_TRACE("killed at point " + std::to_string(k) + " of the count made again");
      result = cycle(k);
    }
    EXPECT_EQ(result, Kill::kKilled) << "the last points were never reached in " << kCounts << " counts";
  }
}

class KillAnywhere : public ::testing::TestWithParam<bool> {};

// A kill before the run made its changes final leaves, after the next start, the machine as it was
// before the run; a kill after that (while the kept originals are cleaned up) leaves the finished
// install. Never anything in between.
TEST_P(KillAnywhere, InstallKilledAtAnyPointIsUndoneByTheNextStart) {
  const bool deferred = GetParam();
  ScratchFolder scratch("kill-" + Mode(deferred));
  const KillMachine machine(scratch, Mode(deferred));
  const std::string title = "Kill " + Mode(deferred);
  const fs::path setup = machine.Install(title, deferred).Build(scratch / "install", CrashPointBuild());

  machine.Seed();
  const Snapshot before = TakeSnapshot(machine.watch);
  // A first run makes what every later run finds in place (the recovery folder), so that the
  // count holds for the runs that are killed.
  ASSERT_EQ(RunSilent(setup).exitCode, kExitComplete) << "the uninterrupted install failed";
  ASSERT_EQ(ReadFileBytes(machine.app + "\\large\\big.bin"), machine.big) << "the uninterrupted install failed";
  const Snapshot installed = TakeSnapshot(machine.watch);
  machine.Seed();
  const std::uint64_t count = CountPoints(setup, scratch / "count.txt");
  ASSERT_GT(count, 4u) << "the install passed no crash points: is setup_crashpoints built with VANTREL_CRASH_POINTS?";

  const std::uint64_t seed = Seed();
  const std::vector<std::uint64_t> points = ChoosePoints(count, seed);
  std::cout << "[ KILL     ] " << Mode(deferred) << " install: " << count << " points, VANTREL_KILL_SEED=" << seed
            << ", killing at " << Points(points) << std::endl;

  // Kill at k, start again, compare.
  const auto cycle = [&](std::uint64_t k) {
    machine.Seed();
    const Kill kill = KillAt(setup, k);
    if (kill == Kill::kFailed) return kill;
    EXPECT_EQ(RunSilent(setup, {"CHECKONLY=TRUE"}).exitCode, kExitComplete) << "the recovering start failed";
    const Snapshot now = TakeSnapshot(machine.watch);
    if (now == installed) return kill;
    EXPECT_EQ(Differences(before, now), "") << "recovery left these differences to the state before the run";
    // Nothing the recovery undid may stay in the undo log: a later uninstall would act on it.
    const auto records = ReadUndoLogFiles(machine.logBase);
    EXPECT_TRUE(!records || records->empty()) << "the undo log keeps " << records->size() << " records";
    return kill;
  };
  std::vector<std::uint64_t> unreached;
  for (const std::uint64_t k : points) {
    SCOPED_TRACE("killed at point " + std::to_string(k) + " of " + std::to_string(count) +
                 " (VANTREL_KILL_SEED=" + std::to_string(seed) + ")");
    if (cycle(k) == Kill::kFinished) unreached.push_back(k);
  }
  KillAtTheRealEnd(unreached, cycle, [&] {
    machine.Seed();
    return CountPoints(setup, scratch / "count.txt");
  });
}

INSTANTIATE_TEST_SUITE_P(Modes, KillAnywhere, ::testing::Bool(), [](const auto& info) { return Mode(info.param); });

// An uninstall killed at any point and run again ends as an uninterrupted uninstall does.
TEST(KillAnywhereUninstall, KilledUninstallRunAgainEndsAsAnUninterruptedOne) {
  ScratchFolder scratch("kill-uninstall");
  const KillMachine machine(scratch, "Uninstall");
  const std::string title = "Kill Uninstall";
  const fs::path install = machine.Install(title, true).Build(scratch / "install", CrashPointBuild());
  const fs::path uninstall = machine.Uninstall(title).Build(scratch / "uninstall", CrashPointBuild());
  const Watch watch = machine.WithLogs();

  // A first uninstall makes what every later one finds in place; the next one counts the points.
  machine.Seed();
  ASSERT_EQ(RunSilent(install).exitCode, kExitComplete);
  ASSERT_EQ(RunSilent(uninstall).exitCode, kExitComplete);
  const Snapshot uninstalled = TakeSnapshot(watch);
  machine.Seed();
  ASSERT_EQ(RunSilent(install).exitCode, kExitComplete);
  const std::uint64_t count = CountPoints(uninstall, scratch / "count.txt");
  ASSERT_GT(count, 2u) << "the uninstall passed no crash points";
  EXPECT_EQ(Differences(uninstalled, TakeSnapshot(watch)), "") << "two uninterrupted uninstalls differ";

  const std::uint64_t seed = Seed();
  const std::vector<std::uint64_t> points = ChoosePoints(count, seed);
  std::cout << "[ KILL     ] uninstall: " << count << " points, VANTREL_KILL_SEED=" << seed << ", killing at "
            << Points(points) << std::endl;

  // Install, kill the uninstall at k, run it again, compare.
  const auto cycle = [&](std::uint64_t k) {
    machine.Seed();
    EXPECT_EQ(RunSilent(install).exitCode, kExitComplete);
    const Kill kill = KillAt(uninstall, k);
    if (kill == Kill::kFailed) return kill;
    if (kill == Kill::kKilled) {
      EXPECT_EQ(RunSilent(uninstall).exitCode, kExitComplete) << "the uninstall run again failed";
    }
    EXPECT_EQ(Differences(uninstalled, TakeSnapshot(watch)), "") << "differs from an uninterrupted uninstall";
    return kill;
  };
  std::vector<std::uint64_t> unreached;
  for (const std::uint64_t k : points) {
    SCOPED_TRACE("uninstall killed at point " + std::to_string(k) + " of " + std::to_string(count) +
                 " (VANTREL_KILL_SEED=" + std::to_string(seed) + ")");
    if (cycle(k) == Kill::kFinished) unreached.push_back(k);
  }
  KillAtTheRealEnd(unreached, cycle, [&] {
    machine.Seed();
    EXPECT_EQ(RunSilent(install).exitCode, kExitComplete);
    return CountPoints(uninstall, scratch / "count.txt");
  });
}

// The shipped setup.exe has no crash points: the test build's switch does nothing there.
TEST(CrashPoints, TheShippedSetupIgnoresThem) {
  ScratchFolder scratch("kill-shipped");
  const KillMachine machine(scratch, "Shipped");
  const fs::path setup = machine.Install("Kill Shipped", true).Build(scratch / "install");
  machine.Seed();
  ScopedEnvironment at("VANTREL_CRASH_AT", "1");
  EXPECT_EQ(RunSilent(setup).exitCode, kExitComplete);
  EXPECT_EQ(ReadFileBytes(machine.app + "\\large\\big.bin"), machine.big);
}

}  // namespace
}  // namespace vantrel::e2e::native
