// trimwell-cli: compacts the given files, or the files of filename lists, in
// one batch and prints the compression report.
#include <unistd.h>

#include <iostream>
#include <optional>

#include "cli/cli_options.h"
#include "cli/terminal_window.h"
#include "core/filename_list.h"
#include "platform/paths.h"

using namespace trimwell;

namespace {

constexpr int kExitFailures = 1;
constexpr int kExitUsage = 2;

bool LooksWindowsStyle(const std::string& path) {
  return path.find('\\') != std::string::npos ||
         (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':');
}

// The engine works on Windows-style paths; host paths are converted.
std::optional<std::string> EnginePath(const std::string& arg) {
  if (LooksWindowsStyle(arg)) return arg;
  return platform::ToWindowsPath(arg);
}

int Usage(const std::string& error) {
  std::cerr << "trimwell-cli: " << error << "\n" << "Try 'trimwell-cli --help'.\n";
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  cli::Options options;
  std::string error;
  if (!cli::ParseOptions(argc, argv, options, error)) return Usage(error);
  if (options.help) {
    std::cout << cli::UsageText();
    return 0;
  }
  if (options.version) {
    std::cout << "trimwell-cli " << TRIMWELL_VERSION << "\n";
    return 0;
  }

  std::vector<cli::BatchEntry> entries;
  int unnamed = 0;
  for (const std::string& arg : options.paths) {
    if (std::optional<std::string> path = EnginePath(arg)) {
      entries.push_back({*path, arg});
    } else {
      std::cerr << arg << ": could not read: the path cannot be named on any drive\n";
      ++unnamed;
    }
  }
  for (const std::string& list : options.listFiles) {
    std::optional<std::string> path = EnginePath(list);
    std::vector<std::string> listed;
    platform::IoError ioError;
    if (!path || !LoadFilenameList(*path, listed, ioError))
      return Usage("cannot read the list " + list + ": " +
                   (path ? ioError.message : std::string("no such drive")));
    for (const std::string& entry : listed) entries.push_back({entry, entry});
  }
  if (entries.empty()) return unnamed ? kExitFailures : Usage("no files given");

  cli::TerminalWindow window(std::move(entries), options.yes, options.dryRun, options.quiet);
  try {
    CompressOptions compress;
    compress.dryRun = options.dryRun;
    if (!CompressAll(window, compress)) {
      if (window.refusedUnasked())
        std::cerr << "trimwell-cli: refusing to compress without confirmation: standard input "
                     "is not a terminal. Pass --yes to confirm that every file is HTML based.\n";
      else
        std::cerr << "trimwell-cli: not confirmed; nothing was changed.\n";
      return kExitUsage;
    }
  } catch (const std::exception& e) {
    std::cerr << "trimwell-cli: " << e.what() << "\n";
    return kExitFailures;
  }
  return window.failures() + unnamed > 0 ? kExitFailures : 0;
}
