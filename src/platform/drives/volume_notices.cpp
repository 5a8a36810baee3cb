#include "platform/drives/volume_notices.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace trimwell::platform {
namespace {

// The whole table, read from the start through the watched descriptor.
std::string ReadFrom(int fd) {
  std::string text;
  if (fd < 0 || lseek(fd, 0, SEEK_SET) != 0) return text;
  char buffer[8192];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  return text;
}

}  // namespace

MountTableWatch::MountTableWatch() : fd_(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {
  // The drive table starts from the text the watch compares with.
  lastText_ = ReadFrom(fd_.get());
  if (fd_) RebuildDriveTable(lastText_);
}

bool MountTableWatch::WaitForChange(std::chrono::milliseconds limit) const {
  pollfd watched{fd_.get(), POLLPRI, 0};
  return fd_ && poll(&watched, 1, static_cast<int>(limit.count())) > 0 &&
         (watched.revents & POLLPRI);
}

std::optional<VolumeChanges> MountTableWatch::TakeChanges() {
  std::string text = ReadFrom(fd_.get());
  if (!fd_ || text == lastText_) return std::nullopt;
  lastText_ = text;
  return RebuildDriveTable(text);
}

}  // namespace trimwell::platform
