// File access with Windows-like sharing, whole-file reads and a rewrite that
// never loses data. Every path is Windows-style (see paths.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/file_access.h"
#include "platform/base/io_error.h"

namespace trimwell::platform {

// The identity and size of the file a path reaches, links followed; false
// when it cannot be looked up. Two paths of one file give equal identities.
bool LookUpFile(const std::string& path, FileStamp& stamp);

// Size of an existing regular file opened in `mode`; -1, with the reason in
// `error`, on failure. Measure reaches the file as the rewrite does (its
// link rule, no magic link of /proc) and never opens it for writing: it
// fails where a rewrite could not open the file for writing (read-only,
// immutable, append-only, no write access for this user), judged from what
// the file is.
int64_t FileSize(const std::string& path, ShareMode mode, IoError& error);

// The size of what `path` names, reached as the rewrite reaches it, whether
// or not it can be opened; -1 when it cannot be reached.
int64_t SizeOnDisk(const std::string& path);

// False, with the rewrite's words, when a rewrite of `path` would refuse it
// before reading it: a link on its way that the link rule refuses or that
// leads through a magic link of /proc, or a file of a kernel interface file
// system. True for a missing file in a folder that can be reached.
bool CheckReachable(const std::string& path, IoError& error);

// Reads a whole regular file, opened for reading with other writers denied.
// Files larger than `maxSize` are refused (EFBIG) without being read.
bool ReadWholeFile(const std::string& path, std::string& bytes, IoError& error,
                   int64_t maxSize = INT64_MAX, FileStamp* stamp = nullptr);

// Replaces the contents of a file (a filename list, the settings) as
// FileRewrite::Replace does. Fails with ESTALE when `expected` is given and
// the file changed since it was read. When `createIfMissing` is set, a
// missing file is created (mode 0666 less the umask the program started with).
bool ReplaceFile(const std::string& path, std::string_view bytes, IoError& error,
                 const FileStamp* expected = nullptr, bool createIfMissing = false);

// Standard input and output as byte streams, for trimwell-cli in a pipeline.
// Reads standard input to its end. More than `maxSize` bytes fail with
// EFBIG, `bytes` then holding the first of them, so that the caller can
// pass the input on whole (CopyStandardInputToOutput).
bool ReadStandardInput(std::string& bytes, int64_t maxSize, IoError& error);
// Writes `bytes` whole to standard output.
bool WriteStandardOutput(std::string_view bytes, IoError& error);
// Copies what is left of standard input to standard output.
bool CopyStandardInputToOutput(IoError& error);

// Looks at each piece of a file as it is read, while the piece is still in
// the processor's cache; false stops the read, which then fails with
// ECANCELED before the rest of the file is read or held.
using ReadWatch = std::function<bool(std::string_view piece)>;

struct RewriteTarget;
class RewriteGroup;

// One file read and then replaced, for the compaction. Another program's work
// comes first, and a failure or a signal at any step leaves the old contents
// in place and no temporary file behind:
// - The path is walked a name at a time; a symbolic link is followed only when
//   the user running the program, root, or the owner of its target owns it.
//   A link stays a link, and its target is rewritten.
// - The file is read under a read lease: the kernel refuses it while another
//   program has the file open for writing, and breaks it when one opens it
//   for writing or truncates it. A lock of any kind (byte range, open file
//   description, flock) also counts as in use.
// - The new bytes go to a temporary file in the same folder with the old
//   file's owner, group, mode, extended attributes and access list, are
//   flushed, and are exchanged with the file in one step; if the file swapped
//   out is not the one read, untouched, the names are exchanged back. The
//   folder is flushed, so that the new name is on disk too, before that last
//   check: a writer that looked the name up just before the exchange has
//   then had the time to open the old file and show.
// - Files with several hard links, read-only files and files whose metadata
//   cannot be kept are not replaced.
class FileRewrite {
 public:
  FileRewrite();
  ~FileRewrite();
  FileRewrite(const FileRewrite&) = delete;
  FileRewrite& operator=(const FileRewrite&) = delete;
  FileRewrite(FileRewrite&&) noexcept;
  FileRewrite& operator=(FileRewrite&&) noexcept;

  // Opens the regular file that `path` names and reads it whole. Files larger
  // than `maxSize` are refused (EFBIG) without being read. `watch`, when
  // given, sees every piece read and may stop the read (ECANCELED).
  bool Read(const std::string& path, std::string& bytes, int64_t maxSize, IoError& error,
            const ReadWatch& watch = nullptr);
  // What FileSize(path, ShareMode::Measure) gives for the file read, judged
  // on the file as it was opened; -1, with the reason, when it could not be
  // opened for writing (or was not opened).
  int64_t WritableSize(IoError& error) const;
  // The size of the file read as it was opened; -1 when none was opened.
  int64_t OpenedSize() const;
  // False, with the reason, when the file read must not be replaced: read-only
  // (EACCES), several hard links (EMLINK), in use by another program (EBUSY).
  bool CheckReplaceable(IoError& error) const;
  // For a dry run: false, with the words the rewrite would use, when a
  // rewrite could not give its new file the metadata of the file read
  // (owner, group, set-id bits, attributes, access list, flags) or could
  // make no temporary file beside it. Leaves no file and no name behind.
  bool CheckMetadataKept(IoError& error) const;
  // Replaces the file read with `bytes`. Fails with ESTALE when it changed or
  // was opened for writing since, and ECANCELED when a signal asked to stop.
  // True once the file is replaced, also when its folder's flush failed
  // after the swap (see FolderFlushError).
  bool Replace(std::string_view bytes, IoError& error);
  // The first half of Replace, for a RewriteGroup: writes the temporary file
  // with the file's metadata but neither flushes nor swaps it.
  bool Stage(std::string_view bytes, IoError& error);
  // False when the file system or the file's owner gave no lease: the rewrite
  // then rests on the lock probes and a last look at the file's size and time.
  bool Leased() const;
  // For a file replaced (by Replace or its group's commit): why its folder
  // could not be flushed, code 0 when it was. The file holds its new bytes
  // all the same; only a power cut soon after could bring its old name back.
  const IoError& FolderFlushError() const;

 private:
  friend class RewriteGroup;
  std::unique_ptr<RewriteTarget> target_;
};

}  // namespace trimwell::platform
