#include "core/settings_ini.h"

#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/config/private_profile.h"
#include "platform/config/settings_location.h"

namespace trimwell {
namespace {

// Values come back through a buffer of this many characters, its last one
// taken by the terminator.
constexpr size_t kValueBufferSize = SettingsIni::kMaxValueLength + 1;

// The reading trims the blanks around a value and takes off one pair of
// matching quotes that encloses it; such a value is stored in a further pair.
std::string AsStored(const std::string& value) {
  if (value.empty()) return value;
  char first = value.front(), last = value.back();
  bool trimmed = platform::kProfileBlanks.find(first) != std::string_view::npos ||
                 platform::kProfileBlanks.find(last) != std::string_view::npos;
  bool unquoted = value.size() >= 2 && (first == '"' || first == '\'') && last == first;
  return trimmed || unquoted ? '"' + value + '"' : value;
}

}  // namespace

SettingsIni::SettingsIni(std::string fileName, bool makeFolder)
    : fileName_(std::move(fileName)), makeFolder_(makeFolder) {}

SettingsIni::SettingsIni(const platform::SettingsLocation& location)
    : SettingsIni(location.file, location.userFolder) {}

const std::string& SettingsIni::FileName() const {
  return fileName_;
}

std::string SettingsIni::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const {
  return platform::GetPrivateProfileString(section, key, defaultValue, kValueBufferSize, fileName_);
}

void SettingsIni::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) {
  const std::string stored = AsStored(value);
  platform::IoError error;
  bool written = platform::WritePrivateProfileString(section, key, stored, fileName_, error);
  // The user's folder is made when a write finds it missing, and not for text that is refused.
  if (!written && makeFolder_ && error.code == ENOENT && platform::MakeFolderFor(fileName_, error))
    written = platform::WritePrivateProfileString(section, key, stored, fileName_, error);
  if (written) return;
  std::string message = "Unable to write to " + fileName_;
  // Text that the file cannot hold gets its reason; file failures keep the plain message.
  if (error.code == EILSEQ) message += ": " + error.message;
  throw std::runtime_error(message);
}

}  // namespace trimwell
