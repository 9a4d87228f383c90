// tree_ops copy SOURCE TARGET | delete TARGET | start
//
// The yardsticks of the native install benchmark, timed by their own clock: a tree copied file by
// file with CopyFileA (what an install cannot do with less work), the same tree deleted file by
// file (what an uninstall cannot do with less), and a program that does nothing (what starting a
// program under Wine costs, to take out of the installers' wall times).

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool CopyTree(const std::string& from, const std::string& to) {
  if (!CreateDirectoryA(to.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    std::fprintf(stderr, "cannot create %s, error %lu\n", to.c_str(), GetLastError());
    return false;
  }
  WIN32_FIND_DATAA found{};
  HANDLE find = FindFirstFileA((from + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ok = CopyTree(from + "\\" + name, to + "\\" + name) && ok;
    } else if (!CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE)) {
      std::fprintf(stderr, "cannot copy %s, error %lu\n", name.c_str(), GetLastError());
      ok = false;
    }
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return ok;
}

bool DeleteTree(const std::string& folder) {
  WIN32_FIND_DATAA found{};
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ok = DeleteTree(path) && ok;
    } else if (!DeleteFileA(path.c_str())) {
      std::fprintf(stderr, "cannot delete %s, error %lu\n", path.c_str(), GetLastError());
      ok = false;
    }
  } while (FindNextFileA(find, &found));
  FindClose(find);
  if (!RemoveDirectoryA(folder.c_str())) {
    std::fprintf(stderr, "cannot remove %s, error %lu\n", folder.c_str(), GetLastError());
    ok = false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool copy = argc == 4 && std::strcmp(argv[1], "copy") == 0;
  const bool remove = argc == 3 && std::strcmp(argv[1], "delete") == 0;
  const bool start = argc == 2 && std::strcmp(argv[1], "start") == 0;
  if (!copy && !remove && !start) {
    std::fprintf(stderr, "usage: tree_ops copy SOURCE TARGET | delete TARGET | start\n");
    return 2;
  }
  LARGE_INTEGER frequency{}, begin{}, end{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&begin);
  const bool ok = copy ? CopyTree(argv[2], argv[3]) : remove ? DeleteTree(argv[2]) : true;
  QueryPerformanceCounter(&end);
  std::printf("%s, %.3f s, result %d\n", argv[1], double(end.QuadPart - begin.QuadPart) / double(frequency.QuadPart),
              ok ? 1 : 0);
  return ok ? 0 : 1;
}
