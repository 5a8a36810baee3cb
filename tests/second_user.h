// Work done by a second user of the machine (nobody, uid 65534) in a process
// of its own, for the promises that hold against other users: their links in
// a shared folder, their folders swapped while we walk.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace trimwell::test {

inline constexpr uid_t kNobody = 65534;

// Starts `body` as nobody in a child process; its exit status is body's.
inline pid_t StartAsNobody(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
    _exit(body());
  }
  return pid;
}

// The exit status of a child (128 + signal when a signal ended it).
inline int WaitFor(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs `body` as nobody and gives its exit status.
inline int AsNobody(const std::function<int()>& body) {
  return WaitFor(StartAsNobody(body));
}

}  // namespace trimwell::test
