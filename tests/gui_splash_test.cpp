// The splash screen: its layout, the countdown, the blinking key picture, the
// keys, dragging, and opening the main window modally until it closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/artwork.h"
#include "forms/mainform.h"
#include "forms/splashscreen.h"
#include "vcl/beep.h"
#include "vcl/forms.h"
#include "vcl/message_box.h"

namespace trimwell::test {
namespace {

class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::SetBoxAnswerer([](const vcl::BoxRequest&) { return vcl::BoxResult::Ok; });
    // Made as the program makes it: the first form, so the application's main one.
    vcl::CreateForm(Splash);
    splash = Splash;
    splash->show();
    QApplication::processEvents();
  }

  void TearDown() override {
    vcl::DestroyForms();
    vcl::SetBoxAnswerer(nullptr);
  }

  // Keeps the real timers from ticking in between the ticks a test makes.
  void StopTimers() {
    splash->Timer1->stop();
    splash->Timer2->stop();
  }

  void Key(int key, bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(splash, &press);
  }

  // Runs `opener`, which may open the main window modally. The first time the
  // main window is up, `whileOpen` runs in its modal loop; every time, the main
  // window is then closed as the user closes it. Returns how often it opened.
  int OpenAndClose(const std::function<void()>& opener,
                   const std::function<void()>& whileOpen = {}) {
    int opened = 0;
    auto context = std::make_unique<QObject>();
    std::function<void()> arm = [&] {
      QTimer::singleShot(0, context.get(), [&] {
        arm();  // armed again first, so a nested modal loop is closed too
        if (!Main || !Main->isVisible()) return;
        ++opened;
        if (whileOpen && opened == 1) whileOpen();  // a second opening is only counted
        Main->close();
      });
    };
    arm();
    opener();
    context.reset();
    return opened;
  }

  // What the user sees while the main window is open, checked inside its loop.
  void ExpectMainWindowUp() {
    ASSERT_NE(Main, nullptr);
    EXPECT_TRUE(Main->isVisible());
    EXPECT_TRUE(splash->isHidden());
    EXPECT_FALSE(splash->isEnabled());
    EXPECT_FALSE(splash->Timer1->isActive());
    EXPECT_FALSE(splash->Timer2->isActive());
    EXPECT_EQ(Main->ListBox1->Items(), std::vector<std::string>{kPlaceholder});
  }

  // After the main window closed: it is hidden, the splash closed, and with it
  // the application was told to end.
  void ExpectEnded() {
    ASSERT_NE(Main, nullptr);
    EXPECT_TRUE(Main->isHidden());
    EXPECT_TRUE(splash->isHidden());
    EXPECT_TRUE(vcl::Terminated());
  }

  std::string Countdown() const { return splash->Label5->text().toStdString(); }

  TSplash* splash = nullptr;
};

TEST_F(SplashTest, StartsAsLaidOut) {
  EXPECT_EQ(vcl::MainForm(), splash);
  EXPECT_EQ(splash->size(), QSize(260, 220));
  EXPECT_EQ(splash->frameGeometry().size(), QSize(260, 220));
  EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(splash->geometry().center(), QApplication::primaryScreen()->geometry().center());
  EXPECT_EQ(splash->windowTitle(), "Trimwell");
  EXPECT_EQ(splash->font().pixelSize(), 11);

  struct Place {
    QWidget* part;
    QWidget* parent;
    QRect bounds;  // an empty size: sized to its text
  };
  const std::vector<Place> places = {
      {splash->Panel1, splash, {0, 0, 260, 220}},
      {splash->Panel2, splash->Panel1, {8, 8, 244, 89}},
      {splash->Image1, splash->Panel2, splash->Panel2->contentsRect()},
      {splash->Label1, splash->Panel1, {8, 96, 0, 0}},
      {splash->Label2, splash->Panel1, {9, 99, 0, 0}},
      {splash->Label3, splash->Panel1, {193, 128, 0, 0}},
      {splash->Panel3, splash->Panel1, {8, 160, 244, 52}},
      {splash->Image2, splash->Panel3, {1, 17, 32, 32}},
      {splash->Label5, splash->Panel3, {54, 26, 0, 0}},
      {splash->Label4, splash->Panel3, {3, 2, 0, 0}},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.part->metaObject()->className());
    EXPECT_EQ(p.part->parentWidget(), p.parent);
    EXPECT_EQ(p.part->pos(), p.bounds.topLeft());
    if (!p.bounds.size().isEmpty()) {
      EXPECT_EQ(p.part->size(), p.bounds.size());
    }
  }
  EXPECT_EQ(splash->Image1->contentsRect(), QRect(0, 0, 242, 87));

  EXPECT_EQ(splash->Label1->text(), "Trimwell");
  EXPECT_EQ(splash->Label2->text(), "Trimwell");
  EXPECT_EQ(splash->Label3->text(), "version 2.01");
  EXPECT_EQ(splash->Label4->text(), "Press your norvane to continue...");
  EXPECT_EQ(Countdown(), "10 seconds left for automatic start");
  for (QLabel* label : {splash->Label3, splash->Label4, splash->Label5})
    EXPECT_EQ(label->size(), label->sizeHint());

  // The title: black letters, light-yellow ones over them, larger than the rest.
  for (QLabel* title : {splash->Label1, splash->Label2}) {
    EXPECT_EQ(title->font().family(), "Verdana");
    EXPECT_EQ(title->font().pixelSize(), 24);
    EXPECT_TRUE(title->font().bold());
  }
  EXPECT_EQ(splash->Label1->palette().color(QPalette::WindowText), QColor(Qt::black));
  EXPECT_EQ(splash->Label2->palette().color(QPalette::WindowText), QColor(255, 255, 128));
  EXPECT_TRUE(splash->Label1->autoFillBackground());
  EXPECT_FALSE(splash->Label2->autoFillBackground());
  const QObjectList& onPanel = splash->Panel1->children();
  EXPECT_GT(onPanel.indexOf(splash->Label2), onPanel.indexOf(splash->Label1));

  EXPECT_EQ(splash->palette().color(QPalette::Window), QColor(192, 192, 192));
  EXPECT_EQ(splash->Panel2->palette().color(QPalette::Window), QColor(Qt::black));
  EXPECT_EQ(splash->Panel3->palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(splash->Label5->palette().color(QPalette::Window), QColor(Qt::white));

  EXPECT_EQ(splash->Image1->pixmap().size(), QSize(125, 75));
  EXPECT_EQ(splash->Image1->alignment(), Qt::AlignCenter);
  EXPECT_EQ(splash->Image1->toolTip(), "Norvane Software");
  EXPECT_EQ(splash->Image2->pixmap().size(), QSize(32, 32));
  EXPECT_TRUE(splash->Image2->isVisible());

  EXPECT_TRUE(splash->Timer1->isActive());
  EXPECT_EQ(splash->Timer1->interval(), 1000);
  EXPECT_TRUE(splash->Timer2->isActive());
  EXPECT_EQ(splash->Timer2->interval(), 100);
}

TEST_F(SplashTest, CountsDownAndOpensTheMainWindowAtTheTenthTick) {
  StopTimers();
  const std::vector<std::string> shown = {
      "9 seconds left for automatic start", "8 seconds left for automatic start",
      "7 seconds left for automatic start", "6 seconds left for automatic start",
      "5 seconds left for automatic start", "4 seconds left for automatic start",
      "3 seconds left for automatic start", "2 seconds left for automatic start",
      "1 second left for automatic start"};
  for (const std::string& text : shown) {
    splash->Timer1Timer(splash->Timer1);
    EXPECT_EQ(Countdown(), text);
    EXPECT_EQ(splash->Label5->size(), splash->Label5->sizeHint()) << text;
    EXPECT_EQ(Main, nullptr);
  }

  splash->Timer1->start();
  splash->Timer2->start();
  int opened =
      OpenAndClose([&] { splash->Timer1Timer(splash->Timer1); }, [&] { ExpectMainWindowUp(); });
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Countdown(), "1 second left for automatic start");
  ExpectEnded();
}

TEST_F(SplashTest, UpOpensTheMainWindowOnceAfterABeepAtAnyPointOfTheCountdown) {
  for (int ticks : {0, 4, 9}) {
    SCOPED_TRACE("after " + std::to_string(ticks) + " ticks");
    TearDown();
    SetUp();
    StopTimers();
    for (int i = 0; i < ticks; ++i) splash->Timer1Timer(splash->Timer1);
    splash->Timer1->start();
    splash->Timer2->start();
    const std::string countdown = Countdown();
    const int beeps = vcl::BeepCount();

    int opened = OpenAndClose([&] { Key(Qt::Key_Up); },
                              [&] {
                                ExpectMainWindowUp();
                                EXPECT_EQ(vcl::BeepCount(), beeps + 1);
                                // The held key repeats: the disabled splash takes none.
                                for (int i = 0; i < 3; ++i) Key(Qt::Key_Up, true);
                                EXPECT_EQ(vcl::BeepCount(), beeps + 1);
                              });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Countdown(), countdown);
    ExpectEnded();
    EXPECT_TRUE(splash->isEnabled());
  }
}

TEST_F(SplashTest, EveryOtherKeyOnlyBeepsAlsoWhenHeld) {
  StopTimers();
  splash->Timer1->start();
  const int beeps = vcl::BeepCount();
  for (int key : {int(Qt::Key_Down), int(Qt::Key_A), int(Qt::Key_Return), int(Qt::Key_Escape),
                  int(Qt::Key_Tab), int(Qt::Key_Shift), int(Qt::Key_Space)})
    Key(key);
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Down, true);
  EXPECT_EQ(vcl::BeepCount(), beeps + 10);
  EXPECT_EQ(Main, nullptr);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_TRUE(splash->Timer1->isActive());
  EXPECT_EQ(Countdown(), "10 seconds left for automatic start");
}

TEST_F(SplashTest, KeyPictureBlinksSevenTicksShownThreeHidden) {
  StopTimers();
  std::string seen;
  for (int tick = 1; tick <= 30; ++tick) {
    splash->Timer2Timer(splash->Timer2);
    seen += splash->Image2->isVisible() ? '#' : '.';
  }
  EXPECT_EQ(seen, "######...#######...#######...#");
}

// Mouse events as the window system delivers them: at a point of the part
// under the pointer, in its own coordinates.
void Mouse(QWidget* part, QEvent::Type type, Qt::MouseButton button, QPoint at) {
  Qt::MouseButtons held =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, at, part->mapToGlobal(at),
                    type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
  QApplication::sendEvent(part, &event);
}

TEST_F(SplashTest, DragsByThePointersMovementOnTheScreen) {
  StopTimers();
  struct Case {
    const char* name;
    QWidget* part;
    Qt::MouseButton button;
    bool drags;
  };
  const std::vector<Case> cases = {
      {"left on the window", splash, Qt::LeftButton, true},
      {"left on a label", splash->Label1, Qt::LeftButton, true},
      {"middle on the logo", splash->Image1, Qt::MiddleButton, true},
      {"left on the key picture", splash->Image2, Qt::LeftButton, true},
      {"middle on a panel", splash->Panel3, Qt::MiddleButton, true},
      {"right on a label", splash->Label5, Qt::RightButton, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QPoint start = splash->pos();
    const QPoint step = c.drags ? QPoint(10, 20) : QPoint(0, 0);
    Mouse(c.part, QEvent::MouseButtonPress, c.button, {3, 4});
    // The window moves under the pointer, so the same point of the part is a
    // new point on the screen each time: every move goes the full way.
    Mouse(c.part, QEvent::MouseMove, c.button, {13, 24});
    EXPECT_EQ(splash->pos(), start + step);
    Mouse(c.part, QEvent::MouseMove, c.button, {13, 24});
    EXPECT_EQ(splash->pos(), start + step * 2);
    // The press point of the part, which has caught up with the pointer: the
    // pointer is where it was, so the window stays.
    Mouse(c.part, QEvent::MouseMove, c.button, {3, 4});
    EXPECT_EQ(splash->pos(), start + step * 2);
    EXPECT_EQ(splash->size(), QSize(260, 220));
    Mouse(c.part, QEvent::MouseButtonRelease, c.button, {3, 4});
    const QPoint released = splash->pos();
    Mouse(c.part, QEvent::MouseMove, Qt::NoButton, {50, 50});
    EXPECT_EQ(splash->pos(), released);
  }
}

TEST_F(SplashTest, ReleasingAnyButtonEndsADrag) {
  StopTimers();
  for (Qt::MouseButton released : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}) {
    const QPoint start = splash->pos();
    Mouse(splash->Label3, QEvent::MouseButtonPress, Qt::LeftButton, {2, 2});
    Mouse(splash->Label3, QEvent::MouseButtonRelease, released, {2, 2});
    Mouse(splash->Label3, QEvent::MouseMove, Qt::LeftButton, {30, 30});
    EXPECT_EQ(splash->pos(), start) << released;
  }
}

// The window icon of every window, built into the program.
TEST(ProgramIconTest, IsBuiltInAtEverySizeDrawn) {
  const QIcon icon = ProgramIcon();
  EXPECT_EQ(icon.availableSizes(),
            (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
  for (int size : {16, 24, 32, 48, 64})
    EXPECT_EQ(icon.pixmap(size, size).toImage().size(), QSize(size, size)) << size;
}

}  // namespace
}  // namespace trimwell::test
