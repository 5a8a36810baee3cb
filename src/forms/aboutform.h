// The About box: the program's icon, maker, name and version, the line on the
// rights, and two links (the maker's web site and support e-mail address)
// that light up under the pointer and open in the desktop's browser or mail
// program when clicked.
#pragma once

#include <QDialog>

#include "vcl/application.h"

class QFrame;
class QLabel;
class QPushButton;

namespace trimwell {

class TAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TAbout(QWidget* parent = nullptr);
  ~TAbout() override;

  QFrame* Bevel1;
  QLabel* Image1;
  QLabel* Label1;
  QPushButton* BitBtn1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;  // the web site link
  QLabel* Label6;
  QLabel* Label7;  // the e-mail link
  QLabel* Label8;

  // Event handlers.
  void FormCreate(QObject* Sender);
  void FormClose(QObject* Sender, vcl::CloseAction& Action);
  void FormMouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
  void Label5MouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
  void Label7MouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
  void Label5Click(QObject* Sender);
  void Label7Click(QObject* Sender);

  // Every way of ending the box (its OK button, Enter, Escape, a close by the window
  // manager) comes here; the close action decides whether the box frees itself.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  void BindEvents();
};

// The box being shown, or null when none is.
extern TAbout* About;

}  // namespace trimwell
