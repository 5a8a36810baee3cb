#include "cli/cli_options.h"

#include <charconv>
#include <cstring>

namespace trimwell::cli {

std::string UsageText() {
  return std::string(
             "Usage: trimwell-cli [options] PATH...\n"
             "Compacts HTML, ASP, PHP and CFM files in place: every line loses its\n"
             "leading whitespace, empty lines go, and a file is rewritten only when it\n"
             "gets shorter. PATH may be a host path (/home/ann/site/index.html) or a\n"
             "Windows-style one (C:\\home\\ann\\site\\index.html). A folder is searched,\n"
             "with the folders below it, for the names that match the masks; its\n"
             "matches join the batch in the order found, and matches that are folders\n"
             "are skipped. Symbolic links met in a folder are passed over (a folder\n"
             "named on the command line may be one).\n"
             "\n"
             "Options:\n"
             "  --list FILE    add the entries of a filename list (one path per line);\n"
             "                 a NUL byte in it is an error: the line it is on and the\n"
             "                 lines after it are not used\n"
             "  --list0 FILE   add the entries of a list of NUL-separated paths (as\n"
             "                 find -print0 and --list-only -0 write them)\n"
             "  --mask MASKS   what folders are searched for, masks separated by \";\"\n"
             "                 (\"*\" any run of characters, \"?\" any one, case\n"
             "                 ignored), default \"") +
         kDefaultMasks +
         "\"\n"
         "  --no-recurse   search only the given folders, not the folders below them\n"
         "  --follow-links\n"
         "                 report linked files and search linked folders too\n"
         "  --list-only    print the files that would be compacted, one per line,\n"
         "                 and do nothing else\n"
         "  -0, --null     with --list-only: end each path with a NUL byte, not a\n"
         "                 line break (for xargs -0 and --list0)\n"
         "  --dry-run      report what would be saved; write nothing\n"
         "  --check        write nothing; print the files that would be rewritten,\n"
         "                 one per line, and exit as diff does: 0 when none would\n"
         "                 be, 1 when some would be, 2 when a file could not be\n"
         "                 read, searched or checked (no question asked)\n"
         "  -v, --verbose  after the run, print a line per file, in list order:\n"
         "                 its path, its size before and after, and what happened\n"
         "                 (rewritten, not shorter, skipped or failed, and why)\n"
         "  --keep-pre     keep the lines inside <pre> and <textarea> elements and\n"
         "                 PHP heredoc and nowdoc strings as they are (see below)\n"
         "  --jobs N       work on N files at a time (default " +
         std::to_string(kDefaultJobs) +
         "); 1 works on the\n"
         "                 files one after another; output keeps the list's order\n"
         "  --yes          confirm that every file is HTML based (no question asked)\n"
         "  --quiet        print nothing but errors\n"
         "  --drives       print the drives, one a line: letter, type, label or\n"
         "                 network name, and the host folder it stands for\n"
         "                 (tab-separated); paths like E:\\site mean that folder\n"
         "  --help         show this text\n"
         "  --version      show the version\n"
         "\n"
         "With --keep-pre, a block starts after the line that holds its opening\n"
         "tag (<pre ...> or <textarea ...>, any letter case, attributes allowed) or\n"
         "its heredoc opener (<<<ID, <<<\"ID\" or <<<'ID' ending the line); that line\n"
         "is compacted as usual. The lines after it, up to and including the line\n"
         "with the closing tag or the closing identifier (also indented), keep their\n"
         "leading whitespace, and empty ones are kept; their line ends still become\n"
         "CR LF. <pre> blocks nest; a heredoc or nowdoc opener opens its block\n"
         "inside any other block too; a block never closed runs to the end of the\n"
         "file. Without --keep-pre, --dry-run and --verbose name the files whose\n"
         "indentation inside such blocks will be lost, and a run that writes ends\n"
         "with a line that counts the files that lost it.\n"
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
         "standard error, also with --quiet; --dry-run, --check and --list-only\n"
         "remove none.\n"
         "\n"
         "Exit status: 0 done, 1 some files could not be read, searched or\n"
         "replaced, a --list held a NUL byte, or temporary files of a killed\n"
         "run stay, 2 usage error, missing list file, or not confirmed; 130,\n"
         "143 or 129 stopped by Ctrl-C, SIGTERM or SIGHUP after the file in\n"
         "hand; a read still pending then (a file that blocks) is not waited\n"
         "for, unless it is stuck in the kernel (a hard network mount, a failing\n"
         "disk), which nothing but the end of that wait can stop. With --check:\n"
         "0 nothing to rewrite, 1 some file would be rewritten, 2 a file could\n"
         "not be read, searched or checked, a --list held a NUL byte, temporary\n"
         "files of a killed run stay, or a usage error.\n";
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  bool onlyPaths = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (onlyPaths || arg.empty() || arg[0] != '-' || arg == "-") {
      options.paths.push_back(arg);
    } else if (arg == "--") {
      onlyPaths = true;
    } else if (arg == "--list" || arg.rfind("--list=", 0) == 0 || arg == "--list0" ||
               arg.rfind("--list0=", 0) == 0) {
      bool nulSeparated = arg.rfind("--list0", 0) == 0;
      std::string name = nulSeparated ? "--list0" : "--list";
      if (arg == name) {
        if (i + 1 >= argc) {
          error = name + " needs a file name";
          return false;
        }
        options.listFiles.push_back({argv[++i], nulSeparated});
      } else {
        options.listFiles.push_back({arg.substr(name.size() + 1), nulSeparated});
      }
    } else if (arg == "--mask" || arg.rfind("--mask=", 0) == 0) {
      if (arg == "--mask") {
        if (i + 1 >= argc) {
          error = "--mask needs a list of masks";
          return false;
        }
        options.masks = argv[++i];
      } else {
        options.masks = arg.substr(std::strlen("--mask="));
      }
    } else if (arg == "--jobs" || arg.rfind("--jobs=", 0) == 0) {
      std::string count;
      if (arg == "--jobs") {
        if (i + 1 >= argc) {
          error = "--jobs needs a number";
          return false;
        }
        count = argv[++i];
      } else {
        count = arg.substr(std::strlen("--jobs="));
      }
      int jobs = 0;
      auto [end, failed] = std::from_chars(count.data(), count.data() + count.size(), jobs);
      if (failed != std::errc() || end != count.data() + count.size() || jobs < 1) {
        error = "--jobs needs a whole number of 1 or more, not \"" + count + "\"";
        return false;
      }
      options.jobs = jobs;
    } else if (arg == "--no-recurse") {
      options.recurse = false;
    } else if (arg == "--follow-links") {
      options.followLinks = true;
    } else if (arg == "--list-only") {
      options.listOnly = true;
    } else if (arg == "-0" || arg == "--null") {
      options.nullSeparated = true;
    } else if (arg == "--dry-run") {
      options.dryRun = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--verbose" || arg == "-v") {
      options.verbose = true;
    } else if (arg == "--keep-pre") {
      options.keepPre = true;
    } else if (arg == "--yes" || arg == "-y") {
      options.yes = true;
    } else if (arg == "--quiet" || arg == "-q") {
      options.quiet = true;
    } else if (arg == "--drives") {
      options.drives = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      error = "unknown option " + arg;
      return false;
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
  if (options.nullSeparated && !options.listOnly) {
    error = "-0 (--null) goes with --list-only";
    return false;
  }
  return true;
}

}  // namespace trimwell::cli
