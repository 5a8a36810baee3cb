// The About box: its layout, the link highlighting, the links handed to the
// desktop, and the boxes that the main window's "About..." command shows.
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/aboutform.h"
#include "gui_fixture.h"
#include "vcl/beep.h"
#include "vcl/shell.h"

namespace trimwell::test {
namespace {

const std::string kLit = "red underlined";
const std::string kPlain = "blue plain";

// How a link reads on screen: its colour, then "underlined" or "plain" (any
// other style is named too).
std::string Look(const QLabel* link) {
  QColor colour = link->palette().color(QPalette::WindowText);
  std::string look = colour == QColor(255, 0, 0)   ? "red"
                     : colour == QColor(0, 0, 255) ? "blue"
                                                   : colour.name().toStdString();
  QFont font = link->font();
  look += font.underline() ? " underlined" : " plain";
  if (font.bold() || font.italic() || font.strikeOut()) look += " styled";
  return look;
}

// The pointer moves to `at` (box coordinates); the move goes to the topmost
// control there, as the window system delivers it.
void PointAt(TAbout& box, QPoint at) {
  QWidget* target = box.childAt(at);
  if (!target) target = &box;
  QMouseEvent move(QEvent::MouseMove, target->mapFrom(&box, at), box.mapToGlobal(at), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
}

// The middle of a control, in box coordinates.
QPoint Middle(const TAbout&, const QWidget* control) {
  return control->geometry().center();
}

// A press on a control and its release at `releaseAt` (the control's own
// coordinates; its middle when none is given).
void Click(QWidget* control, Qt::MouseButton button = Qt::LeftButton,
           std::optional<QPoint> releaseAt = std::nullopt) {
  QPoint at = control->rect().center();
  QPoint to = releaseAt.value_or(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, control->mapToGlobal(at), button, button,
                    Qt::NoModifier);
  QApplication::sendEvent(control, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, to, control->mapToGlobal(to), button,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(control, &release);
}

// A key pressed in the box goes to its focus control, or to the box.
void PressKey(TAbout& box, int key) {
  QWidget* target = box.focusWidget() ? box.focusWidget() : &box;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// A box shown on its own, with the desktop's opener and the message boxes
// answered by the test.
class AboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::SetShellOpener([this](const std::string& address) {
      opened.push_back(address);
      if (desktopFails) throw std::runtime_error("no desktop");
    });
    vcl::SetBoxAnswerer([this](const vcl::BoxRequest& request) {
      reports.push_back(request.text);
      return vcl::BoxResult::Ok;
    });
  }
  void TearDown() override {
    vcl::SetShellOpener(nullptr);
    vcl::SetBoxAnswerer(nullptr);
  }

  std::vector<std::string> opened;
  bool desktopFails = false;
  std::vector<std::string> reports;
};

TEST_F(AboutBoxTest, IsLaidOut) {
  QPixmap icon(32, 32);
  icon.fill(QColor(20, 160, 40));
  QIcon before = QApplication::windowIcon();
  QApplication::setWindowIcon(QIcon(icon));
  TAbout box;
  QApplication::setWindowIcon(before);
  box.show();
  QApplication::processEvents();

  // 234 x 161, wider only where the font in use would cut a text off.
  int right = 0;
  for (const QWidget* w : box.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    right = std::max(right, w->geometry().right() + 1);
  EXPECT_EQ(box.size(), QSize(std::max(234, right + 8), 161));
  EXPECT_EQ(box.minimumSize(), box.maximumSize());
  EXPECT_EQ(box.frameGeometry().center(), box.screen()->availableGeometry().center());
  EXPECT_TRUE(box.windowFlags() & Qt::CustomizeWindowHint);
  EXPECT_FALSE(box.windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                    Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
  EXPECT_EQ(box.windowTitle(), "About Trimwell");
  EXPECT_EQ(box.font().family(), "MS Sans Serif");
  EXPECT_EQ(box.font().pixelSize(), 11);

  struct Expected {
    const QLabel* label;
    QPoint at;
    const char* caption;
  };
  for (const Expected& e : std::vector<Expected>{
           {box.Label1, {55, 8}, "Norvane Software"},
           {box.Label2, {55, 24}, "Trimwell 2.01"},
           {box.Label3, {55, 40}, "Copyright 2026 Norvane Software"},
           {box.Label4, {55, 64}, "Web Site:"},
           {box.Label5, {108, 64}, "www.norvane.example"},
           {box.Label6, {55, 80}, "E-mail:"},
           {box.Label7, {108, 80}, "support@norvane.example"},
           {box.Label8, {55, 104}, "See license.txt for distribution"},
       }) {
    SCOPED_TRACE(e.caption);
    EXPECT_EQ(e.label->pos(), e.at);
    EXPECT_EQ(e.label->text(), e.caption);
    EXPECT_EQ(e.label->font().pixelSize(), 11);
  }
  EXPECT_EQ(box.Label5->toolTip(), "https://www.norvane.example/");
  EXPECT_EQ(box.Label7->toolTip(), "Mailto support@norvane.example");
  for (const QLabel* link : {box.Label5, box.Label7}) {
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Look(link), kPlain);
  }

  EXPECT_EQ(box.Bevel1->geometry(), QRect(10, 10, 34, 34));
  EXPECT_EQ(box.Bevel1->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(box.Image1->geometry(), QRect(11, 11, 32, 32));
  EXPECT_EQ(box.Image1->pixmap().toImage().pixelColor(16, 16), QColor(20, 160, 40));
  EXPECT_EQ(box.childAt(20, 20), box.Image1);  // the icon lies above its frame

  EXPECT_EQ(box.BitBtn1->geometry(), QRect(55, 128, 106, 25));
  EXPECT_EQ(box.BitBtn1->text(), "&OK");
  EXPECT_TRUE(box.BitBtn1->isDefault());
  EXPECT_FALSE(box.BitBtn1->icon().isNull());
  // The OK button is first in the tab order; Tab reaches the two links after
  // it, and only Tab: a click on a link gives it no focus.
  std::vector<QWidget*> focusable;
  for (QWidget* w : box.findChildren<QWidget*>())
    if (w->focusPolicy() != Qt::NoFocus) focusable.push_back(w);
  EXPECT_EQ(focusable, (std::vector<QWidget*>{box.BitBtn1, box.Label5, box.Label7}));
  EXPECT_EQ(box.Label5->focusPolicy(), Qt::TabFocus);
  EXPECT_EQ(box.Label7->focusPolicy(), Qt::TabFocus);
}

TEST_F(AboutBoxTest, LinksLightUpUnderThePointer) {
  TAbout box;
  box.show();
  QApplication::processEvents();
  ASSERT_EQ(box.childAt(10, 10), box.Bevel1);  // the frame's edge around the icon

  // Controls without a move handler (Label8, the frame) leave the links as
  // they are; the OK button resets them.
  struct Step {
    const char* over;
    QPoint at;
    std::string web, mail;
  };
  for (const Step& step : std::vector<Step>{
           {"web link", Middle(box, box.Label5), kLit, kPlain},
           {"Label8", Middle(box, box.Label8), kLit, kPlain},
           {"e-mail link, straight from the web link", Middle(box, box.Label7), kPlain, kLit},
           {"the frame", {10, 10}, kPlain, kLit},
           {"web link, straight from the e-mail link", Middle(box, box.Label5), kLit, kPlain},
           {"web link again", Middle(box, box.Label5), kLit, kPlain},
           {"OK button", Middle(box, box.BitBtn1), kPlain, kPlain},
       }) {
    SCOPED_TRACE(step.over);
    PointAt(box, step.at);
    EXPECT_EQ(Look(box.Label5), step.web);
    EXPECT_EQ(Look(box.Label7), step.mail);
  }

  // Leaving the box straight from a link keeps it lit.
  PointAt(box, Middle(box, box.Label7));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(box.Label7, &leave);
  EXPECT_EQ(Look(box.Label7), kLit);

  // Every other part of the box resets both links.
  const QPoint bare(20, 100);
  ASSERT_EQ(box.childAt(bare), nullptr);
  std::vector<std::pair<const char*, QPoint>> resets = {
      {"box", bare},
      {"Image1", Middle(box, box.Image1)},
      {"Label1", Middle(box, box.Label1)},
      {"Label2", Middle(box, box.Label2)},
      {"Label3", Middle(box, box.Label3)},
      {"Label4", Middle(box, box.Label4)},
      {"Label6", Middle(box, box.Label6)},
      {"BitBtn1", Middle(box, box.BitBtn1)},
  };
  bool web = true;
  for (const auto& [name, at] : resets) {
    SCOPED_TRACE(name);
    PointAt(box, Middle(box, web ? box.Label5 : box.Label7));
    ASSERT_EQ(Look(web ? box.Label5 : box.Label7), kLit);
    PointAt(box, at);
    EXPECT_EQ(Look(box.Label5), kPlain);
    EXPECT_EQ(Look(box.Label7), kPlain);
    web = !web;
  }
}

TEST_F(AboutBoxTest, LinksGoToTheDesktopAndTheBoxStaysOpen) {
  TAbout box;
  box.show();
  QApplication::processEvents();

  Click(box.Label5);
  Click(box.Label7);
  // Neither a right click nor a press let go outside the link is a click.
  Click(box.Label5, Qt::RightButton);
  Click(box.Label7, Qt::LeftButton, QPoint(-5, -5));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://www.norvane.example/",
                                              "mailto:support@norvane.example"}));
  EXPECT_TRUE(box.isVisible());

  // A desktop that fails is not reported, and the box stays as it was.
  desktopFails = true;
  Click(box.Label7);
  EXPECT_EQ(opened.size(), 3u);
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(box.isVisible());
}

// The main window's "About..." command.
class AboutCommandTest : public MainWindowTest {
 protected:
  // Chooses "About..." and runs `whileShown` on the box inside its modal
  // display; the box must be closed when `whileShown` returns.
  void RunAbout(const std::function<void(TAbout&)>& whileShown) {
    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<TAbout*>(QApplication::activeModalWidget());
      if (!box) {
        ADD_FAILURE() << "no modal About box";
        if (!(box = About)) return;
      }
      shown = true;
      whileShown(*box);
      if (box->isVisible()) {
        ADD_FAILURE() << "the box is still open";
        box->accept();
      }
    });
    form->About1->trigger();
    EXPECT_TRUE(shown);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(AboutCommandTest, EachAboutIsANewBoxFreedAtItsClose) {
  const qsizetype windows = QApplication::topLevelWidgets().size();
  const int beeps = vcl::BeepCount();
  QPointer<TAbout> first;
  RunAbout([&](TAbout& box) {
    first = &box;
    EXPECT_EQ(vcl::BeepCount(), beeps + 1);
    EXPECT_EQ(About, &box);
    EXPECT_TRUE(box.isModal());
    PointAt(box, Middle(box, box.Label5));
    EXPECT_EQ(Look(box.Label5), kLit);
    PressKey(box, Qt::Key_Return);
  });
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(About, nullptr);

  // The next box starts with both links plain, whatever the last one showed.
  QPointer<TAbout> second;
  RunAbout([&](TAbout& box) {
    second = &box;
    EXPECT_EQ(Look(box.Label5), kPlain);
    EXPECT_EQ(Look(box.Label7), kPlain);
    box.BitBtn1->click();
  });
  EXPECT_TRUE(second.isNull());
  EXPECT_EQ(vcl::BeepCount(), beeps + 2);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(AboutCommandTest, EnterOrEscapeClosesTheBox) {
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QPointer<TAbout> shown;
    RunAbout([&](TAbout& box) {
      shown = &box;
      PressKey(box, key);
      EXPECT_FALSE(box.isVisible()) << key;
    });
    EXPECT_TRUE(shown.isNull()) << key;  // freed, as by its OK button
  }
}

}  // namespace
}  // namespace trimwell::test
