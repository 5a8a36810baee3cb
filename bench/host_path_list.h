// A list of host paths, one a line (as trimwell-cli --list-only prints them),
// read as the windows show them: Windows-style paths.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/drives/paths.h"

inline std::vector<std::string> ReadHostPathList(const char* file) {
  std::vector<std::string> paths;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::optional<std::string> path = trimwell::platform::ToWindowsPath(line);
    if (!path) {
      std::fprintf(stderr, "%s: cannot be named on any drive\n", line.c_str());
      std::exit(2);
    }
    paths.push_back(*path);
  }
  return paths;
}
