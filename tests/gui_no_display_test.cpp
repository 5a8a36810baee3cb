// The desktop program started where it cannot open a window (an ssh login, a
// display without a server): one line on standard error saying so and a
// non-zero exit status, in place of Qt's advice to reinstall the program. A
// platform that needs no display (offscreen) still starts. --version and
// --help answer on the terminal, with a display or without.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/program_run.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Outcome = trimwell::test::ProgramRun;

// Runs the program with this process's environment less every display
// setting, plus `extra`, and waits up to `seconds` for it to end. It gets a
// runtime folder of its own, as a desktop session gives one: without it the
// Wayland client library would add a line of its own about the folder.
Outcome Start(const std::vector<std::string>& extra, const std::vector<std::string>& args,
              int seconds) {
  const std::string stem = "trimwell-no-display-" + std::to_string(getpid());
  const fs::path runtime = fs::temp_directory_path() / (stem + ".run");
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" &&
        name != "XDG_RUNTIME_DIR")
      env.push_back(entry);
  }
  env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
  env.insert(env.end(), extra.begin(), extra.end());
  trimwell::test::ProgramSetup setup;
  setup.out = fs::temp_directory_path() / (stem + ".out");
  setup.err = fs::temp_directory_path() / (stem + ".err");
  setup.environment = &env;
  Outcome outcome =
      trimwell::test::RunProgram(TRIMWELL_GUI, args, setup, std::chrono::seconds(seconds));
  fs::remove(setup.out);
  fs::remove(setup.err);
  fs::remove_all(runtime);
  return outcome;
}

TEST(GuiNoDisplayTest, WithoutADisplayOneLineSaysWhyAndTheProgramFails) {
  // No X server answers on display 97, over its socket or over TCP.
  struct Case {
    std::vector<std::string> env;
    std::string named;  // what the line must name besides the session
  } cases[] = {
      {{}, "DISPLAY or WAYLAND_DISPLAY"},
      {{"DISPLAY=:97"}, "\":97\""},
      {{"DISPLAY=localhost:97"}, "\"localhost:97\""},
      // Asked for explicitly, the X platform needs a display all the same.
      {{"QT_QPA_PLATFORM=xcb"}, "DISPLAY or WAYLAND_DISPLAY"},
      {{"QT_QPA_PLATFORM=xcb", "DISPLAY=:97"}, "\":97\""},
      // A Wayland display counts as a session; this one does not open.
      {{"WAYLAND_DISPLAY=trimwell-none"}, "\"trimwell-none\""},
      // A Wayland session with an X display tries X11 first: neither opens.
      {{"WAYLAND_DISPLAY=trimwell-none", "DISPLAY=:97"}, "\":97\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.empty() ? "no display settings" : c.env.back());
    Outcome run = Start(c.env, {}, 30);
    ASSERT_FALSE(run.running);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(run.err.ends_with("\n")) << run.err;
    EXPECT_NE(run.err.find("graphical session"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("trimwell-cli --help"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Could not load the Qt platform plugin"), std::string::npos) << run.err;
  }
}

TEST(GuiNoDisplayTest, APlatformWithoutADisplayStillStarts) {
  struct Case {
    std::vector<std::string> env, args;
  } cases[] = {
      {{"QT_QPA_PLATFORM=offscreen"}, {}},
      {{}, {"-platform", "offscreen"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? c.env.back() : c.args.back());
    Outcome run = Start(c.env, c.args, 2);
    EXPECT_TRUE(run.running) << "exit status " << run.status << ": " << run.err;
    EXPECT_EQ(run.err.find("graphical session"), std::string::npos) << run.err;
  }
}

// --version and --help answer on standard output and end the program with
// status 0, opening no window, with a display or without one.
TEST(GuiNoDisplayTest, VersionAndHelpAnswerOnTheTerminalAndExit) {
  struct Case {
    std::vector<std::string> env, args;
    std::string answer;  // what standard output starts with
  } cases[] = {
      {{"QT_QPA_PLATFORM=offscreen"}, {"--version"}, "trimwell 2.01\n"},
      {{}, {"--version"}, "trimwell 2.01\n"},
      {{"QT_QPA_PLATFORM=offscreen"}, {"--help"}, "Usage: trimwell"},
      {{"DISPLAY=:97"}, {"--help"}, "Usage: trimwell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.env.empty() ? "no display settings" : c.env.back()) + " " + c.args.back());
    Outcome run = Start(c.env, c.args, 10);
    ASSERT_FALSE(run.running) << "the program opened its window";
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with(c.answer)) << run.out;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_EQ(Start({"QT_QPA_PLATFORM=offscreen"}, {"--version"}, 10).out, "trimwell 2.01\n");
}

}  // namespace
