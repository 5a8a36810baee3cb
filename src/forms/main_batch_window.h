// The batch run's adapter to the main window (core/batch.h).
#pragma once

#include <QAbstractItemModel>
#include <QObject>

#include <string>

#include "core/batch.h"
#include "core/outcome_text.h"
#include "forms/mainform.h"
#include "vcl/application.h"
#include "vcl/message_box.h"

namespace trimwell {

// The batch run's view of the main window: the file list, the status panel,
// the progress bar and the message boxes. The list's placeholder is no entry.
// While the run lets events through, the user may delete entries: the entry
// in hand is followed through each change of the list's rows.
class MainBatchWindow final : public BatchWindow, private ProgressSink {
 public:
  explicit MainBatchWindow(TMain& form) : form_(form) {
    QAbstractItemModel* rows = form.ListBox1->model();
    QObject::connect(rows, &QAbstractItemModel::rowsRemoved, &follower_,
                     [this](const QModelIndex&, int first, int last) { RowsRemoved(first, last); });
    QObject::connect(
        rows, &QAbstractItemModel::rowsInserted, &follower_,
        [this](const QModelIndex&, int first, int last) { RowsInserted(first, last); });
    QObject::connect(rows, &QAbstractItemModel::modelReset, &follower_, [this] {
      followed_ = 0;
      deleted_ = true;
    });
  }

  int EntryCount() override { return form_.PlaceholderShown() ? 0 : form_.ListBox1->Count(); }
  bool Entry(int index, std::string& path) override {
    if (index < 0 || index >= EntryCount()) return false;
    path = form_.ListBox1->Item(index);
    return true;
  }
  void FollowEntry(int index) override {
    followed_ = index;
    deleted_ = false;
  }
  int FollowedEntry(int, bool& deleted) override {
    deleted = deleted_;
    return followed_;
  }
  // The list scrolls to the caret when the window is next painted (at most
  // once a frame during the run) or before the report, not for each file.
  void SetItemIndex(int index) override { form_.ListBox1->MoveCaret(index); }
  void SetStatus(const std::string& text) override { form_.Panel2->SetCaption(text); }
  ProgressSink& Progress() override { return *this; }
  void ProcessMessages() override { vcl::Application::ProcessMessages(); }
  bool Confirm(const std::string& title, const std::string& text) override {
    return vcl::MessageBox(text, title, vcl::BoxIcon::Question, vcl::BoxButtons::YesNo) ==
           vcl::BoxResult::Yes;
  }
  void ShowReport(const std::string& title, const std::string& text) override {
    form_.ListBox1->ScrollToCaret();
    run_.report = text;
    form_.LastRun = std::move(run_);
    form_.RunDetails1->setEnabled(true);
    vcl::MessageBox(text, title, vcl::BoxIcon::None, vcl::BoxButtons::Ok);
    // The report keeps its words; what it cannot say follows in a box of its own.
    if (int lost = form_.LastRun.lostIndentation)
      vcl::MessageBox(TMain::LostIndentationNotice(lost), title, vcl::BoxIcon::None,
                      vcl::BoxButtons::Ok);
  }
  // Each file's outcome, for the run's details, with its size on disk now
  // (what the report counts as 0 for a file that cannot be opened for writing).
  void FileDone(int, const std::string& path, const CompressResult& result, int64_t,
                int64_t) override {
    run_.lines.push_back(FileOutcomeLine(path, result.size, FileSizeOnDisk(path), Outcome(result)));
    if (result.outcome == CompressOutcome::Rewritten && result.losesBlock != BlockKind::None)
      ++run_.lostIndentation;
  }

 private:
  void SetMaximum(int maximum) override { form_.ProgressBar1->SetMax(maximum); }
  void SetPosition(int position) override { form_.ProgressBar1->SetPosition(position); }

  // Rows first..last were removed (positions as they were before).
  void RowsRemoved(int first, int last) {
    if (last < followed_) {
      followed_ -= last - first + 1;
    } else if (first <= followed_) {
      // Gone with them: the entry after the removed rows now stands at first.
      followed_ = first;
      deleted_ = true;
    }
  }
  // Rows first..last were inserted. Rows put where a deleted entry stood
  // come after it, so the run takes them next.
  void RowsInserted(int first, int last) {
    if (first < followed_ || (first == followed_ && !deleted_)) followed_ += last - first + 1;
  }

  TMain& form_;
  int followed_ = 0;      // where the entry in hand stands now
  bool deleted_ = false;  // whether it was deleted (followed_ is then the entry after it)
  QObject follower_;      // ends the connections to the list with the run
  RunOutcomes run_;       // what the run did so far
};

}  // namespace trimwell
