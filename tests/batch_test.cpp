// The batch run over a file list, with a window that answers and records in
// place of a person, and the text of its report.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cli/parallel_batch.h"
#include "core/batch.h"
#include "support/helpers.h"
#include "temp_dir.h"

namespace trimwell {
namespace {

using test::TempDrive;
using Strings = std::vector<std::string>;

class FakeWindow : public BatchWindow, public ProgressSink {
 public:
  Strings entries;
  bool answer = true;
  std::function<void(FakeWindow&)> onPump;  // runs inside each pump
  // Interrupted() answers yes from its call number `interruptAfter` + 1 on,
  // as a signal that comes after that many files were started. With workers,
  // only their calls count: the run's own thread also asks while it waits for
  // them, as often as its timing makes it, and gets the answer so far.
  int interruptAfter = -1;
  bool onlyWorkersCount = false;
  std::atomic<int> interruptChecks{0};
  std::thread::id runner = std::this_thread::get_id();

  Strings questions, statuses;
  std::vector<int> itemIndexes, positions;
  int pumps = 0;
  std::optional<std::pair<std::string, std::string>> report;

  int EntryCount() override { return static_cast<int>(entries.size()); }
  bool Entry(int index, std::string& path) override {
    if (index < 0 || index >= EntryCount()) return false;
    path = entries[static_cast<size_t>(index)];
    return true;
  }
  void SetItemIndex(int index) override { itemIndexes.push_back(index); }
  void SetStatus(const std::string& text) override { statuses.push_back(text); }
  ProgressSink& Progress() override { return *this; }
  void ProcessMessages() override {
    ++pumps;
    if (onPump) onPump(*this);
  }
  bool Confirm(const std::string& title, const std::string& text) override {
    questions.push_back(title + ": " + text);
    return answer;
  }
  void ShowReport(const std::string& title, const std::string& text) override {
    report.emplace(title, text);
  }
  bool Interrupted() override {
    if (interruptAfter < 0) return false;
    if (onlyWorkersCount && std::this_thread::get_id() == runner)
      return interruptChecks > interruptAfter;
    return interruptChecks++ >= interruptAfter;
  }
  void SetMaximum(int) override {}
  void SetPosition(int position) override { positions.push_back(position); }
};

// Ends with a blank line, so that its compaction leaves the progress at 2.
const std::string kOld = "  <p>a</p>\n  <p>b</p>\n\n";  // 23 bytes
const std::string kNew = "<p>a</p>\r\n<p>b</p>\r\n";    // 20 bytes

class BatchTest : public testing::Test {
 protected:
  TempDrive drive_;
  FakeWindow window_;
  BatchTotals totals_;
};

TEST_F(BatchTest, AnsweringNoChangesNothing) {
  drive_.Write("a.htm", kOld);
  window_.entries = {drive_.Win("a.htm")};
  window_.answer = false;

  EXPECT_FALSE(CompressAll(window_));
  EXPECT_EQ(window_.questions, Strings{std::string(kConfirmationTitle) + ": " + kCompressQuestion});
  EXPECT_TRUE(window_.statuses.empty());
  EXPECT_TRUE(window_.itemIndexes.empty());
  EXPECT_TRUE(window_.positions.empty());
  EXPECT_EQ(window_.pumps, 0);
  EXPECT_FALSE(window_.report);
  EXPECT_EQ(drive_.Read("a.htm"), kOld);
}

TEST_F(BatchTest, OneFileIsCompactedAndReported) {
  drive_.Write("a.htm", kOld);
  window_.entries = {drive_.Win("a.htm")};

  EXPECT_TRUE(CompressAll(window_, {}, &totals_));
  EXPECT_EQ(drive_.Read("a.htm"), kNew);
  EXPECT_EQ(window_.statuses, (Strings{"1/1", "Ready"}));
  EXPECT_EQ(window_.itemIndexes, std::vector<int>{0});
  // The file's compaction ends at 2, then the run resets the progress.
  ASSERT_GE(window_.positions.size(), 2u);
  EXPECT_EQ(window_.positions.end()[-2], 2);
  EXPECT_EQ(window_.positions.back(), 0);
  ASSERT_TRUE(window_.report);
  EXPECT_EQ(window_.report->first, kReportTitle);
  EXPECT_EQ(window_.report->second,
            "Total old size: 23 bytes\rTotal new size: 20 bytes\rCompression percentage: 13%");
}

TEST_F(BatchTest, DryRunCountsTheCompactedSizeAndWritesNothing) {
  drive_.Write("a.htm", kOld);
  window_.entries = {drive_.Win("a.htm")};

  EXPECT_TRUE(CompressAll(window_, CompressOptions{.dryRun = true}, &totals_));
  EXPECT_EQ(drive_.Read("a.htm"), kOld);
  EXPECT_EQ(totals_.oldTotal, 23);
  EXPECT_EQ(totals_.newTotal, 20);
}

TEST_F(BatchTest, SameFileTwiceCountsItsCompactedSizeTwice) {
  drive_.Write("a.htm", kOld);
  window_.entries = {drive_.Win("a.htm"), drive_.Win("a.htm")};

  EXPECT_TRUE(CompressAll(window_, {}, &totals_));
  EXPECT_EQ(totals_.oldTotal, 23 + 20);
  EXPECT_EQ(totals_.newTotal, 20 + 20);
  EXPECT_EQ(window_.statuses, (Strings{"1/2", "2/2", "Ready"}));
  EXPECT_EQ(window_.itemIndexes, (std::vector<int>{0, 1}));
}

TEST_F(BatchTest, OnlyFoldersAndMissingFilesGiveTheZeroReport) {
  ASSERT_EQ(mkdir(drive_.Host("folder").c_str(), 0755), 0);
  window_.entries = {drive_.Win("folder"), drive_.Win("missing.htm"), "Q:\\unmapped.htm"};

  EXPECT_TRUE(CompressAll(window_, {}, &totals_));
  ASSERT_TRUE(window_.report);
  EXPECT_EQ(window_.report->second,
            "Total old size: 0 bytes\rTotal new size: 0 bytes\rCompression percentage: 0%");
}

TEST_F(BatchTest, TotalsCountOnlyWhatCouldBeMeasured) {
  drive_.Write("readonly.htm", kOld, 0444);
  drive_.Write("binary.htm", std::string("   a\0b\n", 7));
  const std::string iso2022 = "  <p>\n\x1b$B$3$s\x1b(B\n";  // 17 bytes
  drive_.Write("iso2022.htm", iso2022);
  drive_.Write("a.htm", kOld);
  window_.entries = {drive_.Win("readonly.htm"), drive_.Win("binary.htm"),
                     drive_.Win("iso2022.htm"), drive_.Win("a.htm")};

  EXPECT_TRUE(CompressAll(window_, {}, &totals_));
  // The read-only file adds nothing; the files holding a NUL or an escape
  // byte that compaction would strip keep their sizes.
  EXPECT_EQ(totals_.oldTotal, 7 + 17 + 23);
  EXPECT_EQ(totals_.newTotal, 7 + 17 + 20);
  EXPECT_EQ(drive_.Read("readonly.htm"), kOld);
  EXPECT_EQ(drive_.Read("binary.htm"), std::string("   a\0b\n", 7));
  EXPECT_EQ(drive_.Read("iso2022.htm"), iso2022);
}

TEST_F(BatchTest, EntryAddedDuringThePumpIsCompactedInTheSameRun) {
  drive_.Write("a.htm", kOld);
  drive_.Write("b.htm", kOld);
  window_.entries = {drive_.Win("a.htm")};
  window_.onPump = [this](FakeWindow& w) {
    if (w.pumps == 1) w.entries.push_back(drive_.Win("b.htm"));
  };

  EXPECT_TRUE(CompressAll(window_, {}, &totals_));
  EXPECT_EQ(drive_.Read("b.htm"), kNew);
  EXPECT_EQ(window_.statuses, (Strings{"1/1", "2/2", "Ready"}));
  EXPECT_EQ(totals_.oldTotal, 46);
}

TEST_F(BatchTest, EntryDeletedDuringThePumpStopsTheRunWithoutReport) {
  drive_.Write("a.htm", kOld);
  drive_.Write("b.htm", kOld);
  window_.entries = {drive_.Win("a.htm"), drive_.Win("b.htm")};
  window_.onPump = [](FakeWindow& w) {
    if (w.pumps == 2) w.entries.resize(1);
  };

  EXPECT_THROW(CompressAll(window_), std::out_of_range);
  EXPECT_FALSE(window_.report);
  EXPECT_EQ(window_.statuses, (Strings{"1/2", "2/2"}));
  EXPECT_EQ(drive_.Read("a.htm"), kNew);
  EXPECT_EQ(drive_.Read("b.htm"), kOld);
}

// Once the window says it is interrupted, no further file is started, by one
// worker or by several: the files in hand are finished, and the report
// covers the files done. (trimwell-cli's tests send it real signals.)
TEST_F(BatchTest, AnInterruptedRunStartsNoFurtherFile) {
  for (int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    FakeWindow window;
    for (int i = 0; i < 10; ++i) {
      std::string name = std::to_string(i) + ".htm";
      drive_.Write(name, kOld);
      window.entries.push_back(drive_.Win(name));
    }
    window.interruptAfter = 4;
    window.onlyWorkersCount = jobs > 1;
    EXPECT_TRUE(cli::CompressAllParallel(window, jobs));
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(drive_.Read(std::to_string(i) + ".htm"), i < 4 ? kNew : kOld) << i;
    ASSERT_TRUE(window.report);
    EXPECT_EQ(window.report->second,
              "Total old size: 92 bytes\rTotal new size: 80 bytes\rCompression percentage: 13%");
    EXPECT_EQ(window.statuses, (Strings{"1/10", "2/10", "3/10", "4/10", "Ready"}));
  }
}

// A stop while a worker is stuck (on a read that does not return) leaves no
// file staged for the group that the stuck worker holds open: a file staged
// after the run's own thread undid or committed the group so far goes at
// once, since its temporary would keep the stop from ending the run. Here the
// stuck worker waits in Interrupted(), and the other starts its file only
// once the run's thread has seen the stop and reported the first file.
TEST_F(BatchTest, AFileStagedAfterAStopDoesNotWaitForAStuckWorker) {
  class StuckWorkerWindow : public FakeWindow {
   public:
    std::atomic<bool> stopped{false};
    bool lastDoneWhileStuck = false;

    bool Interrupted() override {
      if (std::this_thread::get_id() == runner) return stopped;
      std::unique_lock lock(mutex_);
      if (stuck_ == std::thread::id()) stuck_ = std::this_thread::get_id();
      int call = ++calls_[std::this_thread::get_id()];
      if (call > 1 && std::this_thread::get_id() == stuck_) {
        stopped = true;
        lastDoneWhileStuck =
            reported_.wait_for(lock, test::kGenerousDeadline, [&] { return Reported("2/2"); });
        return true;
      }
      if (call == 1 && std::this_thread::get_id() != stuck_)
        reported_.wait_for(lock, test::kGenerousDeadline, [&] { return Reported("1/2"); });
      return call > 1;
    }
    void SetStatus(const std::string& text) override {
      {
        std::lock_guard lock(mutex_);
        FakeWindow::SetStatus(text);
      }
      reported_.notify_all();
    }

   private:
    bool Reported(const std::string& status) const {
      return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    }
    std::mutex mutex_;
    std::condition_variable reported_;
    std::thread::id stuck_;
    std::map<std::thread::id, int> calls_;
  };
  StuckWorkerWindow window;
  for (const char* name : {"a.htm", "b.htm"}) {
    drive_.Write(name, kOld);
    window.entries.push_back(drive_.Win(name));
  }
  EXPECT_TRUE(cli::CompressAllParallel(window, 2));
  EXPECT_TRUE(window.lastDoneWhileStuck);
  EXPECT_EQ(drive_.Read("a.htm"), kNew);
  EXPECT_EQ(drive_.Read("b.htm"), kNew);
  EXPECT_EQ(window.statuses, (Strings{"1/2", "2/2", "Ready"}));
}

TEST(CompressionReportTextTest, PercentageIsTruncatedTowardZero) {
  const struct {
    int64_t oldTotal, newTotal;
    const char* percent;
  } cases[] = {
      {1000, 750, "25"},
      {3, 2, "33"},
      {1000, 999, "0"},
      {1000, 1, "99"},
      {1000, 0, "100"},
      {500, 500, "0"},
      {3, 4, "-33"},
      {1000, 2999, "-199"},
      // 100 times this difference does not fit 64 bits.
      {INT64_MAX, INT64_MAX / 4, "75"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompressionReportText(c.oldTotal, c.newTotal),
              "Total old size: " + std::to_string(c.oldTotal) + " bytes\rTotal new size: " +
                  std::to_string(c.newTotal) + " bytes\rCompression percentage: " + c.percent + "%")
        << c.oldTotal << " -> " << c.newTotal;
  }
  EXPECT_EQ(CompressionReportText(1000, 750),
            "Total old size: 1000 bytes\rTotal new size: 750 bytes\rCompression percentage: 25%");
  for (int64_t newTotal : {int64_t{0}, int64_t{1}, int64_t{12345}})
    EXPECT_EQ(CompressionReportText(0, newTotal),
              "Total old size: 0 bytes\rTotal new size: 0 bytes\rCompression percentage: 0%");
}

}  // namespace
}  // namespace trimwell
