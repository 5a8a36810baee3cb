// The drive letters given to volumes, remembered between runs in a small
// text file: a header line, then one line per letter ("E <key>", the key
// escaped as in the mount table), lines not understood kept as they were.
// Host paths only, and nothing here asks the drive table, which calls on the
// memory while it works out the letters.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/io_error.h"

namespace trimwell::platform {

// The first letter a volume can get: A: and B: are the floppies', C: the root's.
inline constexpr char kFirstVolumeLetter = 'D';

// The letters given to volumes, one volume per letter, as the memory file
// holds them.
struct LetterMemory {
  std::map<char, std::string> keyOf;
  std::vector<std::string> unreadLines;  // lines not understood, written back as they were
  bool loaded = false;
  bool savable = true;  // false when the file exists but could not be read
  bool changed = false;

  std::optional<char> LetterOf(const std::string& key) const;
  bool Remembers(char letter) const { return keyOf.count(letter) > 0; }
  void Remember(char letter, const std::string& key);
};

// The default memory file, a host path: $XDG_CONFIG_HOME/trimwell/drive-letters,
// ~/.config when that is unset; empty when no configuration folder is known.
std::string DefaultLetterMemoryFile();

// Reads the memory file. A missing file is an empty memory; one that cannot
// be read is ignored (and left alone: not savable); lines not understood are
// kept. Each of those is told in `problems`.
LetterMemory LoadLetterMemory(const std::string& hostFile, std::vector<std::string>& problems);

// The memory file's text.
std::string LetterMemoryText(const LetterMemory& memory);

// Writes `text` to the memory file with the safe rewrite, making its folder
// first; false with the reason when it cannot.
bool SaveLetterMemory(const std::string& hostFile, const std::string& text, IoError& error);

}  // namespace trimwell::platform
