// trimwell-cli: compacts the given files, the matches of the given folders and
// the files of filename lists in one batch and prints the compression report.
#include <cctype>
#include <iostream>
#include <optional>

#include "cli/cli_options.h"
#include "cli/parallel_batch.h"
#include "cli/terminal_window.h"
#include "core/FileFind.h"
#include "core/filename_list.h"
#include "platform/dir_search.h"
#include "platform/paths.h"

using namespace trimwell;

namespace {

constexpr int kExitFailures = 1;
constexpr int kExitUsage = 2;

// A path that starts with "/" is a host path even when a name in it holds a
// "\": such a name cannot be written as a Windows path and is refused rather
// than read as a separator, which would name another file.
bool LooksWindowsStyle(const std::string& path) {
  if (!path.empty() && path[0] == '/') return false;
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

// The folder of a folder argument in the engine's form, ending with its
// separator: "C:\site\" for /site, C:\site and C:/site/.
std::string FolderPrefix(std::string folder) {
  for (char& c : folder)
    if (c == '/') c = '\\';
  if (!folder.empty() && folder.back() != '\\' && folder.back() != ':') folder += '\\';
  return folder;
}

// How a match is shown: under the argument as the user wrote it, so a host
// path argument gives host paths ("site/a/index.html").
std::string Display(const std::string& arg, const std::string& prefix, const std::string& path) {
  if (LooksWindowsStyle(arg) || path.compare(0, prefix.size(), prefix) != 0) return path;
  std::string shown = arg;
  while (!shown.empty() && shown.back() == '/') shown.pop_back();
  shown += '/';
  for (size_t i = prefix.size(); i < path.size(); ++i) shown += path[i] == '\\' ? '/' : path[i];
  return shown;
}

// Searches a folder argument for the masks and appends its matches to the
// batch in the order found. Matches that are folders are reported and left
// out. False when the pattern list would not fit the search.
bool AddFolderMatches(const std::string& arg, const std::string& folder,
                      const cli::Options& options, std::vector<cli::BatchEntry>& entries) {
  std::string prefix = FolderPrefix(folder);
  std::string searchFile = prefix + options.masks;
  if (searchFile.size() > TFileSearch::kMaxSearchFile) return false;
  TFileSearch search;
  search.SetSearchFile(searchFile);
  search.RecurseSubFolders = options.recurse;
  search.OnFileFind = [&](std::string fullpath, TSearchRec info) {
    std::string path = fullpath + info.Name;
    if (info.Attr & platform::faDirectory) {
      if (!options.quiet) std::cerr << Display(arg, prefix, path) << ": skipped: a folder\n";
      return;
    }
    entries.push_back({path, Display(arg, prefix, path)});
  };
  search.Execute();
  return true;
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
  bool searched = false;
  for (const std::string& arg : options.paths) {
    if (std::optional<std::string> path = EnginePath(arg)) {
      if (!platform::IsFolder(*path)) {
        entries.push_back({*path, arg});
      } else if (AddFolderMatches(arg, *path, options, entries)) {
        searched = true;
      } else {
        return Usage(arg + ": the folder and the masks are longer than " +
                     std::to_string(TFileSearch::kMaxSearchFile) + " characters");
      }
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
  if (options.listOnly) {
    for (const cli::BatchEntry& entry : entries) std::cout << entry.display << "\n";
    return unnamed ? kExitFailures : 0;
  }
  if (entries.empty()) {
    if (!searched) return unnamed ? kExitFailures : Usage("no files given");
    if (!options.quiet) std::cerr << "trimwell-cli: no matching files found; nothing to do.\n";
    return unnamed ? kExitFailures : 0;
  }

  cli::TerminalWindow window(std::move(entries), options.yes, options.dryRun, options.quiet);
  try {
    CompressOptions compress;
    compress.dryRun = options.dryRun;
    if (!cli::CompressAllParallel(window, options.jobs, compress)) {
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
