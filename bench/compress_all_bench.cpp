// Times "Compress All" in a shown main window, as a user runs it: the files
// of LIST (host paths, one a line) are in the file list, the button is
// clicked, the confirmation answered Yes, and the run goes until its report.
//   - run: from the confirmation until the report, one run (the files are
//     rewritten, so each run needs a fresh copy of them; the caller makes it);
//   - answer: while the run goes on, another thread posts an event every
//     PROBE_MS milliseconds (as input arrives at any moment); the time from
//     each post until the window's thread handles it, worst and median;
//   - the state at the report: "Ready" in the status panel, the bar at 0,
//     the caret on the last entry and that entry in view.
// The platform is Qt's offscreen one unless QT_QPA_PLATFORM says otherwise.
//
//   trimwell_compress_all_bench LIST [PROBE_MS]
//
// Prints "run MS", "answer WORST MEDIAN COUNT" and "ok" at the end when every
// check held; exits 1 when one failed.
#include <QApplication>
#include <QScrollBar>
#include <QWindow>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "core/batch.h"
#include "forms/mainform.h"
#include "host_path_list.h"
#include "vcl/message_box.h"
#include "vcl/offscreen_notes.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using trimwell::TMain;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Lets events through until the window can be seen (on a real X screen the
// window manager maps it a little after show), at most a second.
void WaitUntilExposed(QWidget* window) {
  const Clock::time_point until = Clock::now() + std::chrono::seconds(1);
  while (!(window->windowHandle() && window->windowHandle()->isExposed()) && Clock::now() < until)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Posts an event to the window's thread every `interval` from a thread of
// its own and keeps how long each waited until it was handled.
class AnswerProbe {
 public:
  AnswerProbe(QObject* receiver, std::chrono::milliseconds interval)
      : receiver_(receiver), interval_(interval) {}
  ~AnswerProbe() { Stop(); }

  void Start() {
    thread_ = std::thread([this] {
      for (Clock::time_point next = Clock::now() + interval_; !stop_; next += interval_) {
        std::this_thread::sleep_until(next);
        if (stop_) break;
        const Clock::time_point posted = Clock::now();
        QMetaObject::invokeMethod(
            receiver_,
            [this, posted] {
              std::lock_guard<std::mutex> lock(mutex_);
              if (counting_) waits_.push_back(Ms(Clock::now() - posted));
            },
            Qt::QueuedConnection);
      }
    });
  }
  // Later answers are not counted: the run is over.
  std::vector<double> Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      counting_ = false;
    }
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    return waits_;
  }

 private:
  QObject* receiver_;
  std::chrono::milliseconds interval_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  bool counting_ = true;
  std::vector<double> waits_;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  trimwell::vcl::QuietOffscreenNotes();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s LIST [PROBE_MS]\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> entries = ReadHostPathList(argv[1]);
  const int probeMs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  if (entries.empty()) {
    std::fprintf(stderr, "%s: no entries\n", argv[1]);
    return 2;
  }

  trimwell::vcl::Application application(argc, argv);
  application.SetTitle("Trimwell");
  const fs::path settings =
      fs::temp_directory_path() / ("trimwell-compress-all-" + std::to_string(getpid()));
  fs::create_directories(settings);
  TMain form;
  form.SettingsIni = std::make_unique<trimwell::SettingsIni>(
      *trimwell::platform::ToWindowsPath((settings / "settings.ini").string()));
  form.show();
  WaitUntilExposed(&form);
  form.AddFilePaths(entries);
  QApplication::processEvents();

  bool ok = true;
  auto check = [&](bool held, const char* what) {
    if (held) return;
    std::fprintf(stderr, "at the report: %s\n", what);
    ok = false;
  };
  AnswerProbe probe(&form, std::chrono::milliseconds(probeMs));
  Clock::time_point confirmed, reported;
  std::string report;
  trimwell::vcl::SetBoxAnswerer([&](const trimwell::vcl::BoxRequest& box) {
    if (box.buttons == trimwell::vcl::BoxButtons::YesNo) {
      probe.Start();
      confirmed = Clock::now();
      return trimwell::vcl::BoxResult::Yes;
    }
    reported = Clock::now();
    report = box.text;
    std::replace(report.begin(), report.end(), '\r', '|');
    check(form.Panel2->Caption() == trimwell::kReadyStatus, "the status is not Ready");
    check(form.ProgressBar1->Position() == 0 && form.ProgressBar1->value() == 0,
          "the bar is not at 0");
    const int last = form.ListBox1->Count() - 1;
    check(form.ListBox1->ItemIndex() == last, "the caret is not on the last entry");
    const QRect row = form.ListBox1->visualRect(form.ListBox1->model()->index(last, 0));
    // (Rows may be wider than the view: only the height tells.)
    check(row.top() >= 0 && row.bottom() < form.ListBox1->viewport()->height(),
          "the last entry is not in view");
    return trimwell::vcl::BoxResult::Ok;
  });
  form.SpeedButton3->click();
  std::vector<double> waits = probe.Stop();
  check(!report.empty(), "no report");

  std::sort(waits.begin(), waits.end());
  std::printf("platform %s, %zu entries\n", qPrintable(QGuiApplication::platformName()),
              entries.size());
  std::printf("report %s\n", report.c_str());
  std::printf("run %.1f\n", Ms(reported - confirmed));
  if (!waits.empty())
    std::printf("answer %.1f %.1f %zu\n", waits.back(), waits[waits.size() / 2], waits.size());
  form.SettingsIni.reset();
  fs::remove_all(settings);
  std::printf(ok ? "ok\n" : "FAILED\n");
  return ok ? 0 : 1;
}
