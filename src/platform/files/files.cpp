#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/base/interrupts.h"
#include "platform/base/pseudo_file_systems.h"
#include "platform/base/unique_fd.h"
#include "platform/drives/paths.h"
#include "platform/rewrite/file_metadata.h"
#include "platform/rewrite/lease.h"
#include "platform/rewrite/metadata_probe.h"
#include "platform/rewrite/rewrite_target.h"
#include "platform/rewrite/secure_path.h"
#include "platform/rewrite/share_locks.h"

namespace trimwell::platform {
namespace {

constexpr const char* kNoSuchDrive = "no such drive or share";

// Opens an existing regular file of a host path for reading, with other
// writers denied.
bool OpenToLoad(const std::string& host, UniqueFd& out, struct stat& st, IoError& error) {
  int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  UniqueFd fd(open(host.c_str(), flags));
  if (!fd) return FailWith(error, errno);
  if (fstat(fd.get(), &st) != 0) return FailWith(error, errno);
  if (S_ISDIR(st.st_mode)) return FailWith(error, EISDIR);
  if (!S_ISREG(st.st_mode)) return FailWith(error, EINVAL, "not a regular file");
  if (IsPseudoFileSystem(fd.get())) return FailWith(error, EINVAL, kOnPseudoFileSystem);
  if (!ApplyShareMode(fd.get(), ShareMode::Load)) return FailWith(error, EBUSY, kInUse);
  fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  out = std::move(fd);
  return true;
}

// Whether a rewrite could open the regular file `name` of `folder` (status
// `st`) for writing, judged without opening it; false with the reason.
// `opened`, when not -1, is the file open for reading, whose own locks do
// not count.
bool JudgeWritable(int folder, const std::string& name, const struct stat& st, int opened,
                   IoError& error) {
  // A file without any write permission bit is read-only, for root as well.
  if ((st.st_mode & 0222) == 0) return FailWith(error, EACCES, "file is read-only");
  struct statx sx {};
  if (statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, 0, &sx) == 0) {
    if (sx.stx_attributes & STATX_ATTR_IMMUTABLE) return FailWith(error, EPERM, kImmutable);
    if (sx.stx_attributes & STATX_ATTR_APPEND) return FailWith(error, EPERM, kAppendOnly);
  }
  // What the system grants this user (a read-only mount, no permission).
  if (faccessat(folder, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
    return FailWith(error, errno);
  // Another program that denies writers, or holds a lease that an open for
  // writing would break: the file is in use.
  bool leased = false;
  bool denied =
      opened >= 0 ? WriteDeniedByOthers(opened) : LockTableHolds(st, kDenyWriteLockByte, leased);
  if (denied || (opened >= 0 ? LeasedByOthers(st) : leased)) return FailWith(error, EBUSY, kInUse);
  return true;
}

// Looks at the file of a host path to measure it, without opening it:
// reached by the rewrite's own walk (its link rule, no magic link of /proc),
// a regular file off the kernel's file systems. Whether it could be opened
// for writing is judged from what it is: its mode and flags, the access the
// system grants, and the locks and leases of other programs, so that
// measuring breaks no lease, wakes no device and waits on no file server.
bool MeasureHost(const std::string& host, struct stat& st, IoError& error) {
  UniqueFd folder;
  std::string name;
  if (!OpenParentFolder(host, folder, name, error)) return false;
  UniqueFd entry(openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!entry || fstat(entry.get(), &st) != 0) return FailWith(error, errno);
  if (S_ISDIR(st.st_mode)) return FailWith(error, EISDIR);
  if (!S_ISREG(st.st_mode)) return FailWith(error, EINVAL, "not a regular file");
  if (IsPseudoFileSystem(entry.get())) return FailWith(error, EINVAL, kOnPseudoFileSystem);
  return JudgeWritable(folder.get(), name, st, -1, error);
}

bool Open(const std::string& path, UniqueFd& out, struct stat& st, IoError& error) {
  AbandonableWait mayBlock;  // a path or file on a dead mount
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return FailWith(error, ENOENT, kNoSuchDrive);
  return OpenToLoad(*host, out, st, error);
}

// Reads in pieces of this size: a piece is still in the cache when a watch
// looks at it, and a read stopped by the watch has touched no more memory.
constexpr size_t kReadPiece = 256 * 1024;

bool ReadAll(int fd, const struct stat& st, std::string& bytes, int64_t maxSize, IoError& error,
             const ReadWatch& watch = nullptr) {
  if (st.st_size > maxSize) return FailWith(error, EFBIG, "file is too large");
  // A read may block for good (a dead network mount, a FUSE server that
  // never answers): a stop signal does not wait for it.
  AbandonableWait mayBlock;
  // Room for the whole file and one byte more (the read that finds the end),
  // reserved but not touched: pages are used only as pieces are read into
  // them. A file that grew meanwhile is read on the same way.
  bytes.clear();
  bytes.reserve(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (;;) {
    // Within the room reserved, so the bytes read are never moved; beyond it
    // only when the file grew.
    size_t room = bytes.capacity() - got;
    size_t want = room == 0 ? kReadPiece : std::min(room, kReadPiece);
    bytes.resize(got + want);
    ssize_t n = read(fd, bytes.data() + got, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailWith(error, errno);
    if (n == 0) break;
    mayBlock.GotOn();
    if (watch && !watch(std::string_view(bytes.data() + got, static_cast<size_t>(n)))) {
      bytes.resize(got + static_cast<size_t>(n));
      return FailWith(error, ECANCELED, "stopped while reading");
    }
    got += static_cast<size_t>(n);
    if (static_cast<int64_t>(got) > maxSize) {
      bytes.resize(got);  // what was read, for a caller that passes it on
      return FailWith(error, EFBIG, "file is too large");
    }
  }
  bytes.resize(got);
  return true;
}

}  // namespace

FileRewrite::FileRewrite() : target_(std::make_unique<RewriteTarget>()) {}
FileRewrite::~FileRewrite() = default;
FileRewrite::FileRewrite(FileRewrite&&) noexcept = default;
FileRewrite& FileRewrite::operator=(FileRewrite&&) noexcept = default;

bool FileRewrite::Read(const std::string& path, std::string& bytes, int64_t maxSize, IoError& error,
                       const ReadWatch& watch) {
  target_ = std::make_unique<RewriteTarget>();
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return FailWith(error, ENOENT, kNoSuchDrive);
  if (!target_->OpenHost(*host, error)) return false;
  if (!target_->file) return FailWith(error, ENOENT);
  return ReadAll(target_->file.get(), target_->st, bytes, maxSize, error, watch);
}

int64_t FileRewrite::WritableSize(IoError& error) const {
  if (!target_->file) return FailWith(error, ENOENT), -1;
  AbandonableWait mayBlock;  // a file on a dead mount
  return JudgeWritable(target_->folder.get(), target_->name, target_->st, target_->file.get(),
                       error)
             ? static_cast<int64_t>(target_->st.st_size)
             : -1;
}

int64_t FileRewrite::OpenedSize() const {
  return target_->file ? static_cast<int64_t>(target_->st.st_size) : -1;
}

bool FileRewrite::CheckReplaceable(IoError& error) const {
  return target_->Replaceable(error);
}

bool FileRewrite::CheckMetadataKept(IoError& error) const {
  if (!target_->file) return FailWith(error, ENOENT);
  return ProbeKeptMetadata(target_->folder.get(), target_->file.get(), target_->st,
                           target_->inodeFlags, error);
}

bool FileRewrite::Replace(std::string_view bytes, IoError& error) {
  if (!target_->file) return FailWith(error, ENOENT);
  return target_->Replace(bytes, error);
}

bool FileRewrite::Stage(std::string_view bytes, IoError& error) {
  if (!target_->file) return FailWith(error, ENOENT);
  return target_->Stage(bytes, error);
}

const IoError& FileRewrite::FolderFlushError() const {
  return target_->folderFlushError;
}

bool FileRewrite::Leased() const {
  return target_->lease == LeaseState::Held;
}

bool LookUpFile(const std::string& path, FileStamp& stamp) {
  std::optional<std::string> host = ToHostPath(path);
  struct stat st;
  if (!host || stat(host->c_str(), &st) != 0) return false;
  stamp = StampOf(st);
  return true;
}

int64_t SizeOnDisk(const std::string& path) {
  std::optional<std::string> host = ToHostPath(path);
  UniqueFd folder;
  std::string name;
  IoError error;
  struct stat st;
  if (!host) return -1;
  if (!OpenParentFolder(*host, folder, name, error)) {
    // A walk that found no descriptor to spare looks the file up in one
    // step; a refused link stays refused.
    if (error.code == EPERM || stat(host->c_str(), &st) != 0) return -1;
  } else if (fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return -1;
  }
  return static_cast<int64_t>(st.st_size);
}

bool CheckReachable(const std::string& path, IoError& error) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return FailWith(error, ENOENT, kNoSuchDrive);
  UniqueFd folder;
  std::string name;
  if (!OpenParentFolder(*host, folder, name, error)) return false;
  UniqueFd entry(openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (IsPseudoFileSystem(entry ? entry.get() : folder.get()))
    return FailWith(error, EINVAL, kOnPseudoFileSystem);
  return true;
}

int64_t FileSize(const std::string& path, ShareMode mode, IoError& error) {
  struct stat st;
  if (mode == ShareMode::Measure) {
    AbandonableWait mayBlock;  // a path on a dead mount
    std::optional<std::string> host = ToHostPath(path);
    if (!host) return FailWith(error, ENOENT, kNoSuchDrive), -1;
    return MeasureHost(*host, st, error) ? static_cast<int64_t>(st.st_size) : -1;
  }
  UniqueFd fd;
  if (!Open(path, fd, st, error)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, IoError& error, int64_t maxSize,
                   FileStamp* stamp) {
  UniqueFd fd;
  struct stat st;
  if (!Open(path, fd, st, error)) return false;
  if (!ReadAll(fd.get(), st, bytes, maxSize, error)) return false;
  if (stamp) {
    fstat(fd.get(), &st);
    *stamp = StampOf(st);
  }
  return true;
}

bool ReadStandardInput(std::string& bytes, int64_t maxSize, IoError& error) {
  struct stat st;
  if (fstat(STDIN_FILENO, &st) != 0) return FailWith(error, errno);
  if (S_ISDIR(st.st_mode)) return FailWith(error, EISDIR);
  // Only a regular file's size tells what is coming; a pipe's is read as it
  // comes, and the size check of ReadAll then happens as it grows.
  if (!S_ISREG(st.st_mode)) st.st_size = 0;
  return ReadAll(STDIN_FILENO, st, bytes, maxSize, error);
}

bool WriteStandardOutput(std::string_view bytes, IoError& error) {
  while (!bytes.empty()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailWith(error, errno);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool CopyStandardInputToOutput(IoError& error) {
  std::string piece(kReadPiece, '\0');
  for (;;) {
    ssize_t n = read(STDIN_FILENO, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailWith(error, errno);
    if (n == 0) return true;
    if (!WriteStandardOutput(std::string_view(piece.data(), static_cast<size_t>(n)), error))
      return false;
  }
}

bool ReplaceFile(const std::string& path, std::string_view bytes, IoError& error,
                 const FileStamp* expected, bool createIfMissing) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return FailWith(error, ENOENT, kNoSuchDrive);
  return ReplaceHostFile(*host, bytes, error, expected, createIfMissing);
}

}  // namespace trimwell::platform
