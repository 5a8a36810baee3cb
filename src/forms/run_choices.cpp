// The run's choices (line ends, keeping the lines inside <pre>, <textarea>
// and heredoc blocks) and the details of the last run, in a submenu and an
// item of the file list's context menu: a user who never opens them sees the
// window as it always was, and a run writes what it always wrote.
#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QSignalBlocker>

#include "core/batch.h"
#include "forms/mainform.h"
#include "platform/base/ascii.h"
#include "vcl/forms.h"

namespace trimwell {

namespace {

// settings.ini, section "Options". A missing or unknown value is the
// default: CR LF, and no block kept.
constexpr const char* kOptionsSection = "Options";
constexpr const char* kLineEndsKey = "LineEnds";
constexpr const char* kKeepPreKey = "KeepPre";

// The values are trimwell-cli's words for --line-ends.
struct LineEndValue {
  LineEndChoice choice;
  const char* value;
};
constexpr LineEndValue kLineEndValues[] = {
    {LineEndChoice::CrLf, "crlf"}, {LineEndChoice::Lf, "lf"}, {LineEndChoice::Keep, "keep"}};

QString KeepBlocksCaption() {
  return QCoreApplication::translate("TMain", "Keep <pre>, <textarea> and Heredoc Blocks");
}

}  // namespace

void TMain::CreateRunChoices() {
  PopupMenu3->addSeparator();
  Options1 = PopupMenu3->addMenu(tr("Options"));
  auto* lineEnds = new QActionGroup(this);
  LineEndsCrLf1 = Options1->addAction(tr("CR LF Line Ends"));
  LineEndsLf1 = Options1->addAction(tr("LF Line Ends"));
  LineEndsKeep1 = Options1->addAction(tr("Line Ends as in Each File"));
  for (QAction* action : {LineEndsCrLf1, LineEndsLf1, LineEndsKeep1}) {
    action->setCheckable(true);
    action->setChecked(action == LineEndsCrLf1);
    lineEnds->addAction(action);
    // Toggled on, not triggered: choosing the item already chosen writes nothing.
    connect(action, &QAction::toggled, this, [this, action](bool on) {
      if (on) vcl::Guarded([&] { LineEnds1Click(action); });
    });
  }
  Options1->addSeparator();
  KeepBlocks1 = Options1->addAction(KeepBlocksCaption());
  KeepBlocks1->setCheckable(true);
  connect(KeepBlocks1, &QAction::toggled, this,
          [this] { vcl::Guarded([&] { KeepBlocks1Click(KeepBlocks1); }); });

  RunDetails1 = PopupMenu3->addAction(tr("Run Details..."));
  RunDetails1->setEnabled(false);  // until a run has reached its report
  connect(RunDetails1, &QAction::triggered, this,
          [this] { vcl::Guarded([&] { RunDetails1Click(RunDetails1); }); });
}

void TMain::ReadRunChoices() {
  // Shows the stored choices; nothing is written back.
  std::string lineEnds = SettingsIni->ReadString(kOptionsSection, kLineEndsKey, "");
  QAction* chosen = LineEndsCrLf1;
  for (const LineEndValue& known : kLineEndValues)
    if (platform::SameIgnoringAsciiCase(lineEnds, known.value))
      chosen = known.choice == LineEndChoice::Lf     ? LineEndsLf1
               : known.choice == LineEndChoice::Keep ? LineEndsKeep1
                                                     : LineEndsCrLf1;
  bool keep = SettingsIni->ReadString(kOptionsSection, kKeepPreKey, "") == "True";
  for (QAction* action : {LineEndsCrLf1, LineEndsLf1, LineEndsKeep1, KeepBlocks1}) {
    QSignalBlocker quiet(action);
    action->setChecked(action == KeepBlocks1 ? keep : action == chosen);
  }
}

CompressOptions TMain::RunOptions() const {
  CompressOptions options;
  options.lineEnds = LineEndsLf1->isChecked()     ? LineEndChoice::Lf
                     : LineEndsKeep1->isChecked() ? LineEndChoice::Keep
                                                  : LineEndChoice::CrLf;
  options.keepBlocks = KeepBlocks1->isChecked();
  // Without keeping, the run counts the files that lose such indentation.
  options.noticeBlocks = !options.keepBlocks;
  return options;
}

void TMain::LineEnds1Click(QObject* Sender) {
  LineEndChoice choice = Sender == LineEndsLf1     ? LineEndChoice::Lf
                         : Sender == LineEndsKeep1 ? LineEndChoice::Keep
                                                   : LineEndChoice::CrLf;
  for (const LineEndValue& known : kLineEndValues)
    if (known.choice == choice)
      SettingsIni->WriteString(kOptionsSection, kLineEndsKey, known.value);
}

void TMain::KeepBlocks1Click(QObject*) {
  SettingsIni->WriteString(kOptionsSection, kKeepPreKey,
                           KeepBlocks1->isChecked() ? "True" : "False");
}

void TMain::RunDetails1Click(QObject*) {
  // A new window each time; it frees itself when it closes.
  RunDetails = new TRunDetails(LastRun, this);
  RunDetails->exec();
}

std::string TMain::LostIndentationNotice(int files) {
  QString count =
      files == 1 ? tr("1 file lost the indentation inside <pre>, <textarea> or heredoc blocks.")
                 : tr("%1 files lost the indentation inside <pre>, <textarea> or heredoc blocks.")
                       .arg(files);
  return (count + "\r" +
          tr("To keep it, check \"%1\" under Options in the file list's context menu.")
              .arg(KeepBlocksCaption()))
      .toStdString();
}

}  // namespace trimwell
