// The program's settings store: an INI file read and written one key at a
// time through the platform's private-profile routines.
#pragma once

#include <cstddef>
#include <string>

#include "platform/config/settings_location.h"

namespace trimwell {

// The program's settings: an INI file read and written one key at a time.
class SettingsIni {
 public:
  // The longest value a read gives; a longer value comes back cut to it.
  static constexpr size_t kMaxValueLength = 2047;

  // `fileName` is Windows-style; creating the store touches nothing. With
  // `makeFolder`, a write that finds the file's folder missing makes it and its
  // missing parents (mode 0700) first.
  explicit SettingsIni(std::string fileName, bool makeFolder = false);
  explicit SettingsIni(const platform::SettingsLocation& location);
  const std::string& FileName() const;
  // The key's value, or `defaultValue` when there is none; at most kMaxValueLength characters.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // Stores the value at once; throws std::runtime_error("Unable to write to " + FileName())
  // when the file (or its folder) cannot be written (one of the core's two
  // throws, docs/conventions.md). A value that reading would
  // change (blanks around it, or a pair of matching quotes enclosing it) is
  // written in double quotes, so it reads back as given; other values are
  // written as they are. A value holding a line break, and names that an INI
  // line cannot hold, are refused the same way, with the reason appended after ": ".
  void WriteString(const std::string& section, const std::string& key, const std::string& value);

 private:
  std::string fileName_;
  bool makeFolder_ = false;
};

}  // namespace trimwell
