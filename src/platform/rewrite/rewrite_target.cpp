#include "platform/rewrite/rewrite_target.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <thread>

#include "platform/base/faults.h"
#include "platform/base/interrupts.h"
#include "platform/base/pseudo_file_systems.h"
#include "platform/rewrite/file_metadata.h"
#include "platform/rewrite/secure_path.h"
#include "platform/rewrite/share_locks.h"

namespace trimwell::platform {
namespace {

// A writer that looked the name up before the exchange reaches the old file
// a moment later, at times some milliseconds when the machine is busy. A file
// that was written within kLately before it was read may well have such a
// writer: its last check waits until kSettleWait after the exchange. Other
// files, the usual web files of a batch, do not wait.
// The process's file-creation mask, for the mode of a new file. It can be
// read only by setting it, so it is read once, as the program starts: set to
// 0 while other threads create files, even for a moment, it would leave
// their files open to everybody.
const mode_t kCreationMask = [] {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}();

constexpr auto kSettleWait = std::chrono::milliseconds(20);
constexpr auto kLately = std::chrono::milliseconds(50);

bool WrittenLately(const struct stat& st) {
  auto written = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
  return std::chrono::system_clock::now() - written < kLately;
}

// renameat2 within one folder; `flags` RENAME_EXCHANGE swaps the two names.
int RenameIn(int folder, const std::string& from, const std::string& to, unsigned flags) {
  int injected;
  if (faults::Take(faults::Point::Rename, injected) ||
      (flags == RENAME_EXCHANGE && faults::Take(faults::Point::Exchange, injected))) {
    errno = injected;
    return -1;
  }
  if (flags == RENAME_EXCHANGE) faults::Reached(faults::Point::Exchange);
  return renameat2(folder, from.c_str(), folder, to.c_str(), flags);
}

// File systems without the exchange (exFAT, NFS, CIFS) say so in these ways.
bool ExchangeRefused(int code) {
  return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}

std::string RandomName() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char name[64];
  std::snprintf(name, sizeof name, "%s%010llu%s", kTemporaryPrefix,
                static_cast<unsigned long long>(random() % 10000000000ULL), kTemporarySuffix);
  return name;
}

}  // namespace

FileStamp StampOf(const struct stat& st) {
  return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                   static_cast<int64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string MarkerValue(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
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

bool FlushFile(int fd, IoError& error) {
  int injected;
  if (faults::Take(faults::Point::Flush, injected)) return FailWith(error, injected);
  if (fsync(fd) != 0) return FailWith(error, errno);
  return true;
}

bool FlushFolder(int folder, int onSameFileSystem, IoError& error) {
  int code;
  if (!faults::Take(faults::Point::FolderFlush, code)) {
    UniqueFd fd(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd ? fsync(fd.get()) == 0 : onSameFileSystem >= 0 && syncfs(onSameFileSystem) == 0)
      return true;
    code = errno;
  }
  return FailWith(error, code, "cannot flush the folder to disk: " + ErrorText(code));
}

// A file without a name is marked and held before anybody can see it. On a
// file system without such files it is named at once, and marked and held
// right after.
bool Temporary::Create(int folder, IoError& error) {
  static std::atomic<uint64_t> opened{0};
  order_ = ++opened;
  folder_ = folder;
  fd_.reset(openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (!fd_ && !named_.Begin()) return FailWith(error, ECANCELED, "interrupted");
  for (int attempt = 0; !fd_ && attempt < 100; ++attempt) {
    std::string name = RandomName();
    fd_.reset(
        openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd_) name_ = name;
    if (!fd_ && errno != EEXIST) break;
  }
  if (!fd_) {
    int code = errno;
    named_.End();
    return FailWith(error, code, "cannot create a temporary file: " + ErrorText(code));
  }
  if (!HoldInFlight(fd_.get())) return FailWith(error, errno);
  // Where the file system keeps no extended attributes the file goes
  // unmarked, and a stale one is then never taken for ours.
  struct stat st;
  if (fstat(fd_.get(), &st) != 0) return FailWith(error, errno);
  std::string value = MarkerValue(st);
  marked_ = fsetxattr(fd_.get(), kTemporaryMarker, value.data(), value.size(), 0) == 0;
  return true;
}

Temporary::~Temporary() {
  if (!name_.empty()) unlinkat(folder_, name_.c_str(), 0);
}

bool Temporary::Name(IoError& error) {
  if (!name_.empty()) return true;
  if (!named_.Begin()) return FailWith(error, ECANCELED, "interrupted");
  std::string source = "/proc/self/fd/" + std::to_string(fd_.get());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = RandomName();
    if (linkat(AT_FDCWD, source.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && linkat(fd_.get(), "", folder_, name.c_str(), AT_EMPTY_PATH) == 0)) {
      name_ = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  int code = errno;
  named_.End();
  return FailWith(error, code, "cannot name a temporary file: " + ErrorText(code));
}

bool Temporary::KeepOpenForReading(IoError& error) {
  UniqueFd reader(openat(folder_, name_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st, now;
  if (!reader || fstat(reader.get(), &now) != 0 || fstat(fd_.get(), &st) != 0)
    return FailWith(error, errno);
  if (!SameFile(st, now)) return FailWith(error, ESTALE, "the temporary file was replaced");
  if (!HoldInFlight(reader.get())) return FailWith(error, errno);
  fd_ = std::move(reader);
  return true;
}

bool Temporary::Unmark(IoError& error) {
  if (marked_ && fremovexattr(fd_.get(), kTemporaryMarker) != 0) return FailWith(error, errno);
  marked_ = false;
  return true;
}

bool RewriteTarget::OpenHost(const std::string& hostPath, IoError& error) {
  AbandonableWait mayBlock;  // a path or file on a dead mount
  if (!OpenParentFolder(hostPath, folder, name, error)) return false;
  // Looked at before it is opened: a device or a pipe is never opened.
  struct stat look;
  if (fstatat(folder.get(), name.c_str(), &look, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(look.st_mode))
    return FailWith(error, S_ISDIR(look.st_mode) ? EISDIR : EINVAL,
                    S_ISDIR(look.st_mode) ? "" : "not a regular file");
  int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  file.reset(openat(folder.get(), name.c_str(), flags));
  if (!file) return errno == ENOENT ? true : FailWith(error, errno);
  if (fstat(file.get(), &st) != 0) return FailWith(error, errno);
  if (S_ISDIR(st.st_mode)) return FailWith(error, EISDIR);
  if (!S_ISREG(st.st_mode)) return FailWith(error, EINVAL, "not a regular file");
  if (IsPseudoFileSystem(file.get())) return FailWith(error, EINVAL, kOnPseudoFileSystem);
  if (!ApplyShareMode(file.get(), ShareMode::Load)) return FailWith(error, EBUSY, kInUse);
  fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
  writtenLately = WrittenLately(st);
  inodeFlags = InodeFlags(file.get());
  lease = TakeReadLease(file.get());
  lockedByOthers = LockedByOthers(file.get());
  return true;
}

bool RewriteTarget::Unchanged(const std::string& at) const {
  struct stat now;
  // A hard link made meanwhile would keep the old bytes under its name.
  if (fstatat(folder.get(), at.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, st) ||
      StampOf(now) != StampOf(st) || now.st_nlink != st.st_nlink)
    return false;
  if (lease == LeaseState::Held) return LeaseIntact(file.get());
  return !LockedByOthers(file.get());
}

bool RewriteTarget::Replaceable(IoError& error) const {
  if (!file) return true;
  if ((st.st_mode & 0222) == 0) return FailWith(error, EACCES, "file is read-only");
  // No rename keeps the other names, and no rewrite in place is all old or
  // all new bytes at every moment: such files are left alone.
  if (st.st_nlink > 1)
    return FailWith(error, EMLINK, "has " + std::to_string(st.st_nlink) + " hard links");
  // Nobody may replace such a file, and its new version must not lose the flag.
  if (inodeFlags & FS_IMMUTABLE_FL) return FailWith(error, EPERM, kImmutable);
  if (inodeFlags & FS_APPEND_FL) return FailWith(error, EPERM, kAppendOnly);
  if (lease == LeaseState::InUse || lockedByOthers) return FailWith(error, EBUSY, kInUse);
  return true;
}

bool RewriteTarget::Stage(std::string_view bytes, IoError& error) {
  if (!Replaceable(error)) return false;
  if (PendingInterrupt()) return FailWith(error, ECANCELED, "interrupted");
  auto tmp = std::make_unique<Temporary>();
  // The flags go on while the file is empty, before its data, as some (C)
  // take only then.
  if (!tmp->Create(folder.get(), error) ||
      (file && !CopyInodeFlags(inodeFlags, tmp->fd(), error)) ||
      !WriteAll(tmp->fd(), bytes, error) || !tmp->Name(error))
    return false;
  if (file) {
    if (!CopyMetadata(file.get(), st, tmp->fd(), error)) return false;
  } else {
    if (fchmod(tmp->fd(), 0666 & ~kCreationMask) != 0) return FailWith(error, errno);
  }
  staged = std::move(tmp);
  return true;
}

bool RewriteTarget::SwapStaged(IoError& error) {
  std::unique_ptr<Temporary> tmp = std::move(staged);
  if (!tmp) return FailWith(error, EINVAL, "nothing staged");
  if (PendingInterrupt()) return FailWith(error, ECANCELED, "interrupted");
  if (!tmp->Unmark(error)) return false;
  if (!file) {
    // A new file: it must not replace one that appeared meanwhile.
    if (RenameIn(folder.get(), tmp->name(), name, RENAME_NOREPLACE) != 0)
      return FailWith(error, errno == EEXIST ? ESTALE : errno,
                      errno == EEXIST ? "file appeared while it was being written" : "");
    tmp->Keep();
    return true;
  }
  return SwapIn(std::move(tmp), error);
}

bool RewriteTarget::Replace(std::string_view bytes, IoError& error) {
  if (!Stage(bytes, error) || !FlushFile(staged->fd(), error) || !SwapStaged(error)) return false;
  FlushFolder(folder.get(), file.get(), folderFlushError);
  return Settle(error);
}

// Exchanges the names of the new file and the old one. A writer that opened
// the file just before the exchange keeps its file under its name: the check
// right after the exchange, or Settle, sees it and exchanges back.
bool RewriteTarget::SwapIn(std::unique_ptr<Temporary> tmp, IoError& error) {
  // A lease on the new file as well: a writer that opens the name in the
  // moment between the exchange and a swap back writes to the new file, which
  // must then stay.
  if (!tmp->KeepOpenForReading(error)) return false;
  if (fstat(tmp->fd(), &freshSt) != 0) return FailWith(error, errno);
  freshLeased = TakeReadLease(tmp->fd()) == LeaseState::Held;

  if (!Unchanged(name)) return FailWith(error, ESTALE, kChangedMeanwhile);
  if (RenameIn(folder.get(), tmp->name(), name, RENAME_EXCHANGE) != 0) {
    int code = errno;
    if (!ExchangeRefused(code)) return FailWith(error, code);
    // No exchange on this file system: the last check right before a rename.
    if (!Unchanged(name)) return FailWith(error, ESTALE, kChangedMeanwhile);
    if (RenameIn(folder.get(), tmp->name(), name, 0) != 0) return FailWith(error, errno);
    tmp->Keep();
    return true;
  }
  // The temporary name now holds the old file, which only its owner may read
  // from here on (a kill in the moment before this leaves it as it was). A
  // writer seen already is given its name back at once, before others open
  // the new file.
  Conceal();
  if (!Unchanged(tmp->name())) return SwapBack(std::move(tmp), error);
  swappedOut = std::move(tmp);
  exchangedAt = std::chrono::steady_clock::now();
  return true;
}

bool RewriteTarget::Settle(IoError& error) {
  std::unique_ptr<Temporary> tmp = std::move(swappedOut);
  if (!tmp) return true;
  if (writtenLately) std::this_thread::sleep_until(exchangedAt + kSettleWait);
  if (Unchanged(tmp->name())) return true;  // the old file goes with the temporary
  return SwapBack(std::move(tmp), error);
}

// Gives the name back to the file swapped out, which somebody wrote or
// replaced meanwhile; `tmp` holds it.
bool RewriteTarget::SwapBack(std::unique_ptr<Temporary> tmp, IoError& error) {
  const UniqueFd& fresh = tmp->descriptor();
  auto keepOld = [&](int code, const std::string& why) {
    Conceal();  // the copy kept stays its owner's alone
    std::string kept = tmp->name();
    tmp->Keep();
    return FailWith(
        error, code,
        std::string(kChangedMeanwhile) + "; its old contents" + why + " are in " + kept);
  };
  auto holdsNew = [&](const std::string& at) {
    struct stat now;
    return fstatat(folder.get(), at.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameFile(now, freshSt);
  };

  // Somebody wrote the old file meanwhile: its name goes back to it, but only
  // from our new file. A file another program has put in place since stays.
  if (!holdsNew(name)) return keepOld(ESTALE, ", with what was written to them meanwhile,");
  if (!Reveal() || RenameIn(folder.get(), tmp->name(), name, RENAME_EXCHANGE) != 0)
    return keepOld(errno, "");
  if (!holdsNew(tmp->name())) {
    // Replaced in the moment before the exchange: that file takes the name again.
    RenameIn(folder.get(), tmp->name(), name, RENAME_EXCHANGE);
    return keepOld(ESTALE, ", with what was written to them meanwhile,");
  }
  IoError ignored;  // the names are back as they were; the flush only makes it last
  FlushFolder(folder.get(), file.get(), ignored);
  // A writer that looked the name up before this exchange may reach the new
  // file late too.
  if (writtenLately) std::this_thread::sleep_for(kSettleWait);
  bool ours = holdsNew(tmp->name()) && (!freshLeased || LeaseIntact(fresh.get()));
  if (!ours) {
    std::string kept = tmp->name();
    tmp->Keep();
    return FailWith(
        error, ESTALE,
        std::string(kChangedMeanwhile) + "; what was written meanwhile is kept in " + kept);
  }
  return FailWith(error, ESTALE, kChangedMeanwhile);
}

void RewriteTarget::Conceal() {
  // A file that group and others may not use anyway keeps its mode. One whose
  // mode we may not change (we are not its owner) keeps it too.
  if ((st.st_mode & 077) != 0 && fchmod(file.get(), st.st_mode & 0700) == 0) concealed_ = true;
}

bool RewriteTarget::Reveal() {
  if (!concealed_) return true;
  if (fchmod(file.get(), st.st_mode & 07777) != 0) return false;
  concealed_ = false;
  return true;
}

bool ReplaceHostFile(const std::string& hostPath, std::string_view bytes, IoError& error,
                     const FileStamp* expected, bool createIfMissing) {
  RewriteTarget target;
  if (!target.OpenHost(hostPath, error)) return false;
  if (!target.file && (expected || !createIfMissing))
    return FailWith(error, expected ? ESTALE : ENOENT);
  if (target.file && expected && StampOf(target.st) != *expected)
    return FailWith(error, ESTALE, kChangedMeanwhile);
  if (!target.Replace(bytes, error)) return false;
  // A list or the settings are written when the user asks: a write that may
  // not last is told as a failed one, and the user can write again.
  if (target.folderFlushError.code == 0) return true;
  error = target.folderFlushError;
  return false;
}

}  // namespace trimwell::platform
