// The splash screen, the program's first window: the product's name, the
// maker's logo and a ten-second countdown after which the main window opens;
// the Up arrow key opens it at once. The window has no frame and is dragged
// from any point of its surface, by the window system's own move where there
// is one.
#pragma once

#include <QWidget>

#include "vcl/controls.h"

class QLabel;
class QTimer;

namespace trimwell {

inline constexpr const char* kCountdownSuffix = " seconds left for automatic start";
inline constexpr const char* kCountdownSuffixOne = " second left for automatic start";

class TSplash : public QWidget {
  Q_OBJECT

 public:
  explicit TSplash(QWidget* parent = nullptr);
  ~TSplash() override;

  vcl::Panel* Panel1;
  vcl::Panel* Panel2;
  QLabel* Image1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QTimer* Timer1;
  QTimer* Timer2;
  vcl::Panel* Panel3;
  QLabel* Image2;
  QLabel* Label5;
  QLabel* Label4;

  // Event handlers. Mouse points are client coordinates of the sender.
  void FormCreate(QObject* Sender);
  void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
  void FormMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                     int Y);
  void FormMouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
  void FormMouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                   int Y);
  void Timer1Timer(QObject* Sender);
  void Timer2Timer(QObject* Sender);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  // Stops both timers, then creates the main window and shows it modally; it
  // returns when the main window has closed.
  void OpenMainWindow();
  void SetCountdown(const std::string& caption);

  bool Dragging = false;
  int LastMouseX = 0;  // the pointer's screen point at the last drag event
  int LastMouseY = 0;
};

// The one splash window.
extern TSplash* Splash;

}  // namespace trimwell
