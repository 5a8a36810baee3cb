// Command line of trimwell-cli.
#pragma once

#include <string>
#include <vector>

namespace trimwell::cli {

struct Options {
  std::vector<std::string> paths;      // as given: host or Windows-style
  std::vector<std::string> listFiles;  // --list FILE, in order
  bool dryRun = false;
  bool yes = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
};

// Parses argv; false with `error` set on a usage error.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

std::string UsageText();

}  // namespace trimwell::cli
