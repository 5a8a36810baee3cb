// The main window without a mouse: Tab reaches the buttons, each command has
// a key, and the menus opened from the keyboard open where the keyboard is.
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <string>

#include "gui_fixture.h"

namespace trimwell::test {
namespace {

class KeyboardTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->ListBox1->setFocus();
  }

  // The main window takes the keyboard again after a dialog.
  void Activate() {
    if (form->isActiveWindow()) return;
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  // Presses `key` in the focused control of the main window, made active.
  void Press(QKeyCombination key) {
    Activate();
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : form->ListBox1, key.key(), key.keyboardModifiers());
  }

  // Presses `key` and gives the class of the window that it opened modally
  // (closed with Escape), or "".
  std::string ModalOpenedBy(QKeyCombination key) {
    std::string opened;
    Activate();
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      opened = modal->metaObject()->className();
      QTest::keyClick(modal, Qt::Key_Escape);
    });
    Press(key);
    QApplication::processEvents();
    return opened;
  }
};

TEST_F(KeyboardTest, TabGoesFromTheListToEachEnabledButtonAndBack) {
  const auto tabOrder = [&] {
    std::vector<QWidget*> order;
    for (int i = 0; i < 5; ++i) {
      Press(Qt::Key_Tab);
      order.push_back(QApplication::focusWidget());
    }
    return order;
  };
  QWidget* list = form->ListBox1;
  EXPECT_EQ(tabOrder(), (std::vector<QWidget*>{form->SpeedButton1, list, form->SpeedButton1, list,
                                               form->SpeedButton1}));
  form->ListBox1->setFocus();
  Add({"a.htm"});
  EXPECT_EQ(tabOrder(), (std::vector<QWidget*>{form->SpeedButton1, form->SpeedButton2,
                                               form->SpeedButton3, list, form->SpeedButton1}));

  // A click on a button leaves the focus in the list.
  form->ListBox1->setFocus();
  QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
  form->PopupMenu2->hide();
  EXPECT_EQ(QApplication::focusWidget(), list);
}

TEST_F(KeyboardTest, EachCommandHasAKey) {
  Add({"a.htm"});
  // The file dialog of Add File(s)...
  for (QKeyCombination key : {QKeyCombination(Qt::Key_Insert), Qt::CTRL | Qt::Key_O}) {
    dialogs.clear();
    Press(key);
    ASSERT_EQ(dialogs.size(), 1u) << key.toCombined();
    EXPECT_TRUE(dialogs[0].multiSelect);
  }
  for (QKeyCombination key : {Qt::SHIFT | Qt::Key_Insert, Qt::CTRL | Qt::Key_D})
    EXPECT_EQ(ModalOpenedBy(key), "trimwell::TDF") << key.toCombined();
  EXPECT_EQ(ModalOpenedBy(Qt::Key_F1), "trimwell::TAbout");

  // Compress All, by its key and by Return or Space on the focused button.
  const auto asks = [&](const std::function<void()>& press) {
    boxes.clear();
    answers = {vcl::BoxResult::No};
    press();
    QApplication::processEvents();
    return boxes.size() == 1 && boxes[0].title == "Confirmation";
  };
  EXPECT_TRUE(asks([&] { Press(Qt::CTRL | Qt::Key_Return); }));
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
    form->SpeedButton3->setFocus();
    EXPECT_TRUE(asks([&] {
      Press(key);
      QTest::qWait(200);  // a button pressed from the keyboard shows itself down first
    })) << key;
  }

  Press(Qt::Key_F10);
  EXPECT_TRUE(form->Help1->isVisible());
  form->Help1->hide();
}

// The list's menu opens below the caret's row (scrolled into view), and a
// button's menu below the button, wherever the pointer is.
TEST_F(KeyboardTest, MenusOpenAtTheCaretAndAtTheButton) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("p" + std::to_string(i) + ".htm");
  Add(names);
  QApplication::processEvents();
  for (QKeyCombination key : {QKeyCombination(Qt::Key_Menu), Qt::SHIFT | Qt::Key_F10}) {
    form->ListBox1->setFocus();
    form->ListBox1->SetItemIndex(30);
    form->ListBox1->scrollToTop();
    Press(key);
    ASSERT_TRUE(form->PopupMenu3->isVisible()) << key.toCombined();
    const QRect row = form->ListBox1->visualRect(form->ListBox1->model()->index(30, 0));
    EXPECT_TRUE(row.top() >= 0 && row.bottom() < form->ListBox1->viewport()->height());
    EXPECT_EQ(form->PopupMenu3->pos(),
              form->ListBox1->viewport()->mapToGlobal(row.bottomLeft() + QPoint(0, 1)));
    form->PopupMenu3->hide();
  }

  QCursor::setPos(0, 0);  // the pointer away from the button
  form->SpeedButton2->setFocus();
  Press(Qt::Key_Space);
  ASSERT_TRUE(form->PopupMenu2->isVisible());
  EXPECT_EQ(form->PopupMenu2->pos(),
            form->SpeedButton2->mapToGlobal(QPoint(0, form->SpeedButton2->height())));
  form->PopupMenu2->hide();
}

}  // namespace
}  // namespace trimwell::test
