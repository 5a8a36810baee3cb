// The desktop program asked to stop by a signal ends by itself, between two
// files, with 128 + the signal's number: not killed in the middle of a write.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/helpers.h"

namespace {

TEST(GuiSignalTest, StopSignalsEndTheProgramByItself) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    // The program's trace, which tells when the splash is up.
    const std::filesystem::path trace = std::filesystem::temp_directory_path() /
                                        ("trimwell-signal-" + std::to_string(getpid()) + ".err");
    pid_t pid = fork();
    if (pid == 0) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      setenv("TRIMWELL_TRACE", "1", 1);
      dup2(open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600), 2);
      execl(TRIMWELL_GUI, TRIMWELL_GUI, nullptr);
      _exit(127);
    }
    // The splash is up and counting.
    EXPECT_TRUE(trimwell::test::WaitUntil(
        [&] { return trimwell::test::Slurp(trace).find("Splash.Label5") != std::string::npos; }));
    std::filesystem::remove(trace);
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
  }
}

}  // namespace
