#include "platform/files/run_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <optional>

#include "platform/base/unique_dir.h"
#include "platform/base/unique_fd.h"
#include "platform/drives/paths.h"
#include "platform/names/lead_bytes.h"
#include "platform/rewrite/rewrite_target.h"
#include "platform/rewrite/secure_path.h"

namespace trimwell::platform {
namespace {

// The folder at the host path `host`, opened for reading when no name on the
// way is a symbolic link: then it is the folder that OpenParentFolder and a
// look at the last name without following it find. Otherwise (or without
// openat2) nothing, and the folder is to be walked to name by name.
UniqueFd OpenFolderWithoutLinks(const std::string& host) {
  open_how how{};
  how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  return UniqueFd(static_cast<int>(syscall(SYS_openat2, AT_FDCWD, host.c_str(), &how, sizeof how)));
}

// Adds the path `i` with its name in the folder `id`.
void Place(RunPlaces& places, const FolderId& id, size_t i, std::string_view name) {
  RunFolder& folder = places.folders[id];
  folder.beside = std::min(folder.beside, i);
  folder.names.push_back(name);
}

// RunPlaces the host path of path `i` by a walk of its own (nothing when it
// cannot be placed): in the folder that holds it, under its name there, as
// OpenParentFolder gives them. A folder of `readPlain` needs no sweep.
void PlaceOne(RunPlaces& places, size_t i, const std::string& host,
              const FoldersReadPlain& readPlain) {
  UniqueFd folder;
  std::string name;
  IoError error;
  struct stat st;
  if (OpenParentFolder(host, folder, name, error) && fstat(folder.get(), &st) == 0) {
    FolderId id(st.st_dev, st.st_ino);
    Place(places, id, i, places.names.emplace_back(std::move(name)));
    if (readPlain.count(id)) places.withoutTemporaries.insert(id);
  }
}

}  // namespace

// The host paths of `paths`, as ToHostPath gives them. A search gives its
// files folder by folder: a name after its folder part is taken as it is in
// the host folder of that part, converted once for all its names. A path of
// two separators at the start (a share's), or with a name that is no plain
// name, is converted whole.
RunPaths RunPathsOf(std::span<const std::string_view> paths) {
  RunPaths hosts;
  std::map<std::string, size_t, std::less<>> folderOf;  // host folder -> its index
  auto add = [&](size_t i, std::string_view folder, std::string_view name) {
    auto [it, added] = folderOf.try_emplace(std::string(folder), hosts.folders.size());
    if (added) hosts.folders.push_back({std::string(folder), {}});
    hosts.folders[it->second].names.emplace_back(i, name);
    return it->second;
  };
  auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  std::string_view lastFolder;
  constexpr size_t kNone = SIZE_MAX;
  size_t lastHost = kNone;  // the index of the last folder's host folder
  for (size_t i = 0; i < paths.size(); ++i) {
    std::string_view path = paths[i];
    size_t cut = FindLastSeparator(path);
    std::string_view name = cut == std::string::npos ? std::string_view() : path.substr(cut + 1);
    bool share = path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
    bool plain = !share && !name.empty() && name != "." && name != ".." &&
                 name.find('/') == std::string_view::npos;
    std::string_view folder = plain ? path.substr(0, cut + 1) : std::string_view();
    if (plain && folder != lastFolder) {
      // The folder's host path, from a one-character name in it.
      std::optional<std::string> host = ToHostPath(std::string(folder) + "x");
      lastHost = kNone;
      if (host && host->ends_with("/x") && host->size() > 2)
        lastHost = add(i, std::string_view(*host).substr(0, host->size() - 2), name);
      lastFolder = folder;
      if (lastHost != kNone) continue;
    } else if (plain && lastHost != kNone) {
      hosts.folders[lastHost].names.emplace_back(i, name);
      continue;
    }
    std::optional<std::string> host = ToHostPath(std::string(path));
    if (!host) continue;
    size_t slash = host->find_last_of('/');
    std::string_view hostName =
        slash == std::string::npos ? "" : std::string_view(*host).substr(slash + 1);
    if (slash == std::string::npos || slash == 0 || hostName.empty() || hostName == "." ||
        hostName == "..") {
      hosts.alone.emplace_back(i, std::move(*host));
    } else {
      const std::string& kept = hosts.whole.emplace_back(std::move(*host));
      add(i, std::string_view(kept).substr(0, slash), std::string_view(kept).substr(slash + 1));
    }
  }
  return hosts;
}

// RunPlaces every path of `hosts`. The folder of several paths is opened once
// for them all, and read once: a name that it lists as no link, or does not
// list, stands in that very folder, as OpenParentFolder would find; a link,
// or a name of unknown kind, is placed by a walk of its own path. A folder
// of `readPlain`, found so by the identity of the folder opened, lists no
// link and no name of unknown kind: it is not read.
RunPlaces PlaceAll(const RunPaths& hosts, const FoldersReadPlain& readPlain) {
  RunPlaces places;
  for (const auto& [i, host] : hosts.alone) PlaceOne(places, i, host, readPlain);
  std::set<std::string_view> walked;  // names listed as links or of unknown kind
  for (const RunPaths::Folder& folder : hosts.folders) {
    UniqueFd listing;
    struct stat st;
    if (folder.names.size() > 1) {
      listing = OpenFolderWithoutLinks(folder.host);
      UniqueFd above;
      std::string name;
      IoError error;
      if (!listing && OpenParentFolder(folder.host, above, name, error))
        listing.reset(
            openat(above.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    bool read = listing && fstat(listing.get(), &st) == 0;
    if (read && readPlain.count({st.st_dev, st.st_ino})) {
      places.withoutTemporaries.insert({st.st_dev, st.st_ino});
      for (const auto& [i, name] : folder.names) Place(places, {st.st_dev, st.st_ino}, i, name);
      continue;
    }
    UniqueDir dir = read ? OpenDirStream(std::move(listing)) : UniqueDir();
    std::vector<std::string> odd;
    bool temporaries = false;
    if (dir) {
      while (dirent* entry = readdir(dir.get())) {
        temporaries = temporaries || IsTemporaryName(entry->d_name);
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) odd.push_back(entry->d_name);
      }
      if (!temporaries) places.withoutTemporaries.insert({st.st_dev, st.st_ino});
    }
    walked.clear();
    walked.insert(odd.begin(), odd.end());
    for (const auto& [i, name] : folder.names) {
      if (dir && !walked.count(name))
        Place(places, {st.st_dev, st.st_ino}, i, name);
      else
        PlaceOne(places, i, folder.host + "/" + std::string(name), readPlain);
    }
  }
  return places;
}

}  // namespace trimwell::platform
