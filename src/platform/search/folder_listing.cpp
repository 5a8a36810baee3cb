/*
 * Runs one directory enumeration to its end and gathers the names, directly for a local folder and
 * under a time limit for a network one.
 */
#include "platform/search/folder_listing.h"

#include "platform/base/time_limit.h"
#include "platform/drives/path_probe.h"
#include "platform/names/lead_bytes.h"
#include "platform/search/dir_search.h"

namespace trimwell::platform {
namespace {

std::vector<std::string> ListSubfolders(const std::string& folder) {
  // An empty folder stays empty, so the search reads the current folder and not the root that "\"
  // would name.
  std::string pattern = folder.empty() || EndsWithSeparator(folder) ? folder : folder + "\\";
  std::vector<std::string> names;
  TSearchRec rec;
  for (int r = FindFirst(pattern + "*.*", faDirectory, rec, SearchLimit::Directories); r == 0;
       r = FindNext(rec))
    if (rec.Name != "." && rec.Name != "..") names.push_back(rec.Name);
  FindClose(rec);
  return names;
}

}  // namespace

std::optional<std::vector<std::string>> SubfolderNames(const std::string& folder) {
  if (!OnNetworkDrive(folder)) return ListSubfolders(folder);
  // The folder is captured by copy because the listing may outlast this call.
  return ResultWithin<std::vector<std::string>>(kRemoteTimeLimit,
                                                [folder] { return ListSubfolders(folder); });
}

}  // namespace trimwell::platform
