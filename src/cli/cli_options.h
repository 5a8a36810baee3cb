// Command line of trimwell-cli.
#pragma once

#include <string>
#include <vector>

#include "cli/parallel_batch.h"
#include "core/line_ends.h"

namespace trimwell::cli {

inline constexpr const char* kDefaultMasks = "*.*htm*;*.*asp*;*.*php*;*.cfm";

// A filename list to read: one path per line (--list), or NUL-separated (--list0).
struct ListFile {
  std::string path;
  bool nulSeparated = false;
  bool operator==(const ListFile&) const = default;
};

// The path that stands for standard input and output: as the only path, the
// text is compacted from one to the other; as a list file, the list is read
// from standard input.
inline constexpr const char* kStandardStreams = "-";

struct Options {
  std::vector<std::string> paths;     // as given: host or Windows-style
  std::vector<ListFile> listFiles;    // --list FILE and --list0 FILE, in order
  std::vector<std::string> excludes;  // --exclude MASK: names passed over in folder searches
  std::string stdinName;              // --stdin-name: names standard input in messages
  std::string outputDir;  // --output-dir: compacted copies go there; no file is rewritten
  std::string masks = kDefaultMasks;  // --mask: what a folder is searched for
  bool recurse = true;                // --no-recurse clears it
  bool followLinks = false;           // --follow-links: search through symbolic links
  int jobs = kDefaultJobs;            // --jobs: files worked on at a time
  bool listOnly = false;
  bool nullSeparated = false;  // -0, --null: --list-only ends each path with a NUL
  bool dryRun = false;
  bool check = false;    // --check: write nothing, list what would be rewritten
  bool diff = false;     // --diff: write nothing, print a unified diff of what would change
  bool verbose = false;  // --verbose: a line per file after the run
  bool keepPre = false;  // --keep-pre, --keep-meaning: what pages and programs mean stays
  LineEndChoice lineEnds = LineEndChoice::CrLf;  // --line-ends=crlf|lf|keep
  // Whether --line-ends and --mask were given: a project's files
  // (project_config.h, editorconfig.h) choose only what was not.
  bool lineEndsGiven = false;
  bool masksGiven = false;
  bool noConfig = false;  // --no-config: no project options file, no .editorconfig
  bool anyName = false;   // --any-name: files named directly need not match the masks
  bool yes = false;
  bool quiet = false;
  bool drives = false;  // --drives: print the drive table
  bool help = false;
  bool version = false;

  // The modes that promise to write nothing, anywhere: no file they name and
  // no file of the program's own (the drive letter memory) is created.
  bool WritesNothing() const { return listOnly || dryRun || check || diff || drives; }
  // --check and --diff: a dry run that exits as diff does.
  bool Checks() const { return check || diff; }
  bool operator==(const Options&) const = default;
};

// "-" is the only path: standard input is compacted to standard output.
inline bool FiltersStandardInput(const Options& options) {
  return options.paths.size() == 1 && options.paths[0] == kStandardStreams;
}

// Whether a path argument is read as a Windows-style path (a "\" in it, or
// a drive letter and ":"), not a host path. One that starts with "/" is a
// host path even when a name in it holds a "\": such a name cannot be
// written as a Windows path and is refused rather than read as a separator,
// which would name another file.
bool LooksWindowsStyle(const std::string& path);

// Parses argv; false with `error` set on a usage error.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

// Takes one long option, "--name" or "--name=VALUE", or "--name" with
// `value` given apart, as the command line would (a project options file
// gives its lines here); false with `error` set when it is not one.
bool ParseOneOption(const std::string& option, const std::string* value, Options& options,
                    std::string& error);

}  // namespace trimwell::cli
