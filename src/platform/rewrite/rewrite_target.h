// The parts of a safe rewrite, shared by the one-file rewrite (files.h) and
// the group commit (rewrite_group.h). Private to the platform layer.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/file_access.h"
#include "platform/base/interrupts.h"
#include "platform/base/io_error.h"
#include "platform/base/unique_fd.h"
#include "platform/rewrite/lease.h"

namespace trimwell::platform {

// The extended attribute that marks a temporary file as holding only bytes
// this program wrote: its value is the file's own device and inode, so a copy
// of it carried to another file does not count. It is set when the file is
// made and removed before the file takes a user's name.
inline constexpr const char* kTemporaryMarker = "user.trimwell.temporary";
// Temporary files are named kTemporaryPrefix, ten digits, kTemporarySuffix.
inline constexpr const char* kTemporaryPrefix = ".trimwell-new-text-";
inline constexpr const char* kTemporarySuffix = ".tmp";

// Whether `name` is a temporary file's: kTemporaryPrefix, ten digits,
// kTemporarySuffix.
inline bool IsTemporaryName(std::string_view name) {
  const std::string_view prefix = kTemporaryPrefix, suffix = kTemporarySuffix;
  if (name.size() != prefix.size() + 10 + suffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(suffix))
    return false;
  for (size_t i = prefix.size(); i < prefix.size() + 10; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

FileStamp StampOf(const struct stat& st);
bool SameFile(const struct stat& a, const struct stat& b);
// The marker value a file with this status carries.
std::string MarkerValue(const struct stat& st);

// The new bytes of a file on their way in: made without a name, marked and
// held as in flight, written, then given a name beside the file. Removed
// again unless kept; a process that dies leaves at most the named file,
// which then carries the marker and no in-flight hold. While the name is
// there, a descriptor of ours holds what it names as in flight: the name
// goes before the descriptor closes.
class Temporary {
 public:
  Temporary() = default;
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary();

  bool Create(int folder, IoError& error);
  // Gives the written file its name in the folder (a no-op when it has one).
  bool Name(IoError& error);
  // Takes the marker off, before the file becomes a user's file.
  bool Unmark(IoError& error);
  // Swaps the descriptor for one open for reading only, which still holds
  // the file as in flight: a lease can then be taken on it.
  bool KeepOpenForReading(IoError& error);
  int fd() const { return fd_.get(); }
  const UniqueFd& descriptor() const { return fd_; }
  // Temporaries are numbered in the order they were opened.
  uint64_t order() const { return order_; }
  const std::string& name() const { return name_; }
  // The name no longer holds only our bytes, or is gone: it stays.
  void Keep() {
    name_.clear();
    named_.End();
  }

 private:
  bool Link(IoError& error);

  UniqueFd fd_;
  int folder_ = -1;
  std::string name_;
  MustFinish named_;  // while name_ is ours: a stop may not end the process
  bool marked_ = false;
  uint64_t order_ = 0;
};

// The file a rewrite works on: its folder and name as checked, and the file
// itself open for reading, under a read lease where the file system gives one.
struct RewriteTarget {
  UniqueFd folder;
  std::string name;
  UniqueFd file;  // empty when the file does not exist
  struct stat st {};
  LeaseState lease = LeaseState::Unavailable;
  int inodeFlags = 0;  // chattr flags
  bool lockedByOthers = false;
  bool writtenLately = false;         // written just before it was read: a writer may be at work
  std::unique_ptr<Temporary> staged;  // the new bytes, written but maybe not flushed
  // After the exchange, until Settle: the old file, under the temporary's
  // name, and what is known of the new one.
  std::unique_ptr<Temporary> swappedOut;
  struct stat freshSt {};
  bool freshLeased = false;
  std::chrono::steady_clock::time_point exchangedAt;

  // Opens the file of a host path; a missing file leaves `file` empty.
  bool OpenHost(const std::string& hostPath, IoError& error);
  // Whether the name still holds the file read, with no further hard link,
  // and nobody else has begun to write or lock it.
  bool Unchanged(const std::string& at) const;
  // Why the file must not be replaced; true when it may.
  bool Replaceable(IoError& error) const;

  // Writes `bytes` to a temporary file beside the file, with its metadata,
  // without flushing it.
  bool Stage(std::string_view bytes, IoError& error);
  // Puts the staged file, flushed by the caller, in place of the file: the
  // names are exchanged, and the old file waits under the temporary's name
  // for Settle.
  bool SwapStaged(IoError& error);
  // Checks again, after the folder's flush, that the file swapped out is the
  // one read and that nobody began to write it; otherwise exchanges the
  // names back. A writer that looked the name up just before the exchange
  // may open the old file only a moment after the check that follows the
  // exchange: the flush's wait gives it that moment to show, so its write
  // is not lost with the old file. A file written just before it was read
  // may well have such a writer: it waits some milliseconds more.
  bool Settle(IoError& error);
  // Stage, flush, swap, flush the folder and settle: the new name is on disk.
  // Once the swap is done a failed folder flush does not undo it: the file
  // is replaced, and the flush's error is kept in folderFlushError.
  bool Replace(std::string_view bytes, IoError& error);

  // Set when the file was swapped in but its folder could not be flushed.
  IoError folderFlushError;

 private:
  bool SwapIn(std::unique_ptr<Temporary> tmp, IoError& error);
  bool SwapBack(std::unique_ptr<Temporary> tmp, IoError& error);
  // Between the exchange and the clean-up the old file waits under the
  // temporary's name: Conceal takes its group's and others' permissions, so
  // that a kill leaves no copy of the old text that they may read; Reveal
  // gives them back, before the file takes its name again.
  void Conceal();
  bool Reveal();

  bool concealed_ = false;
};

// ReplaceFile (files.h) for a host path: for the files the platform layer
// keeps for itself, which must not be named through the drive table.
bool ReplaceHostFile(const std::string& hostPath, std::string_view bytes, IoError& error,
                     const FileStamp* expected = nullptr, bool createIfMissing = false);

// Writes `bytes` from the file's start; a signal to stop is heard between
// pieces of a large file (ECANCELED).
bool WriteAll(int fd, std::string_view bytes, IoError& error);
// Flushes a file's data and the metadata needed to read it.
bool FlushFile(int fd, IoError& error);
// Flushes a folder's names; `folder` may be a path-only descriptor, which
// is opened again to be flushed. When that open fails (no descriptor left,
// no read permission), the whole file system is flushed instead through
// `onSameFileSystem`, a readable descriptor of a file in the folder (-1 for
// none): that puts the folder's names on disk too, and needs no descriptor.
bool FlushFolder(int folder, int onSameFileSystem, IoError& error);

}  // namespace trimwell::platform
