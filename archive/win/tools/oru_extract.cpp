// oru_extract ARCHIVE FOLDER [PASSWORD]: lists the archive through oru.lib and extracts every
// entry into FOLDER, the way the launcher does. Prints the entry count and the seconds taken;
// exits with the library's error code (0 on success).

#include <windows.h>

#include <cstdio>
#include <vector>

#include "vantrel/archive/oru_api.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: oru_extract ARCHIVE FOLDER [PASSWORD]\n");
    return 2;
  }
  const char* password = argc > 3 ? argv[3] : "";
  LARGE_INTEGER frequency{}, start{}, end{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  OruEntry* entries = nullptr;
  int32_t count = 0;
  const intptr_t handle = OpenListArchive(argv[1], 0, nullptr, 0, 0, 0, password, &entries, &count);
  if (!handle) {
    std::fprintf(stderr, "listing failed: %d\n", GetLastArchiveError(0));
    return GetLastArchiveError(0);
  }
  std::vector<const char*> names;
  for (int32_t i = 0; i < count; ++i) names.push_back(entries[i].name);
  const int32_t ok = ExtractArchive(argv[1], 1, argv[2], names.data(), count, 0, password, nullptr, nullptr,
                                    nullptr, nullptr);
  const int32_t error = GetLastArchiveError(0);
  CloseListArchive(handle);
  QueryPerformanceCounter(&end);
  std::printf("%d entries, %.3f s, result %d, error %d\n", count,
              double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart), ok, error);
  return ok ? 0 : error;
}
