#include "core/settings_ini.h"

#include <cerrno>
#include <stdexcept>
#include <utility>

#include "platform/private_profile.h"

namespace trimwell {
namespace {

// Values come back through a buffer of this many characters, its last one
// taken by the terminator.
constexpr size_t kValueBufferSize = 2048;

}  // namespace

SettingsIni::SettingsIni(std::string fileName) : fileName_(std::move(fileName)) {}

const std::string& SettingsIni::FileName() const {
  return fileName_;
}

std::string SettingsIni::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const {
  return platform::GetPrivateProfileString(section, key, defaultValue, kValueBufferSize, fileName_);
}

void SettingsIni::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) {
  platform::IoError error;
  if (platform::WritePrivateProfileString(section, key, value, fileName_, &error)) return;
  std::string message = "Unable to write to " + fileName_;
  // Text that the file cannot hold gets its reason; file failures keep the plain message.
  if (error.code == EILSEQ) message += ": " + error.message;
  throw std::runtime_error(message);
}

}  // namespace trimwell
