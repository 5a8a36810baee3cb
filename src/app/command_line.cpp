/*
 * Sorts the program's arguments into Qt's options and paths in one pass, using fixed tables of
 * option names. The pass returns at the first argument that settles the action, so the lists
 * gathered by then may be partial. The resulting CommandLine is then turned either into terminal
 * output with an exit status or into nothing, which means the start goes on. For a start,
 * QtArguments makes its own writable copy of Qt's share of the arguments.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace trimwell {

namespace {

constexpr const char* kHelp =
    "Usage: trimwell [OPTION]... [--] [FILE | FOLDER]...\n"
    "\n"
    "The desktop program of Trimwell: it makes HTML, ASP, PHP and CFM files\n"
    "smaller in place (every line loses its leading whitespace, and the lines\n"
    "that become empty are dropped). It needs a graphical session. For scripts,\n"
    "build pipelines and machines without a display, trimwell-cli --help shows\n"
    "the command-line program.\n"
    "\n"
    "Each FILE given is added to the file list when the main window opens; each\n"
    "FOLDER is searched as Add Directory searches it, with the file masks and\n"
    "the sub-directories choice that Add Directory last used.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "  --         end the options: every argument after it is a file or folder\n"
    "\n"
    "Qt's own options (-style, -platform, -display and the others) work as in\n"
    "every Qt program.\n";

// Qt's own options, as its application object reads them: those that take
// the next argument as their value, those that may carry it after "=", and
// those that take none. Qt reads each with one dash or two.
constexpr std::array<std::string_view, 17> kQtValueOptions = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "geometry",
    "qwindowicon",
    "icon",
    "qwindowtitle",
    "title",
    "session",
    "style",
    "stylesheet",
    "display",
    "name",
    "visual",
    "qmljsdebugger",
};
// Each name here is also in kQtValueOptions, so "-style fusion" and "-style=fusion" both pass.
// "-platform=xcb" is refused as unknown, since "platform" is missing here.
constexpr std::array<std::string_view, 3> kQtJoinedOptions = {"style", "stylesheet",
                                                              "qmljsdebugger"};
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "testability", "widgetcount",
                                                      "nograb", "dograb"};

template <size_t N>
bool Among(const std::array<std::string_view, N>& names, std::string_view name) {
  // The match is exact and minds case: "-Style" is not found.
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The option's name without its one or two leading dashes.
std::string_view QtName(std::string_view arg) {
  // Needs an argument that starts with a dash; ReadCommandLine has already sent the others to the
  // paths. Two dashes at most go, so "---style" becomes "-style" and matches no table.
  arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
  return arg;
}

// Whether `arg` is a Qt option with its value after "=" ("-style=fusion").
bool IsJoinedQtOption(std::string_view arg) {
  std::string_view name = QtName(arg);
  size_t equals = name.find('=');
  return equals != std::string_view::npos && Among(kQtJoinedOptions, name.substr(0, equals));
}

// The text with every control byte written as \xNN, so that an argument
// cannot move the terminal's cursor or change its colours.
std::string Printable(const std::string& text) {
  std::string out;
  // Read as unsigned, since bytes from 0x80 up would be negative in a signed char and the UTF-8 of
  // a file name would be escaped too.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      // Room for the four characters of, say, \x1B and the closing NUL.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  line.qtArguments.push_back(argc > 0 && argv[0] ? argv[0] : "trimwell");
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options || arg == "-" || !arg.starts_with("-")) {
      line.paths.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options = false;
    } else if (arg == "--help") {
      line.action = CommandLine::Action::Help;
      return line;
    } else if (arg == "--version") {
      line.action = CommandLine::Action::Version;
      return line;
    } else if (Among(kQtFlags, QtName(arg)) || IsJoinedQtOption(arg)) {
      line.qtArguments.emplace_back(arg);
    } else if (Among(kQtValueOptions, QtName(arg))) {
      // The next argument is taken whatever it looks like: in "-title --help" the title is
      // "--help" and no help is shown. Only a missing one is refused.
      if (i + 1 == argc) {
        line.action = CommandLine::Action::Refuse;
        line.error = "option " + std::string(arg) + " needs a value";
        return line;
      }
      line.qtArguments.emplace_back(arg);
      line.qtArguments.emplace_back(argv[++i]);
    } else {
      line.action = CommandLine::Action::Refuse;
      line.error = "unknown option " + std::string(arg);
      return line;
    }
  }
  return line;
}

std::optional<int> AnswerOnTerminal(const CommandLine& line, const char* version) {
  switch (line.action) {
    case CommandLine::Action::Start:
      return std::nullopt;
    case CommandLine::Action::Help:
      std::fputs(kHelp, stdout);
      // Output may sit in the buffer until here, so a full disk may show only when it is flushed.
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Action::Version:
      std::printf("trimwell %s\n", version);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Action::Refuse:
      std::fprintf(stderr, "trimwell: %s\nTry 'trimwell --help'.\n", Printable(line.error).c_str());
      return 2;
  }
  return 2;
}

QtArguments::QtArguments(const CommandLine& line) : strings_(line.qtArguments) {
  // The pointers lead into strings_, which must not grow or change afterwards: a reallocation
  // would leave them dangling.
  for (std::string& s : strings_) values_.push_back(s.data());
  // The closing null is the entry that Count() subtracts.
  values_.push_back(nullptr);
}

}  // namespace trimwell
