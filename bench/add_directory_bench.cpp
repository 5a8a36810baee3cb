// Times the Add Directory dialog adding a folder into a shown main window, as
// a user runs it: the menu command opens the dialog, Add is clicked, and the
// search appends every match to the file list until the dialog closes.
//   - add: from the Add click until the dialog has closed, RUNS times after
//     one run to warm up; each run must leave the list holding exactly the
//     paths of EXPECTED (the output of trimwell-cli --list-only over the same
//     folder), in order;
//   - stop: a click on STOP posted as mouse events from another thread at
//     STOPS points spread over the search (as a user's click arrives at any
//     moment), from the post to the search's end; each stopped run must
//     leave a prefix of EXPECTED.
// The platform is Qt's offscreen one unless QT_QPA_PLATFORM says otherwise.
//
//   trimwell_add_directory_bench FOLDER EXPECTED [RUNS] [STOPS]
//
// FOLDER is a host path, searched with the dialog's default masks and its
// sub-folders. Prints one line per measure ("add MS", "stop MS AT% ROWS")
// and "ok" at the end when every check held; exits 1 when one failed.
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "forms/dir.h"
#include "forms/mainform.h"
#include "host_path_list.h"
#include "vcl/message_box.h"
#include "vcl/offscreen_notes.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using trimwell::TDF;
using trimwell::TMain;

constexpr const char* kDefaultMasks = "*.*htm*;*.*asp*;*.*php*;*.cfm";

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Outcome {
  double addMs = 0;   // Add clicked until the dialog closed
  double stopMs = 0;  // STOP posted until the search ended; 0 without a STOP
  bool stopInTime = false;
};

// Lets events through until the window can be seen (on a real X screen the
// window manager maps it a little after show), at most a second.
void WaitUntilExposed(QWidget* window) {
  const Clock::time_point until = Clock::now() + std::chrono::seconds(1);
  while (!(window->windowHandle() && window->windowHandle()->isExposed()) && Clock::now() < until)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Opens the dialog through the menu command, points it at `folder` and
// clicks Add. With `stopAfter`, another thread posts a click on STOP that
// long after the Add click.
Outcome AddThroughDialog(TMain& form, const std::string& folder,
                         std::optional<Clock::duration> stopAfter) {
  Outcome outcome;
  QTimer::singleShot(0, &form, [&] {
    QPointer<TDF> dialog = trimwell::DF;
    if (!dialog) return;
    WaitUntilExposed(dialog);
    dialog->NewDirectoryListBox1->SetDirectory(folder);
    dialog->Edit1->SetText(kDefaultMasks);
    dialog->CheckBox1->SetChecked(true);
    QApplication::processEvents();

    Clock::time_point finished;
    auto finish = dialog->FileSearch1->OnFinish;
    dialog->FileSearch1->OnFinish = [&](trimwell::TFileSearch& search) {
      finished = Clock::now();
      finish(search);
    };

    Clock::time_point posted;
    std::thread clicker;
    const Clock::time_point start = Clock::now();
    if (stopAfter) {
      // The click's events are made here, where the pointing device lives;
      // the other thread only posts them.
      QWidget* stop = dialog->BitBtn2;
      const QPointF at = QRectF(stop->rect()).center();
      const QPointF global = stop->mapToGlobal(at);
      auto* press = new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                    Qt::LeftButton, Qt::NoModifier);
      auto* release = new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                      Qt::NoButton, Qt::NoModifier);
      clicker = std::thread([&, stop, press, release, when = start + *stopAfter] {
        std::this_thread::sleep_until(when);
        posted = Clock::now();
        QCoreApplication::postEvent(stop, press);
        QCoreApplication::postEvent(stop, release);
      });
    }
    dialog->BitBtn1->click();  // returns when the search is over and the dialog closed
    outcome.addMs = Ms(Clock::now() - start);
    if (clicker.joinable()) {
      clicker.join();
      outcome.stopInTime = posted < finished;
      outcome.stopMs = Ms(finished - posted);
    }
  });
  form.Directory1->trigger();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return outcome;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  trimwell::vcl::QuietOffscreenNotes();
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FOLDER EXPECTED [RUNS] [STOPS]\n", argv[0]);
    return 2;
  }
  const std::optional<std::string> folder =
      trimwell::platform::ToWindowsPath(fs::absolute(argv[1]).lexically_normal().string());
  if (!folder) {
    std::fprintf(stderr, "%s: cannot be named on any drive\n", argv[1]);
    return 2;
  }
  const std::vector<std::string> expected = ReadHostPathList(argv[2]);
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  const int stops = argc > 4 ? std::atoi(argv[4]) : 10;

  trimwell::vcl::Application application(argc, argv);
  application.SetTitle("Trimwell");
  bool ok = true;
  trimwell::vcl::SetBoxAnswerer([&](const trimwell::vcl::BoxRequest& box) {
    std::fprintf(stderr, "message box: %s\n", box.text.c_str());
    ok = false;
    return trimwell::vcl::BoxResult::No;
  });

  // The settings the dialog writes go to a folder of the bench's own.
  const fs::path settings =
      fs::temp_directory_path() / ("trimwell-add-directory-" + std::to_string(getpid()));
  fs::create_directories(settings);
  TMain form;
  form.SettingsIni = std::make_unique<trimwell::SettingsIni>(
      *trimwell::platform::ToWindowsPath((settings / "settings.ini").string()));
  form.show();
  WaitUntilExposed(&form);

  std::printf("%s: %zu matches expected, platform %s\n", folder->c_str(), expected.size(),
              qPrintable(QGuiApplication::platformName()));
  std::vector<double> adds;
  for (int run = -1; run < runs; ++run) {  // run -1 warms up: fonts, caches
    form.ShowPlaceholder();
    QApplication::processEvents();
    Outcome outcome = AddThroughDialog(form, *folder, std::nullopt);
    if (form.ListBox1->Items() != expected) {
      std::fprintf(stderr, "run %d: the list differs from the expected paths\n", run + 1);
      ok = false;
    }
    if (run < 0) continue;
    adds.push_back(outcome.addMs);
    std::printf("add %.1f\n", outcome.addMs);
    std::fflush(stdout);
  }

  // STOP at the middle of each of `stops` equal slices of a whole run.
  const double whole = adds.empty() ? 1000 : Median(adds);
  for (int i = 0; i < stops; ++i) {
    const double fraction = (i + 0.5) / stops;
    form.ShowPlaceholder();
    QApplication::processEvents();
    auto after = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(whole * fraction));
    Outcome outcome = AddThroughDialog(form, *folder, after);
    std::vector<std::string> added;
    if (!form.PlaceholderShown()) added = form.ListBox1->Items();
    const bool prefix =
        added.size() <= expected.size() && std::equal(added.begin(), added.end(), expected.begin());
    if (!prefix) {
      std::fprintf(stderr, "stop %d: the list is no prefix of the expected paths\n", i + 1);
      ok = false;
    }
    if (!outcome.stopInTime)
      std::printf("stop late %.0f%%: the search ended first\n", fraction * 100);
    else
      std::printf("stop %.1f %.0f%% %zu\n", outcome.stopMs, fraction * 100, added.size());
    std::fflush(stdout);
  }

  form.SettingsIni.reset();
  fs::remove_all(settings);
  std::printf(ok ? "ok\n" : "FAILED\n");
  return ok ? 0 : 1;
}
