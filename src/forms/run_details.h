// What the last run did to each file, and the window that shows it: one line
// per file in trimwell-cli's words (core/outcome_text.h), then the report,
// in a read-only text the user can copy or save.
#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "vcl/application.h"
#include "vcl/file_dialog.h"

class QPlainTextEdit;
class QPushButton;

namespace trimwell {

// Collected by the batch run's window while the run goes on.
struct RunOutcomes {
  std::vector<std::string> lines;  // one per file done, in the order done
  int lostIndentation = 0;         // files rewritten that lost the indentation inside a block
  std::string report;  // the report's text, a lone CR between its lines; empty until shown

  bool Shown() const { return !report.empty(); }
  // The lines, an empty line and the report, each line ending in LF.
  std::string Text() const;
};

class TRunDetails : public QDialog {
  Q_OBJECT

 public:
  TRunDetails(const RunOutcomes& run, QWidget* parent = nullptr);
  ~TRunDetails() override;

  QPlainTextEdit* Memo1;
  QPushButton* Button1;  // "Copy"
  QPushButton* Button2;  // "Save..."
  QPushButton* Button3;  // "Close"
  std::unique_ptr<vcl::FileDialog> SaveDialog1;

  // Event handlers.
  void Button1Click(QObject* Sender);
  void Button2Click(QObject* Sender);

 private:
  std::string text_;  // the bytes saved: names exactly as the list holds them
};

// The window being shown, or null when none is.
extern TRunDetails* RunDetails;

}  // namespace trimwell
