// "Find All Files" against plain find-call walks of the same tree, in one process, in turns.
//
//   find_files_bench.exe TREE_FOLDER [RUNS]
//
// The command runs through its handler as setup.exe runs it: a script run on the Windows run host,
// the search on TFindAllFilesThread publishing progress into the variable store, the main thread
// waiting, the list encoded and stored. The yardsticks walk the same tree recursively and count
// what they find: one with FindFirstFileA/FindNextFileA, one with FindFirstFileExA at the basic
// information level with large fetches (the calls the command makes). Each figure is the median (and
// for wall time also the fastest) of the runs, as wall time and as CPU time of the whole process (all
// threads; the system's clock ticks, about 10 ms under Wine); the three take turns within each run so
// that load from elsewhere falls on all alike.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "vantrel/script/command_context.h"
#include "vantrel/script/commands/find_commands.h"
#include "vantrel/script/compiled_script.h"
#include "vantrel/script/variable_manager.h"
#include "vantrel/script/win/find_file_system_win.h"
#include "vantrel/script/win/windows_run_host.h"

namespace {

using namespace vantrel::script;

struct Count {
  long files = 0;
  long folders = 0;
};

bool IsDot(const char* name) { return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')); }

void PlainWalk(const std::string& folder, Count& count) {
  WIN32_FIND_DATAA data;
  const HANDLE find = ::FindFirstFileA((folder + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (IsDot(data.cFileName)) continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ++count.folders;
      PlainWalk(folder + data.cFileName + "\\", count);
    } else {
      ++count.files;
    }
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
}

void BasicWalk(const std::string& folder, Count& count) {
  WIN32_FIND_DATAA data;
  const HANDLE find = ::FindFirstFileExA((folder + "*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (IsDot(data.cFileName)) continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ++count.folders;
      BasicWalk(folder + data.cFileName + "\\", count);
    } else {
      ++count.files;
    }
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
}

CompiledScript FindScript(const std::string& folder) {
  CompiledScript script;
  const std::string id = "{00000000-8888-0000-0000-00000000BE7C}";
  script.commandNames = {"Find All Files"};
  script.commandIds = {id};
  script.disableFlags = {""};
  script.pluginFolders = {""};
  script.parameters = ParameterList({id, folder + "*", "TRUE", "FALSE", "FILES"});
  script.parameters.SetRecordIdentifiers(script.commandIds);
  return script;
}

// CPU time of the whole process (every thread), user and kernel, in seconds.
double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto ticks = [](const FILETIME& t) {
    return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) / 1e7;
}

struct Timing {
  double wall = 0;
  double cpu = 0;
};

Timing Measure(const std::function<void()>& work) {
  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  const double cpuStart = ProcessCpuSeconds();
  ::QueryPerformanceCounter(&start);
  work();
  ::QueryPerformanceCounter(&end);
  return {static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart),
          ProcessCpuSeconds() - cpuStart};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

long ListedItems(const std::string& list) {
  if (list.empty()) return 0;
  long items = 1;
  bool quoted = false;
  for (const char c : list) {
    if (c == '"') quoted = !quoted;
    if (c == '|' && !quoted) ++items;
  }
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: find_files_bench TREE_FOLDER [RUNS]\n");
    return 2;
  }
  std::string folder = argv[1];
  if (folder.back() != '\\') folder += '\\';
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

  TVariableManager& store = Variables();
  win::WindowsRunHost host;
  const CompiledScript script = FindScript(folder);
  ScriptRun run(script, store, host, RunEnvironment{});
  CommandTable table;
  RegisterWindowsFileSearchCommands(table);
  const CommandHandler& findAllFiles = *table.Find("Find All Files");

  Count plain, basic;
  const auto plainWalk = [&] {
    plain = {};
    PlainWalk(folder, plain);
  };
  const auto basicWalk = [&] {
    basic = {};
    BasicWalk(folder, basic);
  };
  const auto command = [&] {
    CommandContext context(run, 0);
    findAllFiles(context);
  };

  // Warm the caches and check that all three see the same files.
  plainWalk();
  basicWalk();
  command();
  const long listed = ListedItems(store.Get("FILES"));
  std::printf("tree %s: %ld files in %ld folders; the command listed %ld\n", folder.c_str(), plain.files,
              plain.folders, listed);
  if (plain.files == 0 || basic.files != plain.files || listed != plain.files) {
    std::fprintf(stderr, "the walks and the command disagree\n");
    return 1;
  }

  struct Series {
    const char* name;
    std::function<void()> work;
    std::vector<double> wall;
    std::vector<double> cpu;
  };
  Series series[3] = {{"FindFirstFileA walk", plainWalk, {}, {}},
                      {"FindFirstFileExA basic walk", basicWalk, {}, {}},
                      {"Find All Files command", command, {}, {}}};
  for (int i = 0; i < runs; ++i) {
    // Rotate who goes first.
    for (int k = 0; k < 3; ++k) {
      Series& s = series[(i + k) % 3];
      const Timing timing = Measure(s.work);
      s.wall.push_back(timing.wall);
      s.cpu.push_back(timing.cpu);
    }
  }
  std::printf("%-30s %12s %12s %12s\n", "", "wall median", "wall fastest", "CPU median");
  for (const Series& s : series) {
    std::printf("%-30s %9.1f ms %9.1f ms %9.1f ms\n", s.name, Median(s.wall) * 1000, Fastest(s.wall) * 1000,
                Median(s.cpu) * 1000);
  }
  const auto ratio = [&](const Series& a, const Series& b) {
    std::printf("%s / %s: %.2fx wall median, %.2fx wall fastest, %.2fx CPU median\n", a.name, b.name,
                Median(a.wall) / Median(b.wall), Fastest(a.wall) / Fastest(b.wall), Median(a.cpu) / Median(b.cpu));
  };
  ratio(series[2], series[0]);
  ratio(series[2], series[1]);
  std::printf("(%d runs; target: the command within 1.2x of the FindFirstFileA walk)\n", runs);
  return 0;
}
