// Tells, without a rewrite, whether a rewrite could give its new file the
// old file's metadata (owner, group, mode with set-id bits, extended
// attributes, access list, inode flags), so that a dry run can name a file
// that a real run would leave alone. Private to the platform layer.
#pragma once

#include <sys/stat.h>

#include "platform/base/io_error.h"

namespace trimwell::platform {

// Gives a file without a name in `folder` (O_TMPFILE) the metadata of the
// file open at `file` (status `st`, chattr flags `inodeFlags`) by the very
// steps of a rewrite's temporary file, and closes it: it never gets a name,
// and the folder is not changed. False with the rewrite's own words ("cannot
// keep the file's owner: ...", "cannot create a temporary file: ...") when
// the rewrite would fail. Where the file system makes no file without a
// name, it predicts from the status what it can (owner, group, set-id bits);
// attributes and flags then pass unknown.
bool ProbeKeptMetadata(int folder, int file, const struct stat& st, int inodeFlags, IoError& error);

}  // namespace trimwell::platform
