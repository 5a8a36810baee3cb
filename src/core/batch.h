// The batch run behind "Compress All": one confirmation, every entry of the
// file list measured, compacted and measured again, then one report.
#pragma once

#include <cstdint>
#include <string>

#include "core/compress.h"
#include "core/ui_text.h"

namespace trimwell {

inline constexpr const char* kConfirmationTitle = TRIMWELL_UI_TEXT("Batch", "Confirmation");
inline constexpr const char* kCompressQuestion = TRIMWELL_UI_TEXT(
    "Batch",
    "Please click \"Yes\", if you are sure all files you want to compress are HTML based files "
    "(HTML, ASP, PHP, etc.).\rA non-HTML file (Image Files, Word Documents, etc.) will be "
    "damaged.");
inline constexpr const char* kReportTitle = TRIMWELL_UI_TEXT("Batch", "Compression Report");
inline constexpr const char* kReadyStatus = TRIMWELL_UI_TEXT("Batch", "Ready");

// What the batch run needs of the window that holds the file list.
class BatchWindow {
 public:
  virtual ~BatchWindow() = default;
  virtual int EntryCount() = 0;
  // The entry at `index`; false when there is none.
  virtual bool Entry(int index, std::string& path) = 0;
  // Moves the list's caret (its item index) to `index`.
  virtual void SetItemIndex(int index) = 0;
  virtual void SetStatus(const std::string& text) = 0;
  virtual ProgressSink& Progress() = 0;
  // Lets every pending window event through.
  virtual void ProcessMessages() = 0;
  // The run follows the entry in hand through changes to the list made while
  // events go through: FollowEntry before ProcessMessages, FollowedEntry
  // after it. FollowedEntry gives the entry's position now; when the entry
  // itself was deleted it sets `deleted` and gives the position of the entry
  // that followed it. A list that changes only at its end (or never) needs
  // neither: by default the position stays as it was.
  virtual void FollowEntry(int /*index*/) {}
  virtual int FollowedEntry(int index, bool& deleted) {
    deleted = false;
    return index;
  }
  // The options the entry at `index` is compacted with: the run's, unless the
  // window chooses otherwise for that entry (trimwell-cli follows the line
  // ends that a project's files choose for each file).
  virtual CompressOptions EntryOptions(int /*index*/, const CompressOptions& run) { return run; }
  // A Yes/No question; true only for Yes.
  virtual bool Confirm(const std::string& title, const std::string& text) = 0;
  virtual void ShowReport(const std::string& title, const std::string& text) = 0;
  // Called after each entry, with what happened to it.
  virtual void FileDone(int /*index*/, const std::string& /*path*/, const CompressResult&,
                        int64_t /*before*/, int64_t /*after*/) {}
  // Whether the run is asked to stop (a signal, say): no further entry is
  // started, and the report covers the entries done. The run in several
  // threads asks from its worker threads.
  virtual bool Interrupted() { return false; }
};

struct BatchTotals {
  int64_t oldTotal = 0;
  int64_t newTotal = 0;
};

// Runs the batch. Returns false when the user did not answer Yes. Each entry
// is counted before and after as the same file: an entry deleted while the
// run lets events through, before its compaction began, is left alone and
// counts nothing, and the run goes on with the entry after it. When a window
// that does not follow its entries is shortened so that the current position
// is gone, throws std::out_of_range ("List index out of bounds (n)"), as the
// window library's list would, and shows no report: one of the core's two
// throws (docs/conventions.md). Any other failure is an entry's outcome,
// given to FileDone. Every rewrite is on disk, names included, before the
// report, but where FileDone's result tells that the folder could not be
// flushed (folderError). Once the window says it is interrupted, no further
// entry is started; the report covers those done, without an entry that a
// signal left as it was (outcome Interrupted).
bool CompressAll(BatchWindow& window, const CompressOptions& options = {},
                 BatchTotals* totals = nullptr);

// An entry's size after CompressAndSave gave `result`: in a dry run that
// would rewrite it the size it would have, otherwise measured again.
int64_t SizeAfterCompress(const std::string& path, const CompressResult& result,
                          const CompressOptions& options);

// The report text, with a lone CR between its lines.
std::string CompressionReportText(int64_t oldTotal, int64_t newTotal);

}  // namespace trimwell
