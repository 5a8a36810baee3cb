// The desktop program's command line: --help, --version, Qt's own options
// (-style, -platform, -display, ...), and the files and folders to add to
// the file list. It is read before the application object exists, so that
// a wrong option is refused before any window or display is needed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trimwell {

struct CommandLine {
  enum class Action {
    Start,    // open the windows
    Help,     // print the usage text and end
    Version,  // print the version and end
    Refuse,   // print `error` and end with status 2
  };
  Action action = Action::Start;
  // The program's name, then every Qt option with its value, in the order
  // given: the arguments the application object gets. Nothing else goes to
  // Qt, so a file named like a Qt option after "--" stays a file.
  std::vector<std::string> qtArguments;
  // The files and folders named, in the order given, as written.
  std::vector<std::string> paths;
  // Why the command line is refused (Refuse only).
  std::string error;
};

// Reads the arguments in order. The first --help, --version or wrong option
// decides; "--" ends the options, and every argument after it is a path, as
// is "-" and any argument that does not start with "-". Qt's options are
// taken as Qt takes them, with one dash or two.
CommandLine ReadCommandLine(int argc, const char* const* argv);

// For --help, --version and a refused command line: prints the answer (the
// usage text or the version on standard output, the reason on standard
// error) and gives the exit status, 0 or 2 (1 when the answer cannot be
// written). Nothing for a start of the program.
std::optional<int> AnswerOnTerminal(const CommandLine& line, const char* version);

// Qt's arguments as the application object takes them: a count and a null-
// terminated array, both kept as long as the object lives (Qt keeps them).
class QtArguments {
 public:
  explicit QtArguments(const CommandLine& line);
  QtArguments(const QtArguments&) = delete;
  QtArguments& operator=(const QtArguments&) = delete;
  int Count() const { return static_cast<int>(values_.size()) - 1; }
  char** Values() { return values_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> values_;
};

}  // namespace trimwell
