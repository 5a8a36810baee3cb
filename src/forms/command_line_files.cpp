#include "forms/command_line_files.h"

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "core/FileFind.h"
#include "forms/dir.h"
#include "forms/mainform.h"
#include "platform/drives/paths.h"
#include "platform/search/dir_search.h"
#include "vcl/application.h"
#include "vcl/message_box.h"
#include "vcl/trace.h"

namespace trimwell {

namespace {

// Set once at start-up, taken by the main window when it opens.
std::vector<std::string>& PendingPaths() {
  static std::vector<std::string> paths;
  return paths;
}

// As often as the Add Directory dialog's search lets events through.
constexpr std::chrono::milliseconds kDispatchInterval{10};

void Refuse(const std::string& what) {
  vcl::MessageBox(what + ".", "Error", vcl::BoxIcon::None, vcl::BoxButtons::Ok);
}

// Why a Windows-style path that could not be looked up cannot be added.
std::string WhyNotFound(int result) {
  switch (result) {
    case platform::kErrorFileNotFound:
    case platform::kErrorPathNotFound:
      return "it does not exist";
    case platform::kErrorAccessDenied:
      return "its folder cannot be read";
    default:
      return "it cannot be looked up";
  }
}

// Searches `folder` as Add Directory would with the settings as they stand,
// appending each match to the list the moment it is found. False, with the
// reason, when the folder cannot be searched.
bool AddFolderMatches(TMain& form, const std::string& folder, std::string& why) {
  const std::string masks = StoredFileMask(*form.SettingsIni);
  if (masks.size() > TFileSearch::kMaxSearchFile) {
    why = "the stored file mask is " + std::to_string(masks.size()) +
          " characters long; it may hold at most " + std::to_string(TFileSearch::kMaxSearchFile) +
          " characters";
    return false;
  }
  if (std::optional<std::string> unsearchable = WhyUnsearchable(folder)) {
    why = *unsearchable;
    return false;
  }
  TFileSearch search;
  search.SetSearchFolder(folder, masks);
  search.RecurseSubFolders = StoredSubDirectories(*form.SettingsIni);
  search.CollectFilesFound = false;
  search.OnFileFind = [&form](std::string fullpath, TSearchRec info) {
    form.AddFilePaths({fullpath + info.Name});
  };
  // The window stays usable while a large tree is searched; closing it ends
  // the search, as nobody is left to see the list.
  search.ProcessMessages = [&form, &search,
                            dispatch = vcl::PacedDispatch(kDispatchInterval)]() mutable {
    dispatch();
    if (!form.isVisible()) search.Stop = true;
  };
  search.Execute();
  return true;
}

// Adds one path given on the command line; a refusal is told with its reason.
void AddOne(TMain& form, const std::string& hostPath) {
  if (hostPath.empty()) return Refuse("An empty name cannot be added");
  platform::IoError error;
  std::optional<std::string> path = platform::ToWindowsPath(hostPath, error);
  if (!path) {
    return Refuse(
        "The file " + hostPath + " cannot be added: " +
        (error.message.empty() ? "its name cannot be written as a Windows path" : error.message));
  }

  TSearchRec rec;
  const int found = platform::LookUpEntry(*path, platform::faAnyFile, rec);
  if (found != 0) return Refuse("The file " + hostPath + " cannot be added: " + WhyNotFound(found));
  if (!(rec.Attr & platform::faDirectory)) return form.AddFilePaths({*path});
  std::string why;
  if (!AddFolderMatches(form, *path, why))
    Refuse("The folder " + hostPath + " cannot be searched: " + why);
}

}  // namespace

void SetCommandLinePaths(std::vector<std::string> hostPaths) {
  PendingPaths() = std::move(hostPaths);
}

void AddCommandLinePaths(TMain& form) {
  std::vector<std::string> paths = std::exchange(PendingPaths(), {});
  if (paths.empty()) return;
  for (const std::string& hostPath : paths) {
    if (!form.isVisible()) break;
    // Each name on its own, as dropped names are: a failure is told and the
    // next name follows.
    try {
      AddOne(form, hostPath);
    } catch (const std::exception& e) {
      Refuse(hostPath + " cannot be added: " + e.what());
    }
  }
  if (vcl::TraceEnabled()) {
    std::string items;
    for (const std::string& item : form.ListBox1->Items()) items += item + "\n";
    vcl::Trace("Main.ListBox1", items);
  }
}

}  // namespace trimwell
