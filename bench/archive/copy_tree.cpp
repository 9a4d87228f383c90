// copy_tree SOURCE TARGET: copies a folder tree file by file with CopyFileA and prints the seconds
// taken. The yardstick for extraction speed: the least work that puts the same files on disk.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

bool CopyTree(const std::string& from, const std::string& to) {
  if (!CreateDirectoryA(to.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: copy_tree SOURCE TARGET\n");
    return 2;
  }
  LARGE_INTEGER frequency{}, start{}, end{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const bool ok = CopyTree(argv[1], argv[2]);
  QueryPerformanceCounter(&end);
  std::printf("copied, %.3f s, result %d\n", double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart), ok ? 1 : 0);
  return ok ? 0 : 1;
}
