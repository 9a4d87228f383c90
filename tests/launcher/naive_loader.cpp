// Loads a library by bare name through the default search order, as a program without the
// launcher's guard would: shows whether a file planted beside a program gets loaded here.
// Exit code 0 when the library loaded, 1 when not.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  return ::LoadLibraryA(argv[1]) != nullptr ? 0 : 1;
}
