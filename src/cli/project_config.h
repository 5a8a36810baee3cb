// What a project sets once for trimwell-cli, so that every hook, CI job and
// deploy step runs by the same rules without repeating them:
// - A project options file ".trimwell", the nearest one found upward from a
//   path named (a folder's own folder counts): one long option per line, as
//   on the command line ("--line-ends=lf", "--mask *.html;*.php"), blank
//   lines and lines starting with "#" passed over. It sets --line-ends,
//   --keep-pre, --exclude and --mask. The command line wins; its --exclude
//   masks add to the file's. A file that belongs to another user (not root)
//   is not used, with a word: it could widen the masks of your run.
// - The .editorconfig files (editorconfig.h) choose the line ends of each
//   file where neither the command line nor the options file chose them.
// --no-config reads neither. An unknown or malformed line of the options
// file is a usage error that names file and line, before anything is written.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/editorconfig.h"
#include "cli/terminal_window.h"

namespace trimwell::cli {

inline constexpr const char* kProjectOptionsFile = ".trimwell";

class ProjectSettings {
 public:
  explicit ProjectSettings(const Options& commandLine);

  // The options for what `path` names (Windows-style; a folder, a file, a
  // listed file, standard input's name): the command line's, with the
  // project options file applied. False with `error` set (file and line)
  // when that file cannot be read or holds a line that is no option it takes.
  bool OptionsFor(const std::string& path, bool isFolder, const Options*& options,
                  std::string& error);

  // Gives entries [from, end) the --keep-pre and --line-ends of `options`,
  // and the line ends of .editorconfig where `options` left them open.
  bool Choose(std::vector<BatchEntry>& entries, size_t from, const Options& options,
              std::string& error);
  // The same for standard input, known by `name` (none: no .editorconfig
  // section can match it).
  bool ChooseForInput(const std::string& name, const Options& options, CompressOptions& compress,
                      std::string& error);

  // With --verbose: which .editorconfig lines chose the line ends of how
  // many files, on standard error.
  void TellEditorConfigChoices() const;

 private:
  struct OptionsFile {
    std::string path;  // host path
    Options set;       // what it sets, on the defaults
    struct Line {
      int number;
      std::string text;    // as written, trimmed
      std::string option;  // "--line-ends", "--mask" or another it sets
    };
    std::vector<Line> lines;
  };
  bool FindOptionsFile(const std::string& hostFolder, const OptionsFile*& found,
                       std::string& error);
  bool ReadOptionsFile(const std::string& hostPath, const std::string& bytes, OptionsFile& file,
                       std::string& error) const;
  bool LineEndsOf(const std::string& hostFile, const Options& options, LineEndChoice& lineEnds,
                  std::string& error);

  const Options& commandLine_;
  Options base_;  // the command line's, without its paths and lists
  // By host folder: the options file that applies there; null for none.
  std::map<std::string, std::shared_ptr<const OptionsFile>> found_;
  std::map<const OptionsFile*, Options> applied_;
  std::set<std::string> notOwnedTold_;
  EditorConfigs editorConfigs_;
  // The .editorconfig lines that chose, and for how many files.
  std::map<std::pair<std::string, int>, std::pair<std::string, int>> editorConfigUses_;
  std::map<std::string, std::string> hostFolders_;  // host folder of a Windows-style folder
};

}  // namespace trimwell::cli
