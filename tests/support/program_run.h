// Runs one of the programs (trimwell-cli, trimwell, GNU patch) as a user's
// shell would, for the end-to-end tests: in a child process, standard input
// from a file or /dev/null, standard output and error caught in files, and
// back what it printed there with its exit status.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "helpers.h"

namespace trimwell::test {

struct ProgramRun {
  int status = -1;       // the exit status; -1 when it did not exit by itself
  bool running = false;  // still running at the deadline, and then ended
  std::string out, err;
};

// How a program is started.
struct ProgramSetup {
  std::filesystem::path input = "/dev/null";  // its standard input
  // Where its standard output and error go; an empty path: /dev/null.
  std::filesystem::path out, err;
  std::string folder;  // its working folder; empty: the test's own
  // The child's last step before the program (a limit, another user, a
  // variable); it may end the child with status 126.
  std::function<void()> inChild;
  // Its whole environment; null: the test's own.
  const std::vector<std::string>* environment = nullptr;
};

// Replaces this (child) process by `program`, looked up in PATH when its
// name has no slash, with `args` after its name.
[[noreturn]] inline void ExecProgram(const std::string& program, std::vector<std::string> args,
                                     const std::vector<std::string>* environment = nullptr) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (environment) {
    std::vector<char*> envp;
    for (const std::string& entry : *environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    execvpe(program.c_str(), argv.data(), envp.data());
  } else {
    execvp(program.c_str(), argv.data());
  }
  _exit(127);
}

// Starts `program` with `args` as `setup` says, and gives its process id.
inline pid_t StartProgram(const std::string& program, std::vector<std::string> args,
                          const ProgramSetup& setup = {}) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  auto output = [](const std::filesystem::path& file) {
    return file.empty() ? open("/dev/null", O_WRONLY)
                        : open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  };
  int in = open(setup.input.c_str(), O_RDONLY), o = output(setup.out), e = output(setup.err);
  if (in < 0 || o < 0 || e < 0) _exit(126);
  dup2(in, 0);
  dup2(o, 1);
  dup2(e, 2);
  for (int fd : {in, o, e})
    if (fd > 2) close(fd);
  if (!setup.folder.empty() && chdir(setup.folder.c_str()) != 0) _exit(126);
  if (setup.inChild) setup.inChild();
  ExecProgram(program, std::move(args), setup.environment);
}

// Waits for the program started as `setup` says to end, and reads what it
// printed. Past `deadline` (when not zero) it is ended by SIGTERM and told
// as still running.
inline ProgramRun FinishProgram(pid_t pid, const ProgramSetup& setup,
                                std::chrono::milliseconds deadline = {}) {
  ProgramRun run;
  int status = 0;
  if (deadline.count() > 0 &&
      !WaitUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; }, deadline)) {
    run.running = true;
    kill(pid, SIGTERM);
  }
  if (deadline.count() == 0 || run.running) waitpid(pid, &status, 0);
  if (!run.running && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (!setup.out.empty()) run.out = Slurp(setup.out);
  if (!setup.err.empty()) run.err = Slurp(setup.err);
  return run;
}

// StartProgram, then FinishProgram.
inline ProgramRun RunProgram(const std::string& program, std::vector<std::string> args,
                             const ProgramSetup& setup = {},
                             std::chrono::milliseconds deadline = {}) {
  return FinishProgram(StartProgram(program, std::move(args), setup), setup, deadline);
}

}  // namespace trimwell::test
