// The program's settings store: an INI file read and written one key at a
// time through the platform's private-profile routines.
#pragma once

#include <string>

namespace trimwell {

// The program's settings: an INI file read and written one key at a time.
class SettingsIni {
 public:
  explicit SettingsIni(std::string fileName);  // Windows-style path; touches nothing
  const std::string& FileName() const;
  // The key's value, or `defaultValue` when there is none; at most 2047 characters.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // Stores the value at once; throws std::runtime_error("Unable to write to " + FileName())
  // when the file cannot be written. A value holding a line break, and names that
  // an INI line cannot hold, are refused the same way, with the reason appended
  // after ": ".
  void WriteString(const std::string& section, const std::string& key, const std::string& value);

 private:
  std::string fileName_;
};

}  // namespace trimwell
