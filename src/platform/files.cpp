#include "platform/files.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>

#include "platform/faults.h"
#include "platform/file_metadata.h"
#include "platform/interrupts.h"
#include "platform/lease.h"
#include "platform/paths.h"
#include "platform/secure_path.h"
#include "platform/unique_fd.h"

namespace trimwell::platform {
namespace {

// Sharing is recorded as one-byte locks far beyond any real content, so they
// never clash with locks that programs place on the data itself, while a lock
// another program holds on the whole file still covers them.
constexpr off_t kLockBase = 0x7fffffff00000000LL;
constexpr off_t kReadAccess = 0, kWriteAccess = 1, kDenyWrite = 2;

const char* const kInUse = "file is in use by another program";

bool Lock(int fd, short type, off_t which) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + which;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when another open file description holds a lock on the bytes from
// `start` (`length` 0: to the end of any file).
bool OthersHold(int fd, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

bool ApplyShareMode(int fd, ShareMode mode) {
  switch (mode) {
    case ShareMode::Measure:
      return Lock(fd, F_RDLCK, kReadAccess) && Lock(fd, F_RDLCK, kWriteAccess) &&
             !OthersHold(fd, kLockBase + kDenyWrite, 1);
    case ShareMode::Load:
      return Lock(fd, F_RDLCK, kReadAccess) && Lock(fd, F_RDLCK, kDenyWrite) &&
             !OthersHold(fd, kLockBase + kWriteAccess, 1);
  }
  return false;
}

// Whether another program locks the file in any way: a byte-range lock of
// either kind anywhere in it, or a whole-file flock. The flock probe takes the
// lock itself, so that programs that flock the file wait until we are done.
bool LockedByOthers(int fd) {
  if (OthersHold(fd, 0, 0)) return true;
  return flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

FileStamp StampOf(const struct stat& st) {
  return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                   static_cast<int64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens an existing regular file of a host path with the given sharing.
bool OpenHost(const std::string& host, ShareMode mode, UniqueFd& out, struct stat& st,
              IoError& error) {
  int flags = (mode == ShareMode::Load ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  UniqueFd fd(open(host.c_str(), flags));
  if (!fd) return FailWith(error, errno);
  if (fstat(fd.get(), &st) != 0) return FailWith(error, errno);
  if (S_ISDIR(st.st_mode)) return FailWith(error, EISDIR);
  if (!S_ISREG(st.st_mode)) return FailWith(error, EINVAL, "not a regular file");
  // A file without any write permission bit is read-only, for root as well.
  if (mode != ShareMode::Load && (st.st_mode & 0222) == 0)
    return FailWith(error, EACCES, "file is read-only");
  if (!ApplyShareMode(fd.get(), mode)) return FailWith(error, EBUSY, kInUse);
  fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  out = std::move(fd);
  return true;
}

bool Open(const std::string& path, ShareMode mode, UniqueFd& out, struct stat& st, IoError& error) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return FailWith(error, ENOENT, "no such drive or share");
  return OpenHost(*host, mode, out, st, error);
}

bool ReadAll(int fd, const struct stat& st, std::string& bytes, int64_t maxSize, IoError& error) {
  if (st.st_size > maxSize) return FailWith(error, EFBIG, "file is too large");
  // One byte of room past the size: the read that finds the end then needs
  // no larger buffer. A file that grew meanwhile is read on in steps.
  bytes.resize(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) bytes.resize(got + 65536);
    ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailWith(error, errno);
    if (n == 0) break;
    got += static_cast<size_t>(n);
    if (static_cast<int64_t>(got) > maxSize) return FailWith(error, EFBIG, "file is too large");
  }
  bytes.resize(got);
  return true;
}

bool WriteAll(int fd, std::string_view bytes, IoError& error) {
  int injected;
  if (faults::Take(faults::Point::Write, injected)) return FailWith(error, injected);
  for (off_t offset = 0; !bytes.empty();) {
    // A signal to stop is heard between pieces of a large file.
    if (PendingInterrupt()) return FailWith(error, ECANCELED, "interrupted");
    ssize_t n = pwrite(fd, bytes.data(), std::min<size_t>(bytes.size(), 16 << 20), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FailWith(error, errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
  return true;
}

bool Flush(int fd, IoError& error) {
  int injected;
  if (faults::Take(faults::Point::Flush, injected)) return FailWith(error, injected);
  if (fsync(fd) != 0) return FailWith(error, errno);
  return true;
}

// renameat2 within one folder; `flags` RENAME_EXCHANGE swaps the two names.
int RenameIn(int folder, const std::string& from, const std::string& to, unsigned flags) {
  int injected;
  if (faults::Take(faults::Point::Rename, injected) ||
      (flags == RENAME_EXCHANGE && faults::Take(faults::Point::Exchange, injected))) {
    errno = injected;
    return -1;
  }
  return renameat2(folder, from.c_str(), folder, to.c_str(), flags);
}

// File systems without the exchange (exFAT, NFS, CIFS) say so in these ways.
bool ExchangeRefused(int code) {
  return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}

// A temporary file that is removed again unless it was kept. Its name holds
// no part of the file's own name or extension, so no search mask for web
// files matches it, and says what it is.
class Temporary {
 public:
  bool Create(int folder, IoError& error) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
      char name[40];
      std::snprintf(name, sizeof name, ".trimwell-%010llu.tmp",
                    static_cast<unsigned long long>(random() % 10000000000ULL));
      fd_.reset(openat(folder, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
      if (fd_) {
        folder_ = folder;
        name_ = name;
        return true;
      }
      if (errno != EEXIST) break;
    }
    return FailWith(error, errno, "cannot create a temporary file: " + ErrorText(errno));
  }
  ~Temporary() {
    if (!name_.empty()) unlinkat(folder_, name_.c_str(), 0);
  }
  int fd() const { return fd_.get(); }
  void CloseFd() { fd_.reset(); }
  const std::string& name() const { return name_; }
  // The name no longer holds only our bytes, or is gone: it stays.
  void Keep() { name_.clear(); }

 private:
  UniqueFd fd_;
  int folder_ = -1;
  std::string name_;
};

}  // namespace

// The file a rewrite works on: its folder and name as checked, and the file
// itself open for reading, under a read lease where the file system gives one.
struct RewriteTarget {
  UniqueFd folder;
  std::string name;
  UniqueFd file;  // empty when the file does not exist
  struct stat st {};
  LeaseState lease = LeaseState::Unavailable;
  bool lockedByOthers = false;

  bool Open(const std::string& path, IoError& error) {
    std::optional<std::string> host = ToHostPath(path);
    if (!host) return FailWith(error, ENOENT, "no such drive or share");
    if (!OpenParentFolder(*host, folder, name, error)) return false;
    int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    file.reset(openat(folder.get(), name.c_str(), flags));
    if (!file) return errno == ENOENT ? true : FailWith(error, errno);
    if (fstat(file.get(), &st) != 0) return FailWith(error, errno);
    if (S_ISDIR(st.st_mode)) return FailWith(error, EISDIR);
    if (!S_ISREG(st.st_mode)) return FailWith(error, EINVAL, "not a regular file");
    if (!ApplyShareMode(file.get(), ShareMode::Load)) return FailWith(error, EBUSY, kInUse);
    fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    lease = TakeReadLease(file.get());
    lockedByOthers = LockedByOthers(file.get());
    return true;
  }

  // Whether the name still holds the file read, and nobody else has begun to
  // write or lock it.
  bool Unchanged(const std::string& at) const {
    struct stat now;
    if (fstatat(folder.get(), at.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, st))
      return false;
    if (lease == LeaseState::Held) return LeaseIntact(file.get());
    return fstat(file.get(), &now) == 0 && StampOf(now) == StampOf(st) &&
           !LockedByOthers(file.get());
  }

  // Why the file must not be replaced; true when it may.
  bool Replaceable(IoError& error) const {
    if (!file) return true;
    if ((st.st_mode & 0222) == 0) return FailWith(error, EACCES, "file is read-only");
    // No rename keeps the other names, and no rewrite in place is all old or
    // all new bytes at every moment: such files are left alone.
    if (st.st_nlink > 1)
      return FailWith(error, EMLINK, "has " + std::to_string(st.st_nlink) + " hard links");
    if (lease == LeaseState::InUse || lockedByOthers) return FailWith(error, EBUSY, kInUse);
    return true;
  }

  bool Replace(std::string_view bytes, IoError& error);
  bool SwapIn(Temporary& tmp, IoError& error);
};

bool RewriteTarget::Replace(std::string_view bytes, IoError& error) {
  if (!Replaceable(error)) return false;
  if (PendingInterrupt()) return FailWith(error, ECANCELED, "interrupted");
  Temporary tmp;
  if (!tmp.Create(folder.get(), error) || !WriteAll(tmp.fd(), bytes, error)) return false;
  if (file) {
    if (!CopyMetadata(file.get(), st, tmp.fd(), error)) return false;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(tmp.fd(), 0666 & ~mask) != 0) return FailWith(error, errno);
  }
  if (!Flush(tmp.fd(), error)) return false;
  if (PendingInterrupt()) return FailWith(error, ECANCELED, "interrupted");
  if (!file) {
    // A new file: it must not replace one that appeared meanwhile.
    if (RenameIn(folder.get(), tmp.name(), name, RENAME_NOREPLACE) != 0)
      return FailWith(error, errno == EEXIST ? ESTALE : errno,
                      errno == EEXIST ? "file appeared while it was being written" : "");
    tmp.Keep();
    return true;
  }
  return SwapIn(tmp, error);
}

// Puts the new file in place of the old one. The names are exchanged, and only
// then is it checked that the file swapped out is the one read and that nobody
// began to write it; otherwise the names are exchanged back. A writer that
// opened the file just before the exchange thus keeps its file under its name.
bool RewriteTarget::SwapIn(Temporary& tmp, IoError& error) {
  const char* const kChanged = "file changed while it was being compacted";
  // A lease on the new file as well: a writer that opens the name in the
  // moment between the exchange and a swap back writes to the new file, which
  // must then stay.
  UniqueFd fresh(openat(folder.get(), tmp.name().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat freshSt {};
  if (!fresh || fstat(fresh.get(), &freshSt) != 0) return FailWith(error, errno);
  tmp.CloseFd();
  bool freshLeased = TakeReadLease(fresh.get()) == LeaseState::Held;

  if (!Unchanged(name)) return FailWith(error, ESTALE, kChanged);
  if (RenameIn(folder.get(), tmp.name(), name, RENAME_EXCHANGE) != 0) {
    int code = errno;
    if (!ExchangeRefused(code)) return FailWith(error, code);
    // No exchange on this file system: the last check right before a rename.
    if (!Unchanged(name)) return FailWith(error, ESTALE, kChanged);
    if (RenameIn(folder.get(), tmp.name(), name, 0) != 0) return FailWith(error, errno);
    tmp.Keep();
    return true;
  }
  if (Unchanged(tmp.name())) return true;  // the temporary name now holds the old file

  // Somebody wrote or replaced the old file meanwhile: give its name back.
  if (RenameIn(folder.get(), tmp.name(), name, RENAME_EXCHANGE) != 0) {
    tmp.Keep();
    return FailWith(error, errno,
                    std::string(kChanged) + "; its old contents are in " + tmp.name() + ": " +
                        ErrorText(errno));
  }
  struct stat back;
  bool ours = fstatat(folder.get(), tmp.name().c_str(), &back, AT_SYMLINK_NOFOLLOW) == 0 &&
              SameFile(back, freshSt) && (!freshLeased || LeaseIntact(fresh.get()));
  if (!ours) {
    tmp.Keep();
    return FailWith(
        error, ESTALE,
        std::string(kChanged) + "; what was written meanwhile is kept in " + tmp.name());
  }
  return FailWith(error, ESTALE, kChanged);
}

FileRewrite::FileRewrite() : target_(std::make_unique<RewriteTarget>()) {}
FileRewrite::~FileRewrite() = default;

bool FileRewrite::Read(const std::string& path, std::string& bytes, int64_t maxSize,
                       IoError& error) {
  target_ = std::make_unique<RewriteTarget>();
  if (!target_->Open(path, error)) return false;
  if (!target_->file) return FailWith(error, ENOENT);
  return ReadAll(target_->file.get(), target_->st, bytes, maxSize, error);
}

bool FileRewrite::CheckReplaceable(IoError& error) const {
  return target_->Replaceable(error);
}

bool FileRewrite::Replace(std::string_view bytes, IoError& error) {
  if (!target_->file) return FailWith(error, ENOENT);
  return target_->Replace(bytes, error);
}

bool FileRewrite::Leased() const {
  return target_->lease == LeaseState::Held;
}

std::string ErrorText(int code) {
  return std::strerror(code);
}

bool FailWith(IoError& error, int code, std::string message) {
  error.code = code;
  error.message = message.empty() ? ErrorText(code) : std::move(message);
  return false;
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
  UniqueFd fd;
  struct stat st;
  if (!Open(path, mode, fd, st, error ? *error : local)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, IoError& error, int64_t maxSize,
                   FileStamp* stamp) {
  UniqueFd fd;
  struct stat st;
  if (!Open(path, ShareMode::Load, fd, st, error)) return false;
  if (!ReadAll(fd.get(), st, bytes, maxSize, error)) return false;
  if (stamp) {
    fstat(fd.get(), &st);
    *stamp = StampOf(st);
  }
  return true;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, IoError& error,
                 const FileStamp* expected, bool createIfMissing) {
  RewriteTarget target;
  if (!target.Open(path, error)) return false;
  if (!target.file && (expected || !createIfMissing))
    return FailWith(error, expected ? ESTALE : ENOENT);
  if (target.file && expected && StampOf(target.st) != *expected)
    return FailWith(error, ESTALE, "file changed while it was being compacted");
  return target.Replace(bytes, error);
}

}  // namespace trimwell::platform
