// Times one file search over a folder, as the desktop program runs it: every
// match reported through OnFileFind and collected, and an (empty) message
// hook called between entries.
//
//   trimwell_search_bench FOLDER [MASKS] [--no-recurse]
//
// FOLDER is a host path; MASKS defaults to "*.*htm*". Prints the number of
// matches, the time taken, the most memory the folder listings kept for
// later masks held at once, and the process's peak resident size.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/FileFind.h"
#include "platform/drives/paths.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [MASKS] [--no-recurse]\n", argv[0]);
    return 2;
  }
  auto folder = trimwell::platform::ToWindowsPath(argv[1]);
  if (!folder) {
    std::fprintf(stderr, "%s: cannot be named on any drive\n", argv[1]);
    return 2;
  }
  trimwell::TFileSearch search;
  search.SetSearchFolder(*folder, argc > 2 ? argv[2] : "*.*htm*");
  search.RecurseSubFolders = !(argc > 3 && std::string(argv[3]) == "--no-recurse");
  long long matches = 0;
  search.OnFileFind = [&](std::string, trimwell::TSearchRec) { ++matches; };
  search.ProcessMessages = [] {};
  auto start = std::chrono::steady_clock::now();
  search.Execute();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%lld matches in %.3f s\n", matches, seconds);
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("kept listings: %zu bytes at most; peak RSS %ld KiB\n", search.PeakListingBytes(),
              usage.ru_maxrss);
  return 0;
}
