// Gives a new file everything of an old one that is not its contents: owner,
// group, mode with its set-id and sticky bits, extended attributes and the
// access list. Order matters: a change of owner clears the set-id bits and the
// mode rewrites the access list's mask, so owner comes first, then the mode,
// then the attributes with the access list last. What the kernel quietly
// refuses (a set-group-ID bit for a group the caller is not in) is found by
// reading everything back.
#pragma once

#include <sys/stat.h>

#include "platform/files.h"

namespace trimwell::platform {

// Copies the metadata of the file open at `from` (whose status is `old`) to
// the file open at `to`, then checks that `to` has all of it. False with a
// message naming what could not be kept.
bool CopyMetadata(int from, const struct stat& old, int to, IoError& error);

}  // namespace trimwell::platform
