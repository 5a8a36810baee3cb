#include "forms/splashscreen.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <string>

#include "forms/artwork.h"
#include "forms/command_line_files.h"
#include "forms/mainform.h"
#include "forms/product.h"
#include "vcl/application.h"
#include "vcl/beep.h"
#include "vcl/forms.h"
#include "vcl/jpeg_picture.h"
#include "vcl/trace.h"

namespace trimwell {

TSplash* Splash = nullptr;

namespace {

// One set of counters for the program, reset when the splash is created.
int CountdownTicks = 0;  // Timer1 ticks so far
int BlinkTicks = 0;      // Timer2's place in its blink cycle, 1 to 10

constexpr int kCountdownSeconds = 10;
constexpr int kBlinkHideTick = 7;
constexpr int kBlinkCycle = 10;
const QColor kSilver(192, 192, 192);
const QColor kLightYellow(255, 255, 128);
// The family where it is installed, else a stand-in of about the same width:
// a wider one would push the texts past the window's edge.
const QStringList kWindowFont = {"MS Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans"};
const QStringList kTitleFont = {"Verdana", "DejaVu Sans"};

void SetColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = w->palette();
  palette.setColor(role, colour);
  w->setPalette(palette);
}

// A panel with a raised bevel one pixel wide, in its own colour.
vcl::Panel* NewPanel(QWidget* parent, const QRect& bounds, const QColor& colour) {
  auto* panel = new vcl::Panel(parent);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  panel->setGeometry(bounds);
  SetColour(panel, QPalette::Window, colour);
  panel->setAutoFillBackground(true);
  return panel;
}

// A label sized to its text, painted on its parent's colour unless transparent.
QLabel* NewLabel(QWidget* parent, QPoint at, const char* caption, bool transparent = false) {
  auto* label = new QLabel(QString::fromLatin1(caption), parent);
  label->setTextFormat(Qt::PlainText);
  label->setAutoFillBackground(!transparent);
  label->move(at);
  label->adjustSize();
  return label;
}

QLabel* NewPicture(QWidget* parent, const QRect& bounds, const QImage& picture) {
  auto* image = new QLabel(parent);
  image->setGeometry(bounds);
  image->setAlignment(Qt::AlignCenter);
  image->setPixmap(QPixmap::fromImage(picture));
  return image;
}

bool IsFormButton(Qt::MouseButton button) {
  return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

}  // namespace

TSplash::TSplash(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  Splash = this;
  // Shown in the taskbar under the program's title.
  setWindowTitle(QString::fromLocal8Bit(vcl::App() ? vcl::App()->Title().c_str() : "Trimwell"));
  setFixedSize(260, 220);
  SetColour(this, QPalette::Window, kSilver);
  setAutoFillBackground(true);
  setFont(vcl::PixelFont(kWindowFont, 11));
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  CreateControls();
  FormCreate(this);
}

TSplash::~TSplash() {
  if (Splash == this) Splash = nullptr;
}

void TSplash::CreateControls() {
  Panel1 = NewPanel(this, rect(), kSilver);

  Panel2 = NewPanel(Panel1, QRect(8, 8, 244, 89), Qt::black);
  Image1 = NewPicture(Panel2, Panel2->contentsRect(), MakerLogo());
  Image1->setToolTip("Norvane Software");

  // The title: light-yellow letters over a black copy of themselves one pixel
  // to the left and three pixels higher, which reads as a shadow.
  const QFont titleFont = vcl::PixelFont(kTitleFont, 24, true);
  Label1 = NewLabel(Panel1, QPoint(8, 96), "Trimwell");
  Label1->setFont(titleFont);
  SetColour(Label1, QPalette::WindowText, Qt::black);
  Label1->adjustSize();
  Label2 = NewLabel(Panel1, QPoint(9, 99), "Trimwell", true);
  Label2->setFont(titleFont);
  SetColour(Label2, QPalette::WindowText, kLightYellow);
  Label2->adjustSize();
  Label3 = NewLabel(Panel1, QPoint(193, 128), "version 2.01");

  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { vcl::Guarded([&] { Timer1Timer(Timer1); }); });
  Timer2 = new QTimer(this);
  Timer2->setInterval(100);
  connect(Timer2, &QTimer::timeout, this, [this] { vcl::Guarded([&] { Timer2Timer(Timer2); }); });

  Panel3 = NewPanel(Panel1, QRect(8, 160, 244, 52), Qt::white);
  QImage key;
  try {
    key = KeyPicture();
  } catch (const vcl::JpegError&) {
    // A damaged built-in picture leaves its place empty; the splash still works.
  }
  Image2 = NewPicture(Panel3, QRect(1, 17, 32, 32), key);
  Label5 = NewLabel(Panel3, QPoint(54, 26), "");
  SetCountdown(std::to_string(kCountdownSeconds) + kCountdownSuffix);
  Label4 = NewLabel(Panel3, QPoint(3, 2), "Press your norvane to continue...");

  // Labels and pictures are painted on their panel, below the panels inside it.
  Panel2->raise();
  Panel3->raise();

  // Every part with a surface reports its mouse events to the form's handlers.
  installEventFilter(this);
  for (QWidget* part : std::initializer_list<QWidget*>{Panel1, Panel2, Panel3, Image1, Image2,
                                                       Label1, Label2, Label3, Label4, Label5})
    part->installEventFilter(this);

  Timer1->start();
  Timer2->start();
}

void TSplash::SetCountdown(const std::string& caption) {
  Label5->setText(QString::fromLatin1(caption.c_str()));
  Label5->adjustSize();
  vcl::Trace("Splash.Label5", caption);
}

void TSplash::OpenMainWindow() {
  Timer1->stop();
  Timer2->stop();
  vcl::CreateForm(Main);
  // The files and folders named on the command line go to the list once the
  // window is up, inside its modal loop.
  QTimer::singleShot(0, Main, [] { vcl::Guarded([] { AddCommandLinePaths(*Main); }); });
  vcl::ShowModal(Main);
}

// Event handlers.

void TSplash::FormCreate(QObject*) {
  CountdownTicks = 0;
  BlinkTicks = 0;
}

void TSplash::Timer1Timer(QObject*) {
  ++CountdownTicks;
  const int remaining = kCountdownSeconds - CountdownTicks;
  if (remaining == 1)
    SetCountdown(std::string("1") + kCountdownSuffixOne);
  else if (remaining == 0)
    OpenMainWindow();
  else
    SetCountdown(std::to_string(remaining) + kCountdownSuffix);
}

void TSplash::Timer2Timer(QObject*) {
  if (++BlinkTicks > kBlinkCycle) BlinkTicks = 1;
  if (BlinkTicks == kBlinkHideTick)
    Image2->hide();
  else if (BlinkTicks == kBlinkCycle)
    Image2->show();
}

void TSplash::FormKeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
  vcl::MessageBeep(0);
  if (Key == Qt::Key_Up) OpenMainWindow();
}

void TSplash::FormMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers, int X,
                            int Y) {
  if (Button == Qt::RightButton) return;
  // The window system moves the window where it can: on Wayland a program
  // cannot place its own windows, so moving it from here would do nothing.
  // Without a window system move (no window manager) the pointer's movement
  // on the screen moves it.
  Dragging = false;
  if (QWindow* window = windowHandle(); window && window->startSystemMove()) return;
  const QPoint screen = static_cast<QWidget*>(Sender)->mapToGlobal(QPoint(X, Y));
  Dragging = true;
  LastMouseX = screen.x();
  LastMouseY = screen.y();
}

void TSplash::FormMouseMove(QObject* Sender, Qt::KeyboardModifiers, int X, int Y) {
  if (!Dragging) return;
  const QPoint screen = static_cast<QWidget*>(Sender)->mapToGlobal(QPoint(X, Y));
  const int left = x() + screen.x() - LastMouseX;
  const int top = y() + screen.y() - LastMouseY;
  LastMouseX = screen.x();
  LastMouseY = screen.y();
  move(left, top);
}

void TSplash::FormMouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  Dragging = false;
}

// Qt events.

bool TSplash::event(QEvent* event) {
  // Every key reaches the handler, Tab included; a disabled splash (while the
  // main window is open) handles none.
  if (event->type() == QEvent::KeyPress && isEnabled()) {
    auto* press = static_cast<QKeyEvent*>(event);
    int key = press->key();
    vcl::Guarded([&] { FormKeyDown(this, key, press->modifiers()); });
    return true;
  }
  return QWidget::event(event);
}

bool TSplash::eventFilter(QObject* watched, QEvent* event) {
  auto* sender = qobject_cast<QWidget*>(watched);
  if (!sender || !isEnabled()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!IsFormButton(mouse->button())) return true;
      const QPoint at = mouse->position().toPoint();
      if (event->type() == QEvent::MouseButtonRelease)
        FormMouseUp(sender, mouse->button(), mouse->modifiers(), at.x(), at.y());
      else
        FormMouseDown(sender, mouse->button(), mouse->modifiers(), at.x(), at.y());
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint at = mouse->position().toPoint();
      FormMouseMove(sender, mouse->modifiers(), at.x(), at.y());
      return true;
    }
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void TSplash::closeEvent(QCloseEvent* event) {
  event->accept();
  // The splash is the application's main window: closing it ends the program.
  if (vcl::MainForm() == this) vcl::Terminate();
}

}  // namespace trimwell
