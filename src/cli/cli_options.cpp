/*
 * Turns the words of a command line, or single long options handed over one at a time, into an
 * Options record. ParseOptions sorts each word into a path, an option with a value or a flag, and
 * checks which choices exclude one another only after the last word, so those checks do not depend
 * on the order of the words. ParseOneOption uses the same tables and setters but makes none of
 * these checks between options. Both stop at the first error and leave in the record what was set
 * before it, so the record is complete only when they return true.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace trimwell::cli {

namespace {

// The options that take no value, long and short.
bool SetFlag(const std::string& arg, Options& options) {
  struct Flag {
    const char* name;
    const char* shortName;
    bool Options::*field;
    bool value;
  };
  // Two names may share a field, as --keep-pre and --keep-meaning do. The stored value is part of
  // the row because --no-recurse has to clear its field, not set it.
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
      {"--keep-meaning", nullptr, &Options::keepPre, true},
      {"--any-name", nullptr, &Options::anyName, true},
      {"--no-config", nullptr, &Options::noConfig, true},
      {"--yes", "-y", &Options::yes, true},
      {"--quiet", "-q", &Options::quiet, true},
      {"--drives", nullptr, &Options::drives, true},
      {"--help", "-h", &Options::help, true},
      {"--version", nullptr, &Options::version, true},
  };
  for (const Flag& flag : kFlags) {
    // The null test comes first because comparing a std::string with a null pointer is undefined.
    if (arg == flag.name || (flag.shortName && arg == flag.shortName)) {
      options.*flag.field = flag.value;
      return true;
    }
  }
  return false;
}

// Read by Suggestion alone: an option added to kFlags or kValueOptions is accepted without a row
// here, but is never offered for a typo.
constexpr const char* kLongOptions[] = {
    "--list",       "--list0",      "--mask",    "--no-recurse", "--follow-links",
    "--list-only",  "--null",       "--dry-run", "--check",      "--verbose",
    "--keep-pre",   "--any-name",   "--jobs",    "--yes",        "--quiet",
    "--drives",     "--help",       "--version", "--line-ends",  "--exclude",
    "--stdin-name", "--output-dir", "--diff",    "--no-config",  "--keep-meaning",
};

// How many single-character edits turn `a` into `b`.
size_t EditDistance(const std::string& a, const std::string& b) {
  // One row of the usual edit table is enough: after round i, row[j] is the distance between the
  // first i characters of a and the first j of b. The starting row is for an empty a, where j
  // insertions are needed.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Kept before it is overwritten, since the next column needs the previous round's value as
      // its diagonal.
      size_t above = row[j];
      // The cheapest of dropping a character of a, inserting one of b, or pairing the two, which
      // costs 1 only when they differ.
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
    // Strictly less, so the earlier row wins a tie: --list1 is one edit from both --list and
    // --list0, and --list is offered.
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
    // The "=" in the prefix keeps --list from claiming --list0=x or --list-only.
    if (arg == name || arg.rfind(name + "=", 0) == 0) return &option;
  }
  return nullptr;
}

// Takes the value of the option `name`; false with `error` set when it is
// not one the option takes.
bool SetValue(const std::string& name, const std::string& value, Options& options,
              std::string& error) {
  if (name == "--list" || name == "--list0") {
    // Lists add up when the option is repeated, while a second --mask replaces the first.
    options.listFiles.push_back({value, name == "--list0"});
  } else if (name == "--mask") {
    options.masks = value;
    options.masksGiven = true;
  } else if (name == "--line-ends") {
    options.lineEndsGiven = true;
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
    // An empty folder is refused here because ParseOptions takes an empty outputDir to mean that
    // the option was not given.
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
    // from_chars stops at the first character that is no digit, so the end is compared too: "4x"
    // parses as 4 but is refused. An empty or too large value sets the error code, and "0" and
    // "-2" fail the last test.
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
  // The cast is needed because isalpha is undefined for negative values, which a plain char of a
  // UTF-8 name can have.
  return path.find('\\') != std::string::npos ||
         (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':');
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  bool onlyPaths = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // The empty test guards arg[0], and a lone "-" counts as a path, so every word that gets past
    // this branch has at least two characters.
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
        // The next word is taken whatever it looks like: after "--mask --quiet" the mask is
        // "--quiet".
        value = argv[++i];
      } else {
        // Skips the name and its "=": for "--jobs=4" that is 7 characters, leaving "4". Nothing
        // after the "=" gives an empty value, which SetValue judges.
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
        // Only flags can be grouped, as no option with a value has a short name. For -vx, -v is
        // already set when -x is refused.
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
  // Standard input can be read through only once, so a second list from it would find nothing
  // left. One such list may stand beside ordinary paths.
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
  // With --check, standard input is checked (a staged text through a pipe).
  if (FiltersStandardInput(options) && (options.listOnly || options.dryRun || options.diff)) {
    error = std::string("- writes its result to standard output; it does not go with ") +
            (options.listOnly ? "--list-only"
             : options.diff   ? "--diff"
                              : "--dry-run");
    return false;
  }
  if (!options.outputDir.empty() && (stdinPath || options.listOnly || options.check ||
                                     options.dryRun || options.diff || options.drives)) {
    // The cases follow the order of the test above, so --drives is what remains when none of the
    // others holds.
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

bool ParseOneOption(const std::string& option, const std::string* value, Options& options,
                    std::string& error) {
  // Short names such as -v and a bare "--" stop here.
  if (option.rfind("--", 0) != 0 || option.size() == 2) {
    error = "not a long option: " + option;
    return false;
  }
  if (const ValueOption* known = ValueOptionOf(option)) {
    std::string name = known->name;
    // The value is already joined on with "=", so one given apart would be a second.
    if (option != name) {
      if (value) {
        error = name + " takes one value";
        return false;
      }
      return SetValue(name, option.substr(name.size() + 1), options, error);
    }
    if (!value) {
      error = name + " needs " + known->needs;
      return false;
    }
    return SetValue(name, *value, options, error);
  }
  // Cut at "=" so that "--check=1" is recognized as --check and told that it takes no value, not
  // that it is unknown.
  std::string name = option.substr(0, option.find('='));
  if (!SetFlag(name, options)) {
    error = "unknown option " + option + Suggestion(option);
    return false;
  }
  // The flag has been set by now, even when this refuses it.
  if (name != option || value) {
    error = name + " takes no value";
    return false;
  }
  return true;
}

}  // namespace trimwell::cli
