// Runs a test again in a private mount namespace (`unshare -m --propagation
// private`), so that it can mount and unmount real file systems without the
// host seeing them. The outer run reports the inner run's result, or skips
// where the namespace cannot be made (not root, no unshare).
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>

#include <gtest/gtest.h>

namespace trimwell::test {

inline constexpr const char* kInsideNamespace = "TRIMWELL_INSIDE_MOUNT_NAMESPACE";

struct NamespaceRun {
  bool skipped = false;
  bool passed = false;
  std::string output;
};

inline NamespaceRun RunCurrentTestInPrivateMountNamespace() {
  NamespaceRun run;
  if (geteuid() != 0 || system("unshare -m --propagation private true 2>/dev/null") != 0) {
    run.skipped = true;
    run.output = "a private mount namespace cannot be made here (needs root and unshare)";
    return run;
  }
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return run;
  self[n] = '\0';
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string command =
      std::string("env ") + kInsideNamespace + "=1 unshare -m --propagation private '" + self +
      "' --gtest_filter=" + info->test_suite_name() + "." + info->name() + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buf[4096];
  while (size_t got = fread(buf, 1, sizeof buf, pipe)) run.output.append(buf, got);
  int status = pclose(pipe);
  run.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.skipped = run.passed && run.output.find("[  SKIPPED ]") != std::string::npos;
  return run;
}

}  // namespace trimwell::test

// The first line of a test that needs its own mount namespace: outside it,
// runs the test inside one and returns with its result.
#define TRIMWELL_IN_PRIVATE_MOUNT_NAMESPACE()                      \
  if (getenv(::trimwell::test::kInsideNamespace) == nullptr) {     \
    ::trimwell::test::NamespaceRun run =                           \
        ::trimwell::test::RunCurrentTestInPrivateMountNamespace(); \
    if (run.skipped) GTEST_SKIP() << run.output;                   \
    EXPECT_TRUE(run.passed) << run.output;                         \
    return;                                                        \
  }
