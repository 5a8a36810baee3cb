// The desktop program asked to stop by a signal ends by itself, between two
// files, with 128 + the signal's number: not killed in the middle of a write.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

TEST(GuiSignalTest, StopSignalsEndTheProgramByItself) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    pid_t pid = fork();
    if (pid == 0) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      execl(TRIMWELL_GUI, TRIMWELL_GUI, nullptr);
      _exit(127);
    }
    usleep(800 * 1000);  // the splash is up and counting
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
  }
}

}  // namespace
