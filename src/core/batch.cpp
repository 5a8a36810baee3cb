#include "core/batch.h"

#include <stdexcept>

namespace trimwell {

bool CompressAll(BatchWindow& window, const CompressOptions& options, BatchTotals* totals) {
  if (!window.Confirm(kConfirmationTitle, kCompressQuestion)) return false;
  BatchTotals sums;
  int i = 0;
  do {
    if (window.Interrupted()) break;
    std::string path;
    int64_t before = window.Entry(i, path) ? MeasureFileSize(path) : 0;
    window.SetItemIndex(i);
    window.SetStatus(std::to_string(i + 1) + "/" + std::to_string(window.EntryCount()));
    window.FollowEntry(i);
    window.ProcessMessages();
    // Entries deleted during the pump move the entry in hand down. The entry
    // itself deleted is not compacted and counts nothing; the one after it,
    // now at its position, comes next.
    bool deleted = false;
    i = window.FollowedEntry(i, deleted);
    if (deleted) continue;
    // A list that does not follow its entries can be left with none here.
    if (!window.Entry(i, path))
      throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    CompressResult result =
        CompressAndSave(path, window.Progress(), window.EntryOptions(i, options));
    int64_t after = 0;
    if (window.Entry(i, path)) after = SizeAfterCompress(path, result, options);
    // A file left as it was because a signal came is not one of those done.
    if (result.outcome != CompressOutcome::Interrupted) {
      sums.oldTotal += before;
      sums.newTotal += after;
    }
    window.FileDone(i, path, result, before, after);
    ++i;
  } while (i < window.EntryCount());

  window.SetStatus(kReadyStatus);
  window.Progress().SetPosition(0);
  if (totals) *totals = sums;
  window.ShowReport(kReportTitle, CompressionReportText(sums.oldTotal, sums.newTotal));
  return true;
}

int64_t SizeAfterCompress(const std::string& path, const CompressResult& result,
                          const CompressOptions& options) {
  return options.dryRun && result.outcome == CompressOutcome::WouldRewrite ? result.newSize
                                                                           : MeasureFileSize(path);
}

std::string CompressionReportText(int64_t oldTotal, int64_t newTotal) {
  if (oldTotal == 0)
    return "Total old size: 0 bytes\rTotal new size: 0 bytes\rCompression percentage: 0%";
  // 128-bit intermediate: 100 times a 64-bit difference does not fit 64 bits.
  __int128 saved = static_cast<__int128>(oldTotal) - newTotal;
  int64_t percent = static_cast<int64_t>(saved * 100 / oldTotal);
  return "Total old size: " + std::to_string(oldTotal) +
         " bytes\rTotal new size: " + std::to_string(newTotal) +
         " bytes\rCompression percentage: " + std::to_string(percent) + "%";
}

}  // namespace trimwell
