#include "cli/cli_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace trimwell::cli {

std::string UsageText() {
  return std::string(
             "Usage: trimwell-cli [options] PATH...\n"
             "   or: trimwell-cli [options] -\n"
             "Compacts HTML, ASP, PHP and CFM files in place: every line loses its\n"
             "leading whitespace, empty lines go, every line then ends in CR LF\n"
             "(--line-ends changes that), and a file is rewritten only when it gets\n"
             "shorter. PATH may be a host path (/home/ann/site/index.html) or a\n"
             "Windows-style one (C:\\home\\ann\\site\\index.html). A folder is searched,\n"
             "with the folders below it, for the names that match the masks; its\n"
             "matches join the batch in the order found, and matches that are folders\n"
             "are skipped. Symbolic links met in a folder are passed over (a folder\n"
             "named on the command line may be one). A file named on the command line\n"
             "or in a list is compacted only when its name matches the masks too;\n"
             "others are left alone with a word (--any-name compacts them).\n"
             "\n"
             "With - as the only path, the text on standard input is compacted to\n"
             "standard output: the compacted text when it is shorter, else the input\n"
             "as it came; no file is touched and no question asked, and messages go\n"
             "to standard error. Input that is never compacted (a NUL byte, ISO-2022\n"
             "escape or shift bytes, 2 GiB or more) passes through unchanged, with a\n"
             "line on standard error and exit status 1.\n"
             "\n"
             "Options:\n"
             "  --list FILE    add the entries of a filename list (one path per line);\n"
             "                 a NUL byte in it is an error: the line it is on and the\n"
             "                 lines after it are not used\n"
             "  --list0 FILE   add the entries of a list of NUL-separated paths (as\n"
             "                 find -print0 and --list-only -0 write them);\n"
             "                 FILE - (for --list too) reads the list from standard\n"
             "                 input\n"
             "  --mask MASKS   what folders are searched for, masks separated by \";\"\n"
             "                 (\"*\" any run of characters, \"?\" any one, case\n"
             "                 ignored), default \"") +
         kDefaultMasks +
         "\"\n"
         "  --exclude MASK\n"
         "                 pass over the files and folders met in a folder search\n"
         "                 whose name matches MASK (one name, no \"/\"; \"*\" and\n"
         "                 \"?\" as in --mask, case ignored); repeat it for more:\n"
         "                 --exclude node_modules --exclude .git. None by default\n"
         "  --stdin-name NAME\n"
         "                 with -: the name that messages give the input\n"
         "  --any-name     compact the files named on the command line or in a\n"
         "                 list whatever their names (not only the masks' matches)\n"
         "  --no-recurse   search only the given folders, not the folders below them\n"
         "  --follow-links\n"
         "                 report linked files and search linked folders too\n"
         "  --list-only    print the files that would be compacted, one per line,\n"
         "                 and do nothing else; a path that is missing is said\n"
         "                 so on standard error, and the exit status is 1\n"
         "  -0, --null     with --list-only: end each path with a NUL byte, not a\n"
         "                 line break (for xargs -0 and --list0)\n"
         "  --dry-run      report what would be saved; write nothing\n"
         "  --check        write nothing; print the files that would be rewritten,\n"
         "                 one per line, and exit as diff does: 0 when none would\n"
         "                 be, 1 when some would be, 2 when a file could not be\n"
         "                 read, searched or checked, or is not compact but would\n"
         "                 be left so (hard links, in use, immutable, metadata a\n"
         "                 rewrite could not keep; not for read-only files and\n"
         "                 those never rewritten: NUL bytes, 2 GiB, ISO-2022\n"
         "                 text, names the masks do not match)\n"
         "                 (no question asked)\n"
         "  --diff         write nothing; print a unified diff of what a run would\n"
         "                 change: headers \"--- PATH\" and \"+++ PATH\" as given (a\n"
         "                 folder's matches under it), the text as compacted with\n"
         "                 the --line-ends and --keep-pre given; exit status as\n"
         "                 with --check. For relative paths without .. to regular\n"
         "                 files, patch -p0 in the same folder writes the bytes a\n"
         "                 run would; for other paths a line on standard error\n"
         "                 says it will not apply. Not with - (standard input)\n"
         "  -v, --verbose  after the run, print a line per file, in list order:\n"
         "                 its path, its size before and after, and what happened\n"
         "                 (rewritten, not shorter, skipped or failed, and why)\n"
         "  --keep-pre     keep the lines inside <pre> and <textarea> elements and\n"
         "                 PHP heredoc and nowdoc strings as they are (see below)\n"
         "  --line-ends=crlf|lf|keep\n"
         "                 how every rewritten line ends: crlf CR LF (the default),\n"
         "                 lf LF, keep as the file's first line ends (LF, CR LF or\n"
         "                 CR; LF when it has no line end). A file is rewritten\n"
         "                 only when it gets shorter with these line ends\n"
         "  --output-dir DIR\n"
         "                 write compacted copies into DIR and leave the files\n"
         "                 read as they are: a folder's matches at their paths\n"
         "                 below it, a file named directly or listed under its\n"
         "                 own name; folders are made as needed, and a file that\n"
         "                 is not made shorter (or is never compacted) is copied\n"
         "                 as it is, with its mode, times and attributes (its\n"
         "                 owner when run as root). Two files for one copy, DIR\n"
         "                 inside a folder searched, or a copy that would land\n"
         "                 on a file read are usage errors, before anything is\n"
         "                 written. Symbolic links in DIR are replaced, never\n"
         "                 followed. No question asked\n"
         "  --jobs N       work on N files at a time (default " +
         std::to_string(kDefaultJobs) +
         "); 1 works on the\n"
         "                 files one after another; output keeps the list's order\n"
         "  -y, --yes      confirm that every file is HTML based (no question asked)\n"
         "  -q, --quiet    print nothing but errors\n"
         "  --drives       print the drives, one a line: letter, type, label or\n"
         "                 network name, and the host folder it stands for\n"
         "                 (tab-separated); paths like E:\\site mean that folder\n"
         "  -h, --help     show this text\n"
         "  --version      show the version\n"
         "Short options may be given together: -0v is -0 -v.\n"
         "--dry-run, --check, --diff, --list-only and --drives write no file at\n"
         "all, also not the drive letter memory\n"
         "(~/.config/trimwell/drive-letters).\n"
         "\n"
         "With --keep-pre, a block starts after the line that holds its opening\n"
         "tag (<pre ...> or <textarea ...>, any letter case, attributes allowed) or\n"
         "its heredoc opener (<<<ID, <<<\"ID\" or <<<'ID' ending the line); that line\n"
         "is compacted as usual. The lines after it, up to and including the line\n"
         "with the closing tag or the closing identifier (also indented), keep their\n"
         "leading whitespace, and empty ones are kept; their line ends still become\n"
         "those of --line-ends. <pre> blocks nest; a heredoc or nowdoc opener\n"
         "opens its block inside any other block too; a block never closed runs\n"
         "to the end of the\n"
         "file. Without --keep-pre, --dry-run and --verbose name the files whose\n"
         "indentation inside such blocks will be lost, and a run that writes ends\n"
         "with a line that counts the files that lost it.\n"
         "\n"
         "A file whose compacted text starts with #! is a script: it gets LF line\n"
         "ends where CR LF would be written (its first line would name a program\n"
         "ending in CR, which does not run).\n"
         "\n"
         "Files holding a NUL byte, and files whose compaction would strip an\n"
         "ESC, SO or SI byte at a line's start (ISO-2022 text), are left alone.\n"
         "Blank lines in a filename list are skipped. On a terminal, control\n"
         "bytes in file names are shown as \\xHH.\n"
         "\n"
         "Temporary files that a killed run left beside the files\n"
         "(.trimwell-new-text-*.tmp) are removed by a run that writes when they\n"
         "hold only Trimwell's new text, or a file's old text whose compaction is\n"
         "what a file beside them holds now. The others stay and are listed on\n"
         "standard error, also with --quiet; --dry-run, --check, --diff\n"
         "and --list-only remove none.\n"
         "\n"
         "Exit status: 0 done, 1 some files could not be read, searched or\n"
         "replaced, a --list held a NUL byte, or temporary files of a killed\n"
         "run stay, 2 usage error, missing list file, or not confirmed; 130,\n"
         "143 or 129 stopped by Ctrl-C, SIGTERM or SIGHUP after the file in\n"
         "hand; a read still pending then (a file that blocks) is not waited\n"
         "for, unless it is stuck in the kernel (a hard network mount, a failing\n"
         "disk), which nothing but the end of that wait can stop. With --check\n"
         "and --diff: 0 nothing to rewrite, 1 some file would be rewritten, 2 a\n"
         "file could not be read, searched or checked, a --list held a NUL byte,\n"
         "temporary files of a killed run stay, or a usage error.\n";
}

namespace {

// The options that take no value, long and short.
bool SetFlag(const std::string& arg, Options& options) {
  struct Flag {
    const char* name;
    const char* shortName;
    bool Options::*field;
    bool value;
  };
  static constexpr Flag kFlags[] = {
      {"--no-recurse", nullptr, &Options::recurse, false},
      {"--follow-links", nullptr, &Options::followLinks, true},
      {"--list-only", nullptr, &Options::listOnly, true},
      {"--null", "-0", &Options::nullSeparated, true},
      {"--dry-run", nullptr, &Options::dryRun, true},
      {"--check", nullptr, &Options::check, true},
      {"--diff", nullptr, &Options::diff, true},
      {"--verbose", "-v", &Options::verbose, true},
      {"--keep-pre", nullptr, &Options::keepPre, true},
      {"--any-name", nullptr, &Options::anyName, true},
      {"--yes", "-y", &Options::yes, true},
      {"--quiet", "-q", &Options::quiet, true},
      {"--drives", nullptr, &Options::drives, true},
      {"--help", "-h", &Options::help, true},
      {"--version", nullptr, &Options::version, true},
  };
  for (const Flag& flag : kFlags) {
    if (arg == flag.name || (flag.shortName && arg == flag.shortName)) {
      options.*flag.field = flag.value;
      return true;
    }
  }
  return false;
}

constexpr const char* kLongOptions[] = {
    "--list",      "--list0",   "--mask",       "--no-recurse", "--follow-links", "--list-only",
    "--null",      "--dry-run", "--check",      "--verbose",    "--keep-pre",     "--any-name",
    "--jobs",      "--yes",     "--quiet",      "--drives",     "--help",         "--version",
    "--line-ends", "--exclude", "--stdin-name", "--output-dir", "--diff",
};

// How many single-character edits turn `a` into `b`.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// "; did you mean --check?" for an unknown long option a typo away from a
// known one (its value, after "=", left out); empty when none is that close.
std::string Suggestion(const std::string& arg) {
  std::string name = arg.substr(0, arg.find('='));
  if (name.rfind("--", 0) != 0) return {};
  const char* best = nullptr;
  size_t bestDistance = 3;  // at most two edits
  for (const char* known : kLongOptions) {
    size_t distance = EditDistance(name, known);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = known;
    }
  }
  return best ? std::string("; did you mean ") + best + "?" : std::string();
}

// The options that take a value, as "--name VALUE" or "--name=VALUE", and
// what the value is, for the message when it is missing.
struct ValueOption {
  const char* name;
  const char* needs;
};
constexpr ValueOption kValueOptions[] = {
    {"--list", "a file name"},     {"--list0", "a file name"},
    {"--mask", "a list of masks"}, {"--line-ends", "crlf, lf or keep"},
    {"--exclude", "a name mask"},  {"--stdin-name", "a name"},
    {"--jobs", "a number"},        {"--output-dir", "a folder"},
};

const ValueOption* ValueOptionOf(const std::string& arg) {
  for (const ValueOption& option : kValueOptions) {
    std::string name = option.name;
    if (arg == name || arg.rfind(name + "=", 0) == 0) return &option;
  }
  return nullptr;
}

// Takes the value of the option `name`; false with `error` set when it is
// not one the option takes.
bool SetValue(const std::string& name, const std::string& value, Options& options,
              std::string& error) {
  if (name == "--list" || name == "--list0") {
    options.listFiles.push_back({value, name == "--list0"});
  } else if (name == "--mask") {
    options.masks = value;
  } else if (name == "--line-ends") {
    if (value == "crlf") {
      options.lineEnds = LineEndChoice::CrLf;
    } else if (value == "lf") {
      options.lineEnds = LineEndChoice::Lf;
    } else if (value == "keep") {
      options.lineEnds = LineEndChoice::Keep;
    } else {
      error = "--line-ends needs crlf, lf or keep, not \"" + value + "\"";
      return false;
    }
  } else if (name == "--exclude") {
    if (value.empty() || value.find_first_of("/\\") != std::string::npos) {
      error = "--exclude takes the mask of one name, not \"" + value + "\"";
      return false;
    }
    options.excludes.push_back(value);
  } else if (name == "--output-dir") {
    if (value.empty()) {
      error = "--output-dir needs a folder";
      return false;
    }
    options.outputDir = value;
  } else if (name == "--stdin-name") {
    options.stdinName = value;
  } else if (name == "--jobs") {
    int jobs = 0;
    auto [end, failed] = std::from_chars(value.data(), value.data() + value.size(), jobs);
    if (failed != std::errc() || end != value.data() + value.size() || jobs < 1) {
      error = "--jobs needs a whole number of 1 or more, not \"" + value + "\"";
      return false;
    }
    options.jobs = jobs;
  }
  return true;
}

}  // namespace

bool LooksWindowsStyle(const std::string& path) {
  if (!path.empty() && path[0] == '/') return false;
  return path.find('\\') != std::string::npos ||
         (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':');
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  bool onlyPaths = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (onlyPaths || arg.empty() || arg[0] != '-' || arg == "-") {
      options.paths.push_back(arg);
    } else if (arg == "--") {
      onlyPaths = true;
    } else if (const ValueOption* option = ValueOptionOf(arg)) {
      std::string name = option->name;
      std::string value;
      if (arg == name) {
        if (i + 1 >= argc) {
          error = name + " needs " + option->needs;
          return false;
        }
        value = argv[++i];
      } else {
        value = arg.substr(name.size() + 1);
      }
      if (!SetValue(name, value, options, error)) return false;
    } else if (!SetFlag(arg, options)) {
      if (arg[1] == '-' || arg.size() == 2) {
        error = "unknown option " + arg + Suggestion(arg);
        return false;
      }
      // Short flags given together: -0v is -0 -v.
      for (size_t k = 1; k < arg.size(); ++k) {
        if (!SetFlag(std::string("-") + arg[k], options)) {
          error = std::string("unknown option -") + arg[k] + " in " + arg;
          return false;
        }
      }
    }
  }
  if (options.drives && (!options.paths.empty() || !options.listFiles.empty())) {
    error = "--drives takes no paths";
    return false;
  }
  if (options.verbose && options.quiet) {
    error = "--verbose and --quiet contradict each other";
    return false;
  }
  if (options.check && (options.verbose || options.listOnly)) {
    error = std::string("--check prints its own list; it does not go with ") +
            (options.verbose ? "--verbose" : "--list-only");
    return false;
  }
  auto isStdin = [](const std::string& path) { return path == kStandardStreams; };
  bool stdinPath = std::any_of(options.paths.begin(), options.paths.end(), isStdin);
  if (stdinPath && (options.paths.size() > 1 || !options.listFiles.empty())) {
    error = "- (standard input) must be the only path, without --list";
    return false;
  }
  if (std::count_if(options.listFiles.begin(), options.listFiles.end(),
                    [&](const ListFile& list) { return isStdin(list.path); }) > 1) {
    error = "standard input can be read as one list only";
    return false;
  }
  if (options.diff && (options.check || options.dryRun || options.verbose || options.listOnly)) {
    error = std::string("--diff prints the diff alone; it does not go with ") +
            (options.check     ? "--check"
             : options.dryRun  ? "--dry-run"
             : options.verbose ? "--verbose"
                               : "--list-only");
    return false;
  }
  if (FiltersStandardInput(options) &&
      (options.listOnly || options.check || options.dryRun || options.diff)) {
    error = std::string("- writes its result to standard output; it does not go with ") +
            (options.listOnly ? "--list-only"
             : options.check  ? "--check"
             : options.diff   ? "--diff"
                              : "--dry-run");
    return false;
  }
  if (!options.outputDir.empty() && (stdinPath || options.listOnly || options.check ||
                                     options.dryRun || options.diff || options.drives)) {
    error = std::string("--output-dir writes copies; it does not go with ") +
            (stdinPath          ? "- (standard input)"
             : options.listOnly ? "--list-only"
             : options.check    ? "--check"
             : options.dryRun   ? "--dry-run"
             : options.diff     ? "--diff"
                                : "--drives");
    return false;
  }
  if (!options.stdinName.empty() && !FiltersStandardInput(options)) {
    error = "--stdin-name goes with - as the only path";
    return false;
  }
  if (options.nullSeparated && !options.listOnly) {
    error = "-0 (--null) goes with --list-only";
    return false;
  }
  return true;
}

}  // namespace trimwell::cli
