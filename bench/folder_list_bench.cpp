// Times the directory list of the folder browsing controls on a folder of
// 10,000 subfolders, under an offscreen application:
//   - MoveIntoFolder: the list moved from the folder's parent into it, as a
//     user's double click does, up to the rows laid out and the visible ones
//     drawn;
//   - FillItems: the rebuild alone (volume, path entries, subfolders listed,
//     sorted and added as rows);
//   - PaintVisibleRows: a scroll, then the widget drawn into an image.
// Each runs on a case-sensitive drive and on one that ignores case, which
// also drops names equal but for case.
//
//   trimwell_folder_list_bench [--folder=HOSTDIR] [benchmark options]
//
// HOSTDIR is the folder to list (scripts/bench_folder_list.sh makes one, so
// that ls(1) lists the same), with no two names equal but for case; without
// it the bench makes its own.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QScrollBar>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include "controls/NewFCtrl.h"
#include "platform/drives/drives.h"
#include "vcl/application.h"
#include "vcl/offscreen_notes.h"

namespace {

namespace fs = std::filesystem;
using trimwell::TNewDirectoryListBox;
using trimwell::vcl::Application;

constexpr char kCaseSensitiveDrive = 'T';
constexpr char kCaseIgnoringDrive = 'U';

// The same tree as scripts/bench_folder_list.sh makes: 10,000 subfolders of
// four name patterns (one with a non-ASCII letter), a hidden folder, a link
// to a folder and a few files.
void MakeTree(const fs::path& folder) {
  fs::create_directories(folder);
  char number[8];
  for (const char* prefix : {"Site", "assets", "\xC3\x89t\xC3\xA9", "img"})
    for (int i = 0; i < 2500; ++i) {
      std::snprintf(number, sizeof number, "-%04d", i);
      fs::create_directory(folder / (std::string(prefix) + number));
    }
  fs::create_directory(folder / ".git");
  fs::create_directory_symlink("Site-0000", folder / "link-to-site");
  for (const char* name : {"index.html", "README.txt", "style.css"}) std::ofstream(folder / name);
}

// The rows the list should show below the path entries: every folder or
// link to one whose name does not start with ".".
int CountSubfolders(const fs::path& folder) {
  int count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::error_code ignored;
    if (entry.path().filename().string()[0] != '.' && entry.is_directory(ignored)) ++count;
  }
  return count;
}

struct Setup {
  TNewDirectoryListBox* list = nullptr;
  std::string folderName;  // the folder's name on the drives' root
  int subfolders = 0;
};
Setup setup;

std::string FolderOn(char drive) {
  return std::string(1, drive) + ":\\" + setup.folderName;
}
std::string RootOf(char drive) {
  return std::string(1, drive) + ":\\";
}

// The rows of a list moved into the folder: root, folder, subfolders.
bool HasAllRows(benchmark::State& state) {
  if (setup.list->Count() == setup.subfolders + 2) return true;
  state.SkipWithError("the list does not hold every subfolder");
  return false;
}

void MoveIntoFolder(benchmark::State& state, char drive) {
  for (auto _ : state) {
    state.PauseTiming();
    setup.list->SetDirectory(RootOf(drive));
    Application::ProcessMessages();
    state.ResumeTiming();
    setup.list->SetDirectory(FolderOn(drive));
    Application::ProcessMessages();  // lays out the rows and draws the visible ones
  }
  if (!HasAllRows(state)) return;
  state.counters["rows"] = setup.list->Count();
}

void FillItems(benchmark::State& state, char drive) {
  setup.list->SetDirectory(FolderOn(drive));
  for (auto _ : state) setup.list->FillItems();
  if (!HasAllRows(state)) return;
  state.counters["rows"] = setup.list->Count();
}

void PaintVisibleRows(benchmark::State& state, char drive) {
  setup.list->SetDirectory(FolderOn(drive));
  Application::ProcessMessages();
  if (!HasAllRows(state)) return;
  QImage image(setup.list->size(), QImage::Format_ARGB32_Premultiplied);
  QScrollBar* bar = setup.list->verticalScrollBar();
  int value = 0;
  for (auto _ : state) {
    // A page further down each time, as a user scrolls through the list.
    value = (value + bar->pageStep()) % (bar->maximum() + 1);
    bar->setValue(value);
    setup.list->render(&image);
  }
  state.counters["rows"] = setup.list->Count();
  state.SetLabel(std::to_string(setup.list->viewport()->height() / setup.list->ItemHeight()) +
                 " rows drawn");
}

BENCHMARK_CAPTURE(MoveIntoFolder, case_sensitive, kCaseSensitiveDrive)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MoveIntoFolder, ignoring_case, kCaseIgnoringDrive)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FillItems, case_sensitive, kCaseSensitiveDrive)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FillItems, ignoring_case, kCaseIgnoringDrive)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaintVisibleRows, case_sensitive, kCaseSensitiveDrive)
    ->Unit(benchmark::kMicrosecond);

// Takes "--folder=HOSTDIR" out of the arguments; empty when not given.
std::string TakeFolderOption(int& argc, char** argv) {
  const std::string option = "--folder=";
  std::string folder;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).starts_with(option))
      folder = argv[i] + option.size();
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  trimwell::vcl::QuietOffscreenNotes();
  std::string folder = TakeFolderOption(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

  fs::path own;  // the tree the bench made, removed at the end
  if (folder.empty()) {
    own = fs::temp_directory_path() / ("trimwell-folder-list-" + std::to_string(getpid()));
    MakeTree(own / "folders");
    folder = (own / "folders").string();
  }
  fs::path path = fs::absolute(folder).lexically_normal();
  if (!path.has_filename()) path = path.parent_path();  // "DIR/"
  if (!fs::is_directory(path) || path == path.root_path()) {
    std::fprintf(stderr, "%s: no folder below the host root\n", folder.c_str());
    return 2;
  }
  // The folder's parent becomes the root of both drives.
  const fs::path parent = path.parent_path();
  setup.folderName = path.filename().string();
  setup.subfolders = CountSubfolders(path);
  trimwell::platform::MapDrive(kCaseSensitiveDrive, parent.string());
  trimwell::platform::MapDrive(kCaseIgnoringDrive, parent.string(),
                               trimwell::platform::DriveType::Fixed, "", "", 0);

  Application application(argc, argv);
  {
    TNewDirectoryListBox list;
    list.resize(200, 400);
    list.show();
    Application::ProcessMessages();
    setup.list = &list;
    std::printf("%s: %d subfolders\n", path.c_str(), setup.subfolders);
    benchmark::RunSpecifiedBenchmarks();
    setup.list = nullptr;
  }
  benchmark::Shutdown();
  if (!own.empty()) fs::remove_all(own);
  return 0;
}
