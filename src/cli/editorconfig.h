// The line ends that a project's .editorconfig files choose for a file, found
// as editors find them: the .editorconfig of the file's folder and of each
// folder above it, up to one that says "root = true" in its preamble; the
// sections whose glob matches the file, the nearest file's last section
// deciding. trimwell-cli follows "end_of_line = lf" and "crlf" where neither
// the command line nor the project's options file chose --line-ends.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_ends.h"

namespace trimwell::cli {

// A section name made ready for matching many paths.
struct CompiledGlob;
std::shared_ptr<const CompiledGlob> CompileSectionName(std::string_view glob);
bool SectionMatches(const CompiledGlob& glob, std::string_view path);

// Whether `path` ("/"-separated, relative to the folder of the .editorconfig)
// matches the section name `glob`: "*" any run of characters but "/", "**"
// any run, "?" one character but "/", "[a-z]" and "[!a-z]" one of a set,
// "{a,b}" one of several globs, "{1..20}" a whole number in that range, "\"
// takes the next character as it is. A glob without "/" matches the name in
// any folder below; one with "/" is taken from the folder of the file.
bool EditorConfigSectionMatches(std::string_view glob, std::string_view path);

// What decided a file's line ends.
struct EditorConfigChoice {
  std::optional<LineEndChoice> lineEnds;  // none: nothing chosen, "unset", or a value not taken
  std::string value;                      // as written, lower case ("lf", "cr"); empty: none
  std::string file;                       // host path of the .editorconfig
  int line = 0;
};

class EditorConfigs {
 public:
  // The choice for the file at the host path `hostFile`; false with `error`
  // set when a .editorconfig on the way is there but cannot be read.
  bool LineEndsFor(const std::string& hostFile, EditorConfigChoice& choice, std::string& error);

 private:
  struct Section {
    std::shared_ptr<const CompiledGlob> glob;  // null: a name not taken (too long, too many braces)
    std::vector<std::pair<int, std::string>> endOfLine;  // line and value, in order
  };
  struct File {
    std::string path;    // host path
    std::string folder;  // host path of its folder
    bool root = false;
    std::vector<Section> sections;
  };
  // The .editorconfig files that apply in `folder`, nearest last.
  using Chain = std::vector<std::shared_ptr<const File>>;
  bool ChainOf(const std::string& folder, const Chain*& chain, std::string& error);

  std::map<std::string, Chain> chains_;  // by host folder
};

}  // namespace trimwell::cli
