// Private-profile strings: one key of an INI file read or written at a time,
// compatible with INI files written on Windows. Section and key names are
// compared without regard to ASCII case, after trimming the blanks around
// them; a value loses the blanks around it, and one pair of matching quotes
// ('...' or "...") that encloses it. Lines are split at CR LF, LF or a lone CR.
// A line starting with ";" is a comment. Every path is Windows-style.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/io_error.h"

namespace trimwell::platform {

// The blanks trimmed around names and values.
inline constexpr std::string_view kProfileBlanks = " \t\v\f";

// The value of `key` in `section` of the file, or `defaultValue` (less its
// trailing blanks) when the file, the section or the key is missing or the file
// cannot be read (a file beyond 16 MiB is not read as a settings file). Only the first section of a
// name and the first key of a name in it count. At most `bufferSize` - 1 characters come back, as
// from a buffer of that size.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, size_t bufferSize,
                                    const std::string& fileName);

// Stores `key`=`value` in `section`, creating the file and the section when
// they are missing (a new section goes at the end of the file). The key's line
// is replaced in place, or a new key goes after the last entry of its section.
// Every other line is kept byte for byte; the lines written end with CR LF.
// The file is replaced safely: a failure leaves the old file as it was, and an
// existing file that cannot be read is never overwritten.
// Fails with EILSEQ, writing nothing, when the text cannot be stored as given:
// a value holding a line break (it would start further lines, and keys, in the
// file), a section name holding "]" or a line break, or a key name that is
// empty, holds "=" or a line break, or starts with "[" or ";".
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& fileName,
                               IoError& error);

}  // namespace trimwell::platform
