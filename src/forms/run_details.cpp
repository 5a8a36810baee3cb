#include "forms/run_details.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

#include "platform/files/files.h"
#include "vcl/list_box.h"
#include "vcl/message_box.h"
#include "vcl/modal_guard.h"

namespace trimwell {

TRunDetails* RunDetails = nullptr;

namespace {

constexpr const char* kTextFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";

}  // namespace

std::string RunOutcomes::Text() const {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  text += "\n";
  for (char c : report) text += c == '\r' ? '\n' : c;
  return text + "\n";
}

TRunDetails::TRunDetails(const RunOutcomes& run, QWidget* parent)
    : QDialog(parent), text_(run.Text()) {
  RunDetails = this;
  setWindowTitle(tr("Run Details"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(520, 320);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setReadOnly(true);
  // Read-only, yet a caret for the keyboard: lines can be read and selected
  // one by one, by screen readers too.
  Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setAccessibleName(tr("What the last run did to each file"));
  // Each line on its own: a name's bytes that are no character show as a
  // replacement glyph, as in the file list.
  QStringList shown;
  for (const std::string& line : run.lines) shown << vcl::ScreenName(line);
  shown << QString() << vcl::ScreenText(run.report);
  Memo1->setPlainText(shown.join('\n'));

  Button1 = new QPushButton(tr("Copy"), this);
  Button2 = new QPushButton(tr("Save..."), this);
  Button3 = new QPushButton(tr("Close"), this);
  Button3->setDefault(true);
  connect(Button1, &QPushButton::clicked, this,
          [this] { vcl::Guarded([&] { Button1Click(Button1); }); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { vcl::Guarded([&] { Button2Click(Button2); }); });
  connect(Button3, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addStretch(1);
  buttons->addWidget(Button3);
  auto* column = new QVBoxLayout(this);
  column->addWidget(Memo1, 1);
  column->addLayout(buttons);

  SaveDialog1 = std::make_unique<vcl::FileDialog>(vcl::DialogKind::Save, kTextFilter, "txt");
  vcl::KeepModalDialogInFront(this);
}

TRunDetails::~TRunDetails() {
  if (RunDetails == this) RunDetails = nullptr;
}

void TRunDetails::Button1Click(QObject*) {
  QGuiApplication::clipboard()->setText(Memo1->toPlainText());
}

void TRunDetails::Button2Click(QObject*) {
  if (!SaveDialog1->Execute(this)) return;
  std::string name = SaveDialog1->FileName();
  platform::IoError error;
  // Written aside and swapped in: a failed save leaves an existing file whole.
  if (!platform::ReplaceFile(name, text_, error, nullptr, true))
    throw std::runtime_error("Cannot create file \"" + name + "\". " + error.message);
}

}  // namespace trimwell
