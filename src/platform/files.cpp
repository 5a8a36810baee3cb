#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include "platform/faults.h"
#include "platform/paths.h"

namespace trimwell::platform {
namespace {

// Sharing is recorded as one-byte locks far beyond any real content, so they
// never clash with locks that programs place on the data itself, while a lock
// another program holds on the whole file still covers them.
constexpr off_t kLockBase = 0x7fffffff00000000LL;
constexpr off_t kReadAccess = 0, kWriteAccess = 1, kDenyWrite = 2;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

bool Fail(IoError& error, int code, std::string message = {}) {
  error.code = code;
  error.message = message.empty() ? ErrorText(code) : std::move(message);
  return false;
}

bool Lock(int fd, short type, off_t which) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + which;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when another open file description holds any lock on the byte.
bool OthersHold(int fd, off_t which) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + which;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

bool ApplyShareMode(int fd, ShareMode mode) {
  switch (mode) {
    case ShareMode::Measure:
      return Lock(fd, F_RDLCK, kReadAccess) && Lock(fd, F_RDLCK, kWriteAccess) &&
             !OthersHold(fd, kDenyWrite);
    case ShareMode::Load:
      return Lock(fd, F_RDLCK, kReadAccess) && Lock(fd, F_RDLCK, kDenyWrite) &&
             !OthersHold(fd, kWriteAccess);
    case ShareMode::Exclusive:
      return Lock(fd, F_WRLCK, kReadAccess) && Lock(fd, F_WRLCK, kWriteAccess) &&
             Lock(fd, F_WRLCK, kDenyWrite);
  }
  return false;
}

FileStamp StampOf(const struct stat& st) {
  return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                   static_cast<int64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Opens an existing regular file of a host path with the given sharing.
bool OpenHost(const std::string& host, ShareMode mode, Fd& out, struct stat& st, IoError& error) {
  int flags = (mode == ShareMode::Load ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = open(host.c_str(), flags);
  if (fd < 0) return Fail(error, errno);
  Fd guard(fd);
  if (fstat(fd, &st) != 0) return Fail(error, errno);
  if (S_ISDIR(st.st_mode)) return Fail(error, EISDIR);
  if (!S_ISREG(st.st_mode)) return Fail(error, EINVAL, "not a regular file");
  // A file without any write permission bit is read-only, for root as well.
  if (mode != ShareMode::Load && (st.st_mode & 0222) == 0)
    return Fail(error, EACCES, "file is read-only");
  if (!ApplyShareMode(fd, mode)) return Fail(error, EBUSY, "file is in use by another program");
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  out.reset(guard.release());
  return true;
}

bool Open(const std::string& path, ShareMode mode, Fd& out, struct stat& st, IoError& error) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return Fail(error, ENOENT, "no such drive or share");
  return OpenHost(*host, mode, out, st, error);
}

bool WriteAll(int fd, std::string_view bytes, off_t offset, IoError& error) {
  int injected;
  if (faults::Take(faults::Point::Write, injected)) return Fail(error, injected);
  while (!bytes.empty()) {
    ssize_t n = pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(error, errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
  return true;
}

bool Flush(int fd, IoError& error) {
  int injected;
  if (faults::Take(faults::Point::Flush, injected)) return Fail(error, injected);
  if (fsync(fd) != 0) return Fail(error, errno);
  return true;
}

bool Rename(const std::string& from, const std::string& to, IoError& error) {
  int injected;
  if (faults::Take(faults::Point::Rename, injected)) return Fail(error, injected);
  if (rename(from.c_str(), to.c_str()) != 0) return Fail(error, errno);
  return true;
}

std::string FolderOf(const std::string& host) {
  size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

// A new, empty temporary file beside `target`, named after it. The name is
// shortened so that "." + name + suffix still fits a file name of NAME_MAX
// bytes: files with long names must be rewritable too.
bool MakeTemporary(const std::string& target, Fd& out, std::string& tmpPath, IoError& error) {
  constexpr std::string_view kSuffix = ".trimwell-XXXXXX";
  size_t slash = target.find_last_of('/');
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  base.resize(std::min(base.size(), size_t{NAME_MAX} - 1 - kSuffix.size()));
  std::string folder = FolderOf(target);
  tmpPath = (folder == "/" ? "" : folder) + "/." + base + std::string(kSuffix);
  int fd = mkostemp(tmpPath.data(), O_CLOEXEC);
  if (fd < 0) return Fail(error, errno, "cannot create a temporary file: " + ErrorText(errno));
  out.reset(fd);
  return true;
}

bool CopyContents(int from, int to, int64_t size, IoError& error) {
  std::string buffer(1 << 20, '\0');
  for (off_t offset = 0; offset < size;) {
    ssize_t n = pread(from, buffer.data(), buffer.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(error, errno);
    if (n == 0) break;
    if (!WriteAll(to, std::string_view(buffer.data(), static_cast<size_t>(n)), offset, error))
      return false;
    offset += n;
  }
  return true;
}

// The usual rewrite: new bytes into a temporary file, flushed, renamed over
// the target. Returns false with EPERM when the owner could not be kept, so
// the caller can fall back to rewriting in place.
bool ReplaceByRename(const std::string& target, const struct stat* old, std::string_view bytes,
                     IoError& error) {
  Fd tmp;
  std::string tmpPath;
  if (!MakeTemporary(target, tmp, tmpPath, error)) return false;
  bool ok = WriteAll(tmp.get(), bytes, 0, error);
  if (ok && old) {
    if (fchmod(tmp.get(), old->st_mode & 07777) != 0) ok = Fail(error, errno);
    if (ok && fchown(tmp.get(), old->st_uid, old->st_gid) != 0)
      ok = Fail(error, EPERM, "cannot keep the file's owner");
  } else if (ok) {
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(tmp.get(), 0666 & ~mask) != 0) ok = Fail(error, errno);
  }
  ok = ok && Flush(tmp.get(), error) && Rename(tmpPath, target, error);
  if (!ok) {
    unlink(tmpPath.c_str());
    return false;
  }
  // The folder is not flushed: until it is, a crash can only bring back the
  // old file or leave the flushed temporary beside it, never lose either.
  return true;
}

// Rewrites the file through its own descriptor, so that hard links and the
// owner stay as they are. A flushed backup copy guards the old bytes until
// the new ones are on disk; if the rewrite fails the old bytes are put back.
bool ReplaceInPlace(const std::string& target, int fd, int64_t oldSize, std::string_view bytes,
                    IoError& error) {
  Fd backup;
  std::string backupPath;
  if (!MakeTemporary(target, backup, backupPath, error)) return false;
  if (!CopyContents(fd, backup.get(), oldSize, error) || !Flush(backup.get(), error)) {
    unlink(backupPath.c_str());
    return false;
  }
  bool ok = WriteAll(fd, bytes, 0, error);
  if (ok && ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) ok = Fail(error, errno);
  ok = ok && Flush(fd, error);
  if (!ok) {
    IoError restoreError;
    bool restored = CopyContents(backup.get(), fd, oldSize, restoreError) &&
                    ftruncate(fd, oldSize) == 0 && fsync(fd) == 0;
    if (!restored) {
      error.message += "; the old contents are kept in " + backupPath;
      return false;
    }
  }
  unlink(backupPath.c_str());
  return ok;
}

}  // namespace

std::string ErrorText(int code) {
  return std::strerror(code);
}

bool LookUpFile(const std::string& path, FileStamp& stamp) {
  std::optional<std::string> host = ToHostPath(path);
  struct stat st;
  if (!host || stat(host->c_str(), &st) != 0) return false;
  stamp = StampOf(st);
  return true;
}

int64_t FileSize(const std::string& path, ShareMode mode, IoError* error) {
  IoError local;
  Fd fd;
  struct stat st;
  if (!Open(path, mode, fd, st, error ? *error : local)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, IoError& error, int64_t maxSize,
                   FileStamp* stamp) {
  Fd fd;
  struct stat st;
  if (!Open(path, ShareMode::Load, fd, st, error)) return false;
  if (st.st_size > maxSize) return Fail(error, EFBIG, "file is too large");
  // One byte of room past the size: the read that finds the end then needs
  // no larger buffer. A file that grew meanwhile is read on in steps.
  bytes.resize(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) bytes.resize(got + 65536);
    ssize_t n = read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(error, errno);
    if (n == 0) break;
    got += static_cast<size_t>(n);
    if (static_cast<int64_t>(got) > maxSize) return Fail(error, EFBIG, "file is too large");
  }
  bytes.resize(got);
  if (stamp) {
    fstat(fd.get(), &st);
    *stamp = StampOf(st);
  }
  return true;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, IoError& error,
                 const FileStamp* expected, bool createIfMissing) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return Fail(error, ENOENT, "no such drive or share");
  // Rewrite the target of a symbolic link, so that the link stays a link.
  std::string target = *host;
  if (char* real = realpath(host->c_str(), nullptr)) {
    target = real;
    free(real);
  }
  Fd fd;
  struct stat st;
  if (!OpenHost(target, ShareMode::Exclusive, fd, st, error)) {
    if (error.code == ENOENT && createIfMissing && !expected)
      return ReplaceByRename(target, nullptr, bytes, error);
    return false;
  }
  if (expected && StampOf(st) != *expected)
    return Fail(error, ESTALE, "file changed while it was being compacted");
  if (st.st_nlink == 1) {
    if (ReplaceByRename(target, &st, bytes, error)) return true;
    if (error.code != EPERM) return false;
  }
  return ReplaceInPlace(target, fd.get(), static_cast<int64_t>(st.st_size), bytes, error);
}

}  // namespace trimwell::platform
