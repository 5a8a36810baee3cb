#include "cli/folder_matches.h"

#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "cli/copy_names.h"
#include "cli/terminal_text.h"
#include "core/FileFind.h"
#include "platform/search/dir_search.h"

namespace trimwell::cli {
namespace {

// The folder of a folder argument in the engine's form, ending with its
// separator: "C:\site\" for /site, C:\site and C:/site/.
std::string FolderPrefix(std::string folder) {
  for (char& c : folder)
    if (c == '/') c = '\\';
  if (!folder.empty() && folder.back() != '\\' && folder.back() != ':') folder += '\\';
  return folder;
}

// How a folder met in the search of `arg` is shown, ending with its
// separator: under the argument as the user wrote it, so a host path
// argument gives host paths ("site/a/"). The names in it are appended as
// they are.
std::string DisplayFolder(const std::string& arg, const std::string& prefix,
                          const std::string& folder) {
  if (LooksWindowsStyle(arg) || folder.compare(0, prefix.size(), prefix) != 0) return folder;
  std::string shown = arg;
  while (!shown.empty() && shown.back() == '/') shown.pop_back();
  shown += '/';
  for (size_t i = prefix.size(); i < folder.size(); ++i)
    shown += folder[i] == '\\' ? '/' : folder[i];
  return shown;
}

const char* WhyPassedOver(TPassOverReason reason) {
  switch (reason) {
    case TPassOverReason::Unnamable:
      return kUnnamable;
    case TPassOverReason::PathTooLong:
      return "the path is longer than the system takes";
    case TPassOverReason::FolderChanged:
      return "the folder was replaced while it was searched";
    case TPassOverReason::LinkRefused:
      return "the symbolic link belongs to another user than its target";
    case TPassOverReason::MagicLink:
      return "the symbolic link leads through a link of the kernel's /proc into a process (its "
             "root, cwd or open files), never followed";
    case TPassOverReason::PseudoFileSystem:
      return "a kernel interface file system, never searched";
    case TPassOverReason::Excluded:
      return "excluded by --exclude";
    case TPassOverReason::Link:
      break;
  }
  return "a symbolic link";
}

}  // namespace

// Searches a folder argument for the masks and appends its matches to the
// batch in the order found. Matches that are folders are reported and left
// out; so are names that cannot be searched. The folders read that list no
// link and no temporary's name go to `readPlain`, for the sweep. False when
// the masks are longer than the search takes.
bool AddFolderMatches(const std::string& arg, const std::string& folder,
                      const cli::Options& options, std::vector<cli::BatchEntry>& entries,
                      PassedOver& passed, platform::FoldersReadPlain& readPlain) {
  if (options.masks.size() > TFileSearch::kMaxSearchFile) return false;
  std::string prefix = FolderPrefix(folder);
  TFileSearch search;
  search.SetSearchFolder(prefix, options.masks);
  search.RecurseSubFolders = options.recurse;
  search.FollowLinks = options.followLinks;
  search.ExcludeNames = options.excludes;
  // A match's name and whether it is a folder are all the batch takes: a plain
  // file is not looked at one by one.
  search.NamesAndKindsOnly = true;
  search.CollectFilesFound = false;  // the batch keeps the matches
  // Matches come folder by folder: the folder's texts are made once, and
  // its matches share them.
  std::shared_ptr<const BatchFolder> last;
  search.OnFileFind = [&](std::string fullpath, TSearchRec info) {
    if (!last || fullpath != last->path) {
      std::string shown = DisplayFolder(arg, prefix, fullpath);
      last =
          std::make_shared<const BatchFolder>(BatchFolder{std::move(fullpath), std::move(shown)});
    }
    if (info.Attr & platform::faDirectory) {
      if (!options.quiet)
        std::cerr << "trimwell-cli: " << ForStderr(last->display + info.Name)
                  << ": skipped: a folder\n";
      return;
    }
    // Only --output-dir places copies.
    std::string copyName =
        options.outputDir.empty() ? std::string() : cli::CopyName(last->path + info.Name, prefix);
    entries.push_back({last, std::move(info.Name), {}, std::move(copyName)});
  };
  search.OnPassOver = [&](std::string fullpath, TSearchRec info, TPassOverReason reason) {
    std::string path = fullpath + info.Name;
    // The folder searched may itself be passed over: it is shown as given.
    std::string shown =
        path + "\\" == prefix ? arg : DisplayFolder(arg, prefix, fullpath) + info.Name;
    if (reason == TPassOverReason::Excluded) {
      return;  // asked for: nothing to tell
    } else if (reason == TPassOverReason::Link) {
      passed.links.insert(path);
    } else if (reason == TPassOverReason::PseudoFileSystem) {
      if (passed.kernel.insert(path).second && !options.quiet)
        std::cerr << "trimwell-cli: " << ForStderr(shown) << ": skipped: "
                  << ((info.Attr & platform::faDirectory) ? WhyPassedOver(reason)
                                                          : "a file of a kernel interface file "
                                                            "system, never read")
                  << "\n";
    } else if (passed.unsearchable.insert(path).second) {
      std::cerr << "trimwell-cli: " << ForStderr(shown)
                << ((info.Attr & platform::faDirectory) ? ": could not search: "
                                                        : ": could not read: ")
                << WhyPassedOver(reason) << "\n";
    }
  };
  search.OnFolderRead = [&](const platform::FolderListing& listing) {
    const platform::TFindData& id = listing.Opened;
    if (listing.Error == 0 && !listing.MayHoldLinkOrTemporary && (id.Device || id.Inode))
      readPlain.emplace(id.Device, id.Inode);
  };
  try {
    search.Execute();
  } catch (const std::bad_alloc&) {
    // The matches found so far stay in the batch; the run fails.
    if (passed.unsearchable.insert(folder).second)
      std::cerr << "trimwell-cli: " << ForStderr(arg)
                << ": could not search: not enough memory; the matches found before are kept\n";
  }
  return true;
}

}  // namespace trimwell::cli
