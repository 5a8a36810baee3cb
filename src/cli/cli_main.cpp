// trimwell-cli: compacts the given files, the matches of the given folders and
// the files of filename lists in one batch and prints the compression report.
#include <malloc.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <new>
#include <optional>

#include "cli/cli_options.h"
#include "cli/copy_out.h"
#include "cli/diff_output.h"
#include "cli/drive_list.h"
#include "cli/folder_matches.h"
#include "cli/leftover_report.h"
#include "cli/parallel_batch.h"
#include "cli/project_config.h"
#include "cli/standard_input.h"
#include "cli/terminal_text.h"
#include "cli/terminal_window.h"
#include "cli/usage_text.h"
#include "core/FileFind.h"
#include "core/filename_list.h"
#include "platform/base/interrupts.h"
#include "platform/drives/drives.h"
#include "platform/drives/paths.h"
#include "platform/files/files.h"
#include "platform/search/dir_search.h"

using namespace trimwell;
using trimwell::cli::AddFolderMatches;
using trimwell::cli::ForStderr;
using trimwell::cli::ForStdout;
using trimwell::cli::kUnnamable;
using trimwell::cli::LooksWindowsStyle;
using trimwell::cli::PassedOver;

namespace {

constexpr int kExitFailures = 1;
constexpr int kExitUsage = 2;
// --check exits as diff does: 1 says that files would change, 2 is trouble.
constexpr int kExitWouldRewrite = 1;
constexpr int kExitCheckTrouble = 2;

// Whether the run may write the drive letter memory: it writes files, and
// names a drive (a Windows-style path). A run on host paths alone leaves it
// as it is, also in a CI container that never names a drive.
bool runWrites = false;

// The engine works on Windows-style paths; host paths are converted. When one
// cannot be, `why` says so: a refused link is named there.
std::optional<std::string> EnginePath(const std::string& arg, std::string& why) {
  if (LooksWindowsStyle(arg)) {
    if (runWrites) platform::SetDriveLetterMemorySaved(true);
    return arg;
  }
  platform::IoError error;
  std::optional<std::string> path = platform::ToWindowsPath(arg, error);
  if (!path) why = error.message.empty() ? kUnnamable : error.message;
  return path;
}

int Usage(const std::string& error) {
  std::cerr << "trimwell-cli: " << ForStderr(error) << "\n"
            << "Try 'trimwell-cli --help'.\n";
  return kExitUsage;
}

// A project's options file or .editorconfig that cannot be used: the run
// ends before anything is written, as on a usage error.
int ProjectFileError(const std::string& error) {
  std::cerr << "trimwell-cli: " << ForStderr(error) << "\n";
  return kExitUsage;
}

// A line of a filename list that holds nothing but blanks.
bool IsBlank(const std::string& line) {
  return line.find_first_not_of(" \t") == std::string::npos;
}

// Reads a --list or --list0 file, or standard input for "-"; false with
// `error` set when it cannot be read.
bool ReadList(const cli::ListFile& list, std::vector<std::string>& listed, int64_t& nulLine,
              std::string& error) {
  platform::IoError ioError;
  if (list.path == cli::kStandardStreams) {
    std::string bytes;
    if (!platform::ReadStandardInput(bytes, INT32_MAX, ioError)) {
      error = "cannot read the list from standard input: " + ioError.message;
      return false;
    }
    if (list.nulSeparated)
      ParseNulSeparatedList(bytes, listed);
    else
      ParseFilenameList(bytes, listed, &nulLine);
    return true;
  }
  std::string why;
  std::optional<std::string> path = EnginePath(list.path, why);
  bool read = path && (list.nulSeparated ? LoadNulSeparatedList(*path, listed, ioError)
                                         : LoadFilenameList(*path, listed, ioError, &nulLine));
  if (!read) error = "cannot read the list " + list.path + ": " + (path ? ioError.message : why);
  return read;
}

// Whether the last name of `path` matches one of `masks`, as a folder search
// would find it. A file named on the command line or in a list is compacted
// only then: a Makefile or a script named by mistake keeps its indentation.
bool IsWebSourceName(const std::string& path, const std::string& masks) {
  size_t cut = path.find_last_of("\\/");
  size_t start = cut != std::string::npos ? cut + 1 : path.size() >= 2 && path[1] == ':' ? 2 : 0;
  return NameMatchesMasks(path.substr(start), masks);
}

// What --list-only says of a named path that is not there; empty when it is.
std::string WhyNotThere(const std::string& path) {
  TSearchRec rec;
  int code = platform::LookUpEntry(path, platform::faAnyFile, rec);
  if (code == 0) return {};
  if (code == platform::kErrorFileNotFound || code == platform::kErrorPathNotFound)
    return "No such file or directory";
  return "cannot be looked up";
}

}  // namespace

int main(int argc, char** argv) try {
  // A search's batch grows to megabytes in small pieces, and its vector moves
  // as it grows: the heap keeps 16 MiB to spare at its top, so what a move
  // frees is used again instead of going back to the system and faulting in
  // anew (a quarter of the pages and a tenth of the time of a 60,000-match
  // --list-only).
  mallopt(M_TOP_PAD, 16 << 20);
  cli::Options options;
  std::string error;
  if (!cli::ParseOptions(argc, argv, options, error)) return Usage(error);
  // Set before anything names a path: naming one builds the drive table,
  // which would remember the letters of new volumes on disk. The first
  // Windows-style path of a run that writes turns it on (EnginePath).
  platform::SetDriveLetterMemorySaved(false);
  runWrites = !options.WritesNothing();
  if (options.help) {
    std::cout << cli::UsageText();
    return 0;
  }
  if (options.version) {
    std::cout << "trimwell-cli " << TRIMWELL_VERSION << "\n";
    return 0;
  }
  if (options.drives) return cli::PrintDrives();
  cli::ProjectSettings project(options);
  if (cli::FiltersStandardInput(options)) {
    // Standard input is compacted by the rules its name's folder sets (the
    // current folder's without a name), and its name's .editorconfig section.
    std::string why;
    std::optional<std::string> named =
        EnginePath(options.stdinName.empty() ? "." : options.stdinName, why);
    CompressOptions compress;
    compress.keepBlocks = options.keepPre;
    compress.lineEnds = options.lineEnds;
    const cli::Options* inputOptions = &options;
    if (named && (!project.OptionsFor(*named, options.stdinName.empty(), inputOptions, error) ||
                  !project.ChooseForInput(options.stdinName.empty() ? "" : *named, *inputOptions,
                                          compress, error)))
      return ProjectFileError(error);
    project.TellEditorConfigChoices();
    return cli::FilterStandardInput(options, compress);
  }
  const int failed = options.Checks() ? kExitCheckTrouble : kExitFailures;

  std::vector<cli::BatchEntry> entries;
  // Paths, folders and lists that could not be read, or not whole: each
  // makes the run fail.
  int unread = 0;
  bool searched = false;
  PassedOver passed;
  // The folders the searches read that need no second read by the sweep.
  platform::FoldersReadPlain readPlain;
  std::vector<std::string> searchedFolders;  // for --output-dir's checks
  // Files named directly (not found by a search) that are left alone.
  int leftAlone = 0;
  // A file named directly joins the batch when it is there (for --list-only)
  // and its name is one the masks match (unless --any-name).
  auto addNamed = [&](const std::string& path, const std::string& shown,
                      const cli::Options& pathOptions) {
    if (options.listOnly) {
      if (std::string why = WhyNotThere(path); !why.empty()) {
        std::cerr << "trimwell-cli: " << ForStderr(shown) << ": " << why << "\n";
        ++unread;
        return;
      }
      // What a run would refuse before reading it is not listed either.
      if (platform::IoError refused; !platform::CheckReachable(path, refused)) {
        std::cerr << "trimwell-cli: " << ForStderr(shown)
                  << ": could not read: " << ForStderr(refused.message) << "\n";
        ++unread;
        return;
      }
    }
    if (!options.anyName && !IsWebSourceName(path, pathOptions.masks)) {
      if (!options.quiet)
        std::cerr << "trimwell-cli: " << ForStderr(shown)
                  << ": skipped: not a web source name; --any-name compacts it\n";
      ++leftAlone;
      return;
    }
    entries.push_back({nullptr, path, shown, cli::CopyName(path)});
  };
  // What the project's options file sets for a path, and the choices it and
  // .editorconfig make for the files it adds; its errors end the run before
  // anything is written.
  const cli::Options* pathOptions = &options;
  auto optionsFor = [&](const std::string& path, bool isFolder) {
    return project.OptionsFor(path, isFolder, pathOptions, error);
  };
  for (const std::string& arg : options.paths) {
    std::string why;
    if (std::optional<std::string> path = EnginePath(arg, why)) {
      bool isFolder = platform::IsFolder(*path);
      size_t before = entries.size();
      if (!optionsFor(*path, isFolder)) return ProjectFileError(error);
      if (!isFolder) {
        addNamed(*path, arg, *pathOptions);
      } else if (AddFolderMatches(arg, *path, *pathOptions, entries, passed, readPlain)) {
        searched = true;
        searchedFolders.push_back(*path);
      } else {
        return Usage("--mask: the masks are longer than " +
                     std::to_string(TFileSearch::kMaxSearchFile) + " characters");
      }
      if (!project.Choose(entries, before, *pathOptions, error)) return ProjectFileError(error);
    } else {
      std::cerr << "trimwell-cli: " << ForStderr(arg) << ": could not read: " << ForStderr(why)
                << "\n";
      ++unread;
    }
  }
  unread += static_cast<int>(passed.unsearchable.size());
  if (!passed.links.empty() && !options.quiet) {
    size_t links = passed.links.size();
    std::cerr << "trimwell-cli: passed over " << links << " symbolic link"
              << (links == 1 ? "" : "s") << "; --follow-links follows them\n";
  }
  for (const cli::ListFile& list : options.listFiles) {
    std::vector<std::string> listed;
    int64_t nulLine = 0;
    if (!ReadList(list, listed, nulLine, error)) return Usage(error);
    if (nulLine > 0) {
      // The line model ends the list at the NUL. The line it cuts would name
      // another file ("notes" of "notes\0.html"): only the lines before it
      // are used, and the run fails.
      std::cerr << "trimwell-cli: " << ForStderr(list.path) << ":" << nulLine
                << ": a NUL byte; this line and the rest of the list are not used (--list0 "
                   "reads NUL-separated lists)\n";
      listed.resize(std::min(listed.size(), static_cast<size_t>(nulLine - 1)));
      ++unread;
    }
    std::string why;
    for (const std::string& entry : listed) {
      if (!list.nulSeparated && IsBlank(entry)) continue;
      if (std::optional<std::string> entryPath = EnginePath(entry, why)) {
        size_t before = entries.size();
        if (!optionsFor(*entryPath, false)) return ProjectFileError(error);
        addNamed(*entryPath, entry, *pathOptions);
        if (!project.Choose(entries, before, *pathOptions, error)) return ProjectFileError(error);
      } else {
        std::cerr << "trimwell-cli: " << ForStderr(entry) << ": could not read: " << ForStderr(why)
                  << "\n";
        ++unread;
      }
    }
  }
  project.TellEditorConfigChoices();
  if (options.listOnly) {
    for (const cli::BatchEntry& entry : entries)
      std::cout << ForStdout(entry.display()) << (options.nullSeparated ? '\0' : '\n');
    std::cout << std::flush;
    int leftovers = cli::SweepAndTell(entries, false, options.quiet, false, &readPlain);
    return unread + leftovers ? kExitFailures : 0;
  }
  if (entries.empty()) {
    if (!searched && !leftAlone) return unread ? failed : Usage("no files given");
    if (!searched) return unread ? failed : 0;
    if (!options.quiet) std::cerr << "trimwell-cli: no matching files found; nothing to do.\n";
    return unread ? failed : 0;
  }

  if (!options.outputDir.empty()) {
    std::string why;
    std::optional<std::string> outputDir = EnginePath(options.outputDir, why);
    if (!outputDir) return Usage("--output-dir " + options.outputDir + ": " + why);
    return cli::CopyOut(options, *outputDir, std::move(entries), searchedFolders, unread);
  }
  cli::TerminalSettings settings;
  settings.assumeYes = options.yes;
  settings.dryRun = options.dryRun || options.Checks();
  settings.quiet = options.quiet;
  settings.verbose = options.verbose;
  settings.check = options.Checks();
  settings.diff = options.diff;
  settings.inputTaken =
      std::any_of(options.listFiles.begin(), options.listFiles.end(),
                  [](const cli::ListFile& list) { return list.path == cli::kStandardStreams; });
  CompressOptions compress;
  compress.dryRun = settings.dryRun;
  compress.keepBlocks = options.keepPre;
  compress.lineEnds = options.lineEnds;
  // Without --keep-pre, a run tells which files lose, or how many lost,
  // the indentation of their <pre> blocks and the like (the window leaves
  // out the files whose project keeps them).
  compress.noticeBlocks = !options.Checks() && !options.quiet;
  std::unique_ptr<cli::TerminalWindow> shownWindow =
      options.diff ? std::make_unique<cli::DiffWindow>(std::move(entries), settings, compress)
                   : std::make_unique<cli::TerminalWindow>(std::move(entries), settings);
  cli::TerminalWindow& window = *shownWindow;
  try {
    if (!cli::CompressAllParallel(window, options.jobs, compress)) {
      if (window.refusedUnasked())
        std::cerr << "trimwell-cli: refusing to compress without confirmation: "
                  << ForStderr(window.whyUnasked())
                  << ". Pass --yes to confirm that every file is HTML based.\n";
      else
        std::cerr << "trimwell-cli: not confirmed; nothing was changed.\n";
      return kExitUsage;
    }
  } catch (const std::bad_alloc&) {
    std::cerr << "trimwell-cli: not enough memory; the run stopped here\n";
    return failed;
  } catch (const std::exception& e) {
    std::cerr << "trimwell-cli: " << ForStderr(e.what()) << "\n";
    return failed;
  }
  if (int signal = platform::PendingInterrupt()) return platform::InterruptExitStatus(signal);
  if (window.failures() + unread + window.leftovers() > 0) return failed;
  return options.Checks() && window.wouldRewrite() > 0 ? kExitWouldRewrite : 0;
} catch (const std::bad_alloc&) {
  // Before the run (a search, a list): nothing was changed.
  std::cerr << "trimwell-cli: not enough memory; nothing was changed\n";
  return kExitFailures;
}
