// The desktop program's command line: how its arguments are read (its own
// options, Qt's, "--" and the paths), a wrong option refused before any
// window or display is needed, and the files and folders named reaching the
// file list when the main window opens, in the list's form: files as drops
// add them, folders searched as Add Directory searches them with the stored
// masks and sub-folder choice. The program itself is run for what a user
// sees from the shell.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "forms/command_line_files.h"
#include "gui_fixture.h"
#include "support/program_run.h"

extern char** environ;

namespace trimwell::test {
namespace {

namespace fs = std::filesystem;

CommandLine Read(std::vector<const char*> args) {
  args.insert(args.begin(), "trimwell");
  return ReadCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLineTest, SeparatesQtOptionsFromPathsAndRefusesWhatItDoesNotKnow) {
  using Action = CommandLine::Action;
  struct Case {
    std::vector<const char*> args;
    Action action;
    std::vector<std::string> qt;     // after the program's name
    std::vector<std::string> paths;  // or, for Refuse, the error
  } cases[] = {
      {{}, Action::Start, {}, {}},
      {{"a.htm", "site"}, Action::Start, {}, {"a.htm", "site"}},
      // Qt's options keep their values and their order, with one dash or two,
      // and with the value after "=" where Qt takes it so.
      {{"-style", "fusion", "a.htm", "--platform", "offscreen", "-reverse", "-stylesheet=x.qss"},
       Action::Start,
       {"-style", "fusion", "--platform", "offscreen", "-reverse", "-stylesheet=x.qss"},
       {"a.htm"}},
      // A value that looks like an option is still the option's value.
      {{"-qwindowtitle", "--help", "b.php"}, Action::Start, {"-qwindowtitle", "--help"}, {"b.php"}},
      // After "--" everything is a path, Qt's options and --help included;
      // "-" is a path anywhere.
      {{"--", "-style", "--help", "--"}, Action::Start, {}, {"-style", "--help", "--"}},
      {{"-", "x"}, Action::Start, {}, {"-", "x"}},
      // The first of --help, --version and a wrong option decides.
      {{"a.htm", "--help", "--bogus"}, Action::Help, {}, {}},
      {{"--version", "--help"}, Action::Version, {}, {}},
      {{"--bogus", "--help"}, Action::Refuse, {}, {"unknown option --bogus"}},
      {{"a.htm", "-h"}, Action::Refuse, {}, {"unknown option -h"}},
      // Only the options Qt reads with "=" may carry it.
      {{"-platform=offscreen"}, Action::Refuse, {}, {"unknown option -platform=offscreen"}},
      {{"a.htm", "-style"}, Action::Refuse, {}, {"option -style needs a value"}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    SCOPED_TRACE(shown);
    CommandLine line = Read(c.args);
    EXPECT_EQ(line.action, c.action);
    if (c.action == Action::Refuse) {
      EXPECT_EQ(line.error, c.paths.at(0));
      continue;
    }
    if (c.action != Action::Start) continue;
    std::vector<std::string> qt = {"trimwell"};
    qt.insert(qt.end(), c.qt.begin(), c.qt.end());
    EXPECT_EQ(line.qtArguments, qt);
    EXPECT_EQ(line.paths, c.paths);
  }
}

// The paths named, added to a shown main window as the program adds them
// when its main window opens.
class CommandLineFilesTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    form->SettingsIni = std::make_unique<SettingsIni>(drive.Win("settings.ini"));
    fs::create_directories(drive.Host("site/sub"));
    for (const char* file : {"site/index.htm", "site/about.php", "site/style.css",
                             "site/sub/deep.htm", "one.htm", "back\\slash.htm"})
      drive.Write(file, "  <p>\n");
  }

  void AddNamed(const std::vector<std::string>& hostPaths) {
    SetCommandLinePaths(hostPaths);
    AddCommandLinePaths(*form);
  }
};

TEST_F(CommandLineFilesTest, FilesAndFoldersGoToTheListInTheirOrderAndTheListsForm) {
  // Without settings: the dialog's own masks, sub-folders searched, each
  // mask over the whole tree in turn. A file named is added whatever its name.
  AddNamed({drive.Host("one.htm"), drive.Host("site"), drive.Host("site/style.css")});
  ExpectList({drive.Win("one.htm"), drive.Win("site\\index.htm"), drive.Win("site\\sub\\deep.htm"),
              drive.Win("site\\about.php"), drive.Win("site\\style.css")},
             false);
  EXPECT_TRUE(boxes.empty());
  // Taken once: the next window opening adds nothing more.
  AddCommandLinePaths(*form);
  EXPECT_EQ(Entries().size(), 5u);
}

TEST_F(CommandLineFilesTest, AFolderIsSearchedWithTheStoredMasksAndSubFolderChoice) {
  drive.Write("settings.ini", "[Options]\r\nFileMask=*.htm;*.css\r\nSubDirectories=False\r\n");
  AddNamed({drive.Host("site/")});
  // Each mask in turn, as the search reports them; nothing from below.
  ExpectList({drive.Win("site\\index.htm"), drive.Win("site\\style.css")}, false);
  // Reading the settings writes nothing back.
  EXPECT_EQ(drive.Read("settings.ini"),
            "[Options]\r\nFileMask=*.htm;*.css\r\nSubDirectories=False\r\n");
}

TEST_F(CommandLineFilesTest, ANameThatCannotBeAddedIsToldWithItsReasonAndTheNextOneFollows) {
  // Masks longer than a search takes, which Add Directory refuses too.
  const std::string masks = "*.htm" + std::string(260, ';');
  drive.Write("settings.ini", "[Options]\r\nFileMask=" + masks + "\r\n");
  AddNamed({drive.Host("missing.htm"), drive.Host("back\\slash.htm"), "", drive.Host("one.htm"),
            drive.Host("gone/site"), drive.Host("site")});
  ExpectList({drive.Win("one.htm")}, false);
  std::vector<std::string> told;
  for (const vcl::BoxRequest& box : boxes) {
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.buttons, vcl::BoxButtons::Ok);
    told.push_back(box.text);
  }
  EXPECT_EQ(told,
            (std::vector<std::string>{
                "The file " + drive.Host("missing.htm") + " cannot be added: it does not exist.",
                "The file " + drive.Host("back\\slash.htm") +
                    " cannot be added: the path cannot be named on any drive.",
                "An empty name cannot be added.",
                "The file " + drive.Host("gone/site") + " cannot be added: it does not exist.",
                "The folder " + drive.Host("site") +
                    " cannot be searched: the stored file mask is 265 characters long; it may "
                    "hold at most 255 characters.",
            }));
}

// Runs the program from a folder of its own (a hard link to the built
// program, so that it keeps its settings beside it) with `args`, in `folder`,
// and gives what it printed and its exit status. With `untilTrace` it is
// ended once its trace holds that text, or after a minute.
ProgramRun RunFromOwnFolder(const fs::path& programFolder, const std::vector<std::string>& args,
                            const std::vector<std::string>& extraEnv, const std::string& folder,
                            const std::string& untilTrace = {}) {
  const fs::path program = programFolder / "trimwell";
  if (!fs::exists(program)) {
    std::error_code linked;
    fs::create_hard_link(TRIMWELL_GUI, program, linked);
    if (linked) fs::copy_file(TRIMWELL_GUI, program);
  }
  // No display: the platform is chosen where a window is to open.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    if (name != "QT_QPA_PLATFORM" && name != "TRIMWELL_TRACE" && name != "DISPLAY" &&
        name != "WAYLAND_DISPLAY")
      env.push_back(entry);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  ProgramSetup setup;
  setup.out = programFolder / "out";
  setup.err = programFolder / "err";
  setup.folder = folder;
  setup.environment = &env;
  const pid_t pid = StartProgram(program.string(), args, setup);
  if (!untilTrace.empty())
    WaitUntil([&] { return Slurp(setup.err).find(untilTrace) != std::string::npos; },
              std::chrono::seconds(60));
  return FinishProgram(pid, setup, std::chrono::seconds(untilTrace.empty() ? 30 : 1));
}

TEST(GuiCommandLineTest, AWrongOptionIsRefusedWithStatusTwoBeforeAnyWindowOrDisplay) {
  TempDrive scratch;
  const fs::path folder = scratch.root();
  struct Case {
    std::vector<std::string> args, env;
    std::string error;
  } cases[] = {
      // No display at all: the option is refused before a session is asked for.
      {{"--bogus"}, {}, "unknown option --bogus"},
      {{"index.htm", "-x"}, {"QT_QPA_PLATFORM=offscreen"}, "unknown option -x"},
      {{"-style"}, {"QT_QPA_PLATFORM=offscreen"}, "option -style needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> env = c.env;
    env.push_back("TRIMWELL_TRACE=1");
    ProgramRun run = RunFromOwnFolder(folder, c.args, env, folder.string());
    ASSERT_FALSE(run.running) << "the program opened its windows";
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // Two lines, and no trace: no application object, no window.
    EXPECT_EQ(run.err, "trimwell: " + c.error + "\nTry 'trimwell --help'.\n");
  }
}

TEST(GuiCommandLineTest, FilesAndFoldersNamedReachTheListAndQtOptionsStillWork) {
  TempDrive scratch;
  const fs::path folder = scratch.root();
  scratch.Write("settings.ini", "[Options]\r\nFileMask=*.php\r\nSubDirectories=False\r\n");
  fs::create_directories(folder / "site/sub");
  for (const char* file : {"one.htm", "site/a.php", "site/b.htm", "site/sub/c.php", "-dash.htm"})
    scratch.Write(file, "  <p>\n");
  // Relative names, from the folder the program is started in; a name after
  // "--" that looks like an option. The splash counts down as always.
  ProgramRun run = RunFromOwnFolder(
      folder, {"-platform", "offscreen", "-style", "fusion", "one.htm", "site", "--", "-dash.htm"},
      {"TRIMWELL_TRACE=1"}, folder.string(), "Main.ListBox1");
  EXPECT_NE(run.err.find("trimwell: Application.Platform offscreen\n"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("trimwell: Application.Style fusion\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("trimwell: Splash.Label5 1 second left for automatic start\n"),
            std::string::npos)
      << run.err;
  // The child has no drive T:, so the folder is C:'s, as the user sees it.
  std::string list;
  for (const char* name : {"one.htm", "site/a.php", "-dash.htm"}) {
    std::string path = "C:" + (folder / name).string();
    std::replace(path.begin(), path.end(), '/', '\\');
    list += path + "\\n";
  }
  EXPECT_NE(run.err.find("trimwell: Main.ListBox1 " + list + "\n"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace trimwell::test
