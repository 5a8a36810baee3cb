#include "cli/parallel_batch.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"

namespace trimwell::cli {
namespace {

// Hands out bytes up to a limit, in the order asked, so that a large file
// is not overtaken forever. A request above the limit takes all of it.
class ByteBudget {
 public:
  explicit ByteBudget(int64_t limit) : limit_(limit) {}

  int64_t Reserve(int64_t bytes) {
    bytes = std::clamp<int64_t>(bytes, 0, limit_);
    std::unique_lock lock(mutex_);
    uint64_t ticket = nextTicket_++;
    changed_.wait(lock, [&] { return ticket == serving_ && used_ + bytes <= limit_; });
    used_ += bytes;
    ++serving_;
    changed_.notify_all();
    return bytes;
  }

  void Release(int64_t bytes) {
    {
      std::lock_guard lock(mutex_);
      used_ -= bytes;
    }
    changed_.notify_all();
  }

 private:
  const int64_t limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t used_ = 0;
  uint64_t nextTicket_ = 0, serving_ = 0;
};

// Workers show no progress; the main thread shows whole files done.
class NoProgress : public ProgressSink {
  void SetMaximum(int) override {}
  void SetPosition(int) override {}
};

// The entries that name one file, in list order, and its size when grouped.
struct FileGroup {
  std::vector<int> entries;
  int64_t size = 0;
};

// Groups entries by the device and inode they reach, links followed; an entry
// that cannot be looked up is grouped by its path text.
std::vector<FileGroup> GroupByFile(const std::vector<std::string>& paths) {
  using Key = std::variant<std::pair<uint64_t, uint64_t>, std::string>;
  std::map<Key, size_t> groupOf;
  std::vector<FileGroup> groups;
  for (size_t i = 0; i < paths.size(); ++i) {
    Key key = paths[i];
    int64_t size = 0;
    platform::FileStamp file;
    if (platform::LookUpFile(paths[i], file)) {
      key = std::pair(file.device, file.inode);
      size = file.size;
    }
    auto [found, added] = groupOf.try_emplace(std::move(key), groups.size());
    if (added) groups.push_back({{}, size});
    groups[found->second].entries.push_back(static_cast<int>(i));
  }
  return groups;
}

struct EntryDone {
  bool ready = false;
  CompressResult result;
  int64_t before = 0, after = 0;
  std::exception_ptr error;
};

}  // namespace

bool CompressAllParallel(BatchWindow& window, int jobs, const CompressOptions& options) {
  if (jobs <= 1) return CompressAll(window, options);
  if (!window.Confirm(kConfirmationTitle, kCompressQuestion)) return false;

  std::vector<std::string> paths(static_cast<size_t>(window.EntryCount()));
  for (size_t i = 0; i < paths.size(); ++i) window.Entry(static_cast<int>(i), paths[i]);
  // The drive table is built on first use; build it before the workers read it.
  platform::Drives();
  // A fixed threshold keeps every buffer of 1 MiB or more in its own mapping,
  // handed back to the system when freed. Otherwise the threshold rises after
  // the first large free, and each worker's heap keeps the pages of the large
  // files it has seen, which defeats the budget.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  const std::vector<FileGroup> groups = GroupByFile(paths);

  std::vector<EntryDone> done(paths.size());
  std::mutex doneMutex;
  std::condition_variable doneChanged;
  std::atomic<size_t> nextGroup{0};
  ByteBudget budget(kMemoryBudget);

  size_t workersDone = 0;  // guarded by doneMutex
  auto work = [&](std::stop_token stop) {
    NoProgress progress;
    // Once interrupted, no new group is taken; the one in hand is finished.
    for (size_t g;
         !stop.stop_requested() && !window.Interrupted() && (g = nextGroup++) < groups.size();) {
      int64_t reserved = budget.Reserve(2 * groups[g].size);
      for (int i : groups[g].entries) {
        const std::string& path = paths[static_cast<size_t>(i)];
        EntryDone entry;
        try {
          entry.before = MeasureFileSize(path);
          entry.result = CompressAndSave(path, progress, options);
          entry.after = SizeAfterCompress(path, entry.result, options);
        } catch (...) {
          entry.error = std::current_exception();
        }
        entry.ready = true;
        {
          std::lock_guard lock(doneMutex);
          done[static_cast<size_t>(i)] = std::move(entry);
        }
        doneChanged.notify_all();
      }
      budget.Release(reserved);
    }
    {
      std::lock_guard lock(doneMutex);
      ++workersDone;
    }
    doneChanged.notify_all();
  };
  // Declared last: leaving early stops the workers after their current
  // file group and joins them before the state they use goes away.
  std::vector<std::jthread> workers;
  try {
    while (workers.size() < std::min(static_cast<size_t>(jobs), groups.size()))
      workers.emplace_back(work);
  } catch (const std::system_error&) {
    if (workers.empty()) throw;  // nothing started; go on with fewer otherwise
  }

  // Entries are reported in list order. One that no worker will do (the run
  // was interrupted before its file was started) is left out of the report.
  BatchTotals sums;
  for (size_t i = 0; i < paths.size(); ++i) {
    EntryDone entry;
    {
      std::unique_lock lock(doneMutex);
      doneChanged.wait(lock, [&] { return done[i].ready || workersDone == workers.size(); });
      if (!done[i].ready) continue;
      entry = std::move(done[i]);
    }
    if (entry.error) std::rethrow_exception(entry.error);
    sums.oldTotal += entry.before;
    sums.newTotal += entry.after;
    window.SetItemIndex(static_cast<int>(i));
    window.SetStatus(std::to_string(i + 1) + "/" + std::to_string(paths.size()));
    window.FileDone(static_cast<int>(i), paths[i], entry.result, entry.before, entry.after);
  }
  window.SetStatus(kReadyStatus);
  window.Progress().SetPosition(0);
  window.ShowReport(kReportTitle, CompressionReportText(sums.oldTotal, sums.newTotal));
  return true;
}

}  // namespace trimwell::cli
