/*
 * Asks a question on /dev/tty and collects the reply up to the newline, retrying calls that a
 * signal interrupts.
 */
#include "platform/base/controlling_terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/unique_fd.h"

namespace trimwell::platform {

bool AskControllingTerminal(const std::string& question, std::string& answer, IoError& error) {
  UniqueFd tty(open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY));
  if (!tty) return FailWith(error, errno);
  for (size_t done = 0; done < question.size();) {
    ssize_t n = write(tty.get(), question.data() + done, question.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailWith(error, errno);
    done += static_cast<size_t>(n);
  }
  answer.clear();
  for (char c;;) {
    // Reading single bytes leaves anything typed after the newline unread.
    ssize_t n = read(tty.get(), &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailWith(error, errno);
    if (n == 0) {
      // A cleared error tells end of input from a failed read; a partial line stays in answer.
      error = {};
      return false;
    }
    if (c == '\n') return true;
    answer += c;
  }
}

}  // namespace trimwell::platform
