/*
 * Resolves the settings of each path by falling through layers: the command line, then the nearest
 * options file, then .editorconfig for line ends still open. OptionsFor finds and merges an
 * options file, and the Options it gives go on to Choose or ChooseForInput, which fill in the
 * entries or the compression options. LineEndsOf counts each .editorconfig line that chose, so
 * TellEditorConfigChoices has something to tell only after those calls. Lookups are kept in maps
 * for the life of the object, so an options file that parsed is not read again for other paths
 * below its folder.
 */
#include "cli/project_config.h"

#include <cerrno>
#include <iostream>
#include <optional>

#include "cli/terminal_text.h"
#include "platform/config/project_files.h"
#include "platform/drives/paths.h"

namespace trimwell::cli {
namespace {

// "\r" is in the set so that a file with CRLF line ends parses like one with LF. A line of blanks
// alone gives an empty string.
std::string Trim(std::string_view s) {
  size_t start = s.find_first_not_of(" \t\r\f\v");
  if (start == std::string_view::npos) return {};
  size_t end = s.find_last_not_of(" \t\r\f\v");
  return std::string(s.substr(start, end - start + 1));
}

// A value in the quotes a shell would want ('*.html;*.php') is taken
// without them, as a copy of a command line's option means it.
std::string Unquoted(std::string value) {
  // The size test keeps a lone quote from counting as both its own start and end. '*.php' in
  // quotes has 7 characters, of which substr(1, 5) keeps the inner five.
  if (value.size() >= 2 && (value[0] == '\'' || value[0] == '"') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

const char* LineEndsName(LineEndChoice choice) {
  switch (choice) {
    case LineEndChoice::Lf:
      return "lf";
    case LineEndChoice::Keep:
      return "keep";
    default:
      return "crlf";
  }
}

// The host folder of an engine folder path (which may end with its
// separator); empty when no drive maps it.
std::string HostFolderOf(std::string folder) {
  // "C:\sites\" becomes "C:\sites", but "C:\" keeps its separator, since "C:" alone would no
  // longer name the root of the drive.
  if (folder.size() > 1 && folder.back() == '\\' && folder[folder.size() - 2] != ':')
    folder.pop_back();
  return platform::ToHostPath(folder).value_or("");
}

}  // namespace

// The command line is also kept by reference, so it must outlive this object.
ProjectSettings::ProjectSettings(const Options& commandLine) : commandLine_(commandLine) {
  base_ = commandLine;
  base_.paths.clear();
  base_.listFiles.clear();
}

bool ProjectSettings::ReadOptionsFile(const std::string& hostPath, const std::string& bytes,
                                      OptionsFile& file, std::string& error) const {
  file.path = hostPath;
  int number = 0;
  auto fail = [&](const std::string& why) {
    error = hostPath + ":" + std::to_string(number) + ": " + why;
    return false;
  };
  // With `<=`, text that ends in a newline gives one more, empty line, which is passed over.
  // Setting `start` to end + 1 passes the size after the last line and ends the loop.
  for (size_t start = 0; start <= bytes.size();) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = Trim(std::string_view(bytes).substr(start, end - start));
    start = end + 1;
    ++number;
    if (line.find('\0') != std::string::npos) return fail("a NUL byte");
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("--", 0) != 0)
      return fail("\"" + line + "\" is not an option (one long option per line, as --keep-pre)");
    // "--name=VALUE" or "--name VALUE"; a flag alone.
    size_t split = line.find_first_of(" \t=");
    std::string name = line.substr(0, split);
    std::optional<std::string> value;
    if (split != std::string::npos)
      value = Unquoted(Trim(std::string_view(line).substr(split + 1)));
    // A fresh Options for each line shows what this line alone set, whatever earlier lines did.
    Options probe;
    std::string why;
    if (!ParseOneOption(name, value ? &*value : nullptr, probe, why)) return fail(why);
    // Only what a team shares: what the line sets is put back to the
    // defaults, and anything else it changed is refused.
    Options rest = probe;
    rest.keepPre = false;
    rest.lineEnds = Options().lineEnds;
    rest.lineEndsGiven = false;
    rest.masks = Options().masks;
    rest.masksGiven = false;
    rest.excludes.clear();
    if (!(rest == Options()))
      return fail(name +
                  " cannot be set in a project options file; it sets --line-ends, --keep-pre, "
                  "--exclude and --mask");
    // A later --line-ends or --mask replaces an earlier one, while --exclude masks add up and
    // --keep-pre, once on, stays on.
    if (probe.lineEndsGiven) {
      file.set.lineEnds = probe.lineEnds;
      file.set.lineEndsGiven = true;
    }
    if (probe.masksGiven) {
      file.set.masks = probe.masks;
      file.set.masksGiven = true;
    }
    file.set.keepPre = file.set.keepPre || probe.keepPre;
    file.set.excludes.insert(file.set.excludes.end(), probe.excludes.begin(), probe.excludes.end());
    // The option is stored under a fixed name for line ends and masks, because OptionsFor compares
    // it with those names to tell which lines the command line overrides.
    file.lines.push_back({number, line,
                          probe.lineEndsGiven ? "--line-ends"
                          : probe.masksGiven  ? "--mask"
                                              : name});
  }
  return true;
}

// Works by recursion towards the root, and each folder passed on the way is remembered with its
// answer, also when that is null. A failure is not remembered.
bool ProjectSettings::FindOptionsFile(const std::string& hostFolder, const OptionsFile*& found,
                                      std::string& error) {
  if (auto known = found_.find(hostFolder); known != found_.end()) {
    found = known->second.get();
    return true;
  }
  std::string path = (hostFolder == "/" ? "" : hostFolder) + "/" + kProjectOptionsFile;
  platform::ProjectFile read;
  platform::IoError ioError;
  std::shared_ptr<const OptionsFile> file;
  if (platform::ReadProjectFile(path, read, ioError)) {
    if (read.ownedByUserOrRoot) {
      auto parsed = std::make_shared<OptionsFile>();
      if (!ReadOptionsFile(path, read.bytes, *parsed, error)) return false;
      file = std::move(parsed);
    } else if (notOwnedTold_.insert(path).second && !commandLine_.quiet) {
      std::cerr << "trimwell-cli: " << ForStderr(path)
                << ": not used: it belongs to another user (uid " << read.owner
                << "), and its options would choose what your run does\n";
    }
  } else if (ioError.code != ENOENT) {
    error = path + ": cannot read: " + ioError.message;
    return false;
  }
  // Also reached when the file here belongs to another user: one further up may still apply.
  if (!file) {
    std::string parent = platform::HostParentFolder(hostFolder);
    if (!parent.empty() && parent != hostFolder) {
      const OptionsFile* above = nullptr;
      if (!FindOptionsFile(parent, above, error)) return false;
      // The call above has just filled found_[parent], so both folders share one parsed file.
      file = above ? found_[parent] : nullptr;
    }
  }
  // The pointer is taken before the move empties `file`; it stays valid because found_ keeps the
  // object.
  found = file.get();
  found_[hostFolder] = std::move(file);
  return true;
}

bool ProjectSettings::OptionsFor(const std::string& path, bool isFolder, const Options*& options,
                                 std::string& error) {
  options = &base_;
  if (commandLine_.noConfig) return true;
  std::optional<std::string> host = platform::ToHostPath(path);
  if (!host) return true;  // the path itself is refused later, with its reason
  std::string folder = isFolder ? *host : platform::HostParentFolder(*host);
  const OptionsFile* file = nullptr;
  // An empty folder leaves `error` untouched, so callers must pass it in empty for this to count
  // as success.
  if (folder.empty() || !FindOptionsFile(folder, file, error)) return error.empty();
  if (!file) return true;
  // Keyed by the parsed file, so all folders under it share one merged Options, and the verbose
  // lines below are told once per file. Pointers given out stay valid, as a map does not move its
  // elements when it grows.
  auto [applied, added] = applied_.try_emplace(file, base_);
  options = &applied->second;
  if (!added) return true;
  Options& o = applied->second;
  if (file->set.lineEndsGiven && !o.lineEndsGiven) {
    o.lineEnds = file->set.lineEnds;
    o.lineEndsGiven = true;
  }
  if (file->set.masksGiven && !o.masksGiven) {
    o.masks = file->set.masks;
    o.masksGiven = true;
  }
  // Either side can turn this on and neither can turn it off.
  o.keepPre = o.keepPre || file->set.keepPre;
  o.excludes.insert(o.excludes.end(), file->set.excludes.begin(), file->set.excludes.end());
  if (commandLine_.verbose) {
    for (const OptionsFile::Line& line : file->lines) {
      bool overridden = (line.option == "--line-ends" && commandLine_.lineEndsGiven) ||
                        (line.option == "--mask" && commandLine_.masksGiven);
      std::cerr << "trimwell-cli: " << ForStderr(file->path) << ":" << line.number << ": "
                << ForStderr(line.text)
                << (overridden ? ": not used; the command line sets " + line.option : "") << "\n";
    }
  }
  return true;
}

bool ProjectSettings::LineEndsOf(const std::string& hostFile, const Options& options,
                                 LineEndChoice& lineEnds, std::string& error) {
  // Set first, so that every early return leaves a usable choice.
  lineEnds = options.lineEnds;
  if (options.lineEndsGiven || options.noConfig || hostFile.empty()) return true;
  EditorConfigChoice choice;
  if (!editorConfigs_.LineEndsFor(hostFile, choice, error)) return false;
  if (choice.value.empty()) return true;
  // A value without a matching line end keeps the one from `options`, yet is still counted below,
  // so that the verbose report can say it was not followed.
  if (choice.lineEnds) lineEnds = *choice.lineEnds;
  auto& [value, files] = editorConfigUses_[{choice.file, choice.line}];
  value = choice.value;
  ++files;
  return true;
}

bool ProjectSettings::Choose(std::vector<BatchEntry>& entries, size_t from, const Options& options,
                             std::string& error) {
  for (size_t i = from; i < entries.size(); ++i) {
    BatchEntry& entry = entries[i];
    entry.keepPre = options.keepPre;
    entry.lineEnds = options.lineEnds;
    // --list-only compacts nothing: no line ends to choose.
    if (options.lineEndsGiven || options.noConfig || options.listOnly) continue;
    std::string hostFile;
    if (entry.folder) {
      // Entries of one folder share a single lookup. An unmapped folder is remembered as empty,
      // which leaves hostFile empty and the line ends as `options` has them.
      auto [known, added] = hostFolders_.try_emplace(entry.folder->path);
      if (added) known->second = HostFolderOf(entry.folder->path);
      if (!known->second.empty())
        hostFile = (known->second == "/" ? "" : known->second) + "/" + entry.name;
    } else {
      hostFile = platform::ToHostPath(entry.name).value_or("");
    }
    if (!LineEndsOf(hostFile, options, entry.lineEnds, error)) return false;
  }
  return true;
}

bool ProjectSettings::ChooseForInput(const std::string& name, const Options& options,
                                     CompressOptions& compress, std::string& error) {
  // Only keepBlocks and lineEnds are written; the caller's other compression options stay as they
  // are.
  compress.keepBlocks = options.keepPre;
  std::string hostFile = name.empty() ? std::string() : platform::ToHostPath(name).value_or("");
  return LineEndsOf(hostFile, options, compress.lineEnds, error);
}

void ProjectSettings::TellEditorConfigChoices() const {
  if (!commandLine_.verbose) return;
  for (const auto& [where, use] : editorConfigUses_) {
    const auto& [value, files] = use;
    // For any other value the command line's line ends are named: they are the ones used, since
    // .editorconfig is asked only where no option gave them.
    std::string chose = value == "lf" || value == "crlf"
                            ? "--line-ends=" + value
                            : std::string("not a line end trimwell-cli writes; --line-ends=") +
                                  LineEndsName(commandLine_.lineEnds);
    std::cerr << "trimwell-cli: " << ForStderr(where.first) << ":" << where.second
              << ": end_of_line = " << ForStderr(value) << ": " << chose << " for " << files
              << (files == 1 ? " file" : " files") << "\n";
  }
}

}  // namespace trimwell::cli
