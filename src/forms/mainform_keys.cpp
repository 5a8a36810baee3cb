// The main window without a mouse: Tab reaches the buttons, and keys a user
// would try run the commands. No caption shows them (the README lists them):
//   Insert, Ctrl+O         Add File(s)...
//   Shift+Insert, Ctrl+D   Add Directory...
//   Ctrl+Return            Compress All
//   Menu, Shift+F10        the list's menu, at the caret
//   F1                     About...
//   F10                    the Help menu
//   Space, Return          presses the button that has the focus
//   Escape                 during a run: stops it after the file in hand
// What a run adds, the Escape key and the Stop button, is here too.
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include <functional>
#include <initializer_list>

#include "forms/mainform.h"

namespace trimwell {

namespace {

// Runs `command` on any of `keys`: pressed anywhere in the window for
// Qt::WindowShortcut (not while one of its menus or dialogs has the
// keyboard), only while `owner` has the focus for Qt::WidgetShortcut.
void BindKeys(QWidget* owner, std::initializer_list<QKeySequence> keys,
              const std::function<void()>& command, Qt::ShortcutContext context) {
  for (const QKeySequence& key : keys) {
    auto* shortcut = new QShortcut(key, owner);
    shortcut->setContext(context);
    QObject::connect(shortcut, &QShortcut::activated, owner, command);
  }
}

// Return and Enter press a focused button, as Space does.
class ReturnPresses final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    static_cast<QAbstractButton*>(watched)->animateClick();
    return true;
  }
};

}  // namespace

void TMain::CreateKeys() {
  // Tab goes from the list to the buttons and back; a click on a button
  // still leaves the focus where it was.
  auto* returnPresses = new ReturnPresses(this);
  for (vcl::SpeedButton* button : {SpeedButton1, SpeedButton2, SpeedButton3}) {
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(returnPresses);
  }

  BindKeys(
      this, {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_O)},
      [this] { Files1->trigger(); }, Qt::WindowShortcut);
  BindKeys(
      this, {QKeySequence(Qt::SHIFT | Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_D)},
      [this] { Directory1->trigger(); }, Qt::WindowShortcut);
  // As a click: nothing while the list is empty.
  BindKeys(
      this, {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
      [this] { SpeedButton3->click(); }, Qt::WindowShortcut);
  BindKeys(
      this, {QKeySequence(Qt::Key_F1)}, [this] { About1->trigger(); }, Qt::WindowShortcut);
  // The Help menu drops from its title; Escape gives the keyboard back to
  // where it was.
  BindKeys(
      this, {QKeySequence(Qt::Key_F10)},
      [this] {
        const QRect title = MainMenu1->actionGeometry(Help1->menuAction());
        Help1->popup(MainMenu1->mapToGlobal(title.bottomLeft() + QPoint(0, 1)));
      },
      Qt::WindowShortcut);
  BindKeys(
      ListBox1, {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)},
      [this] { PopupListMenuAtCaret(); }, Qt::WidgetShortcut);

  // Shown only while a run goes, right of Compress All: a user who never
  // runs one sees the window as it always was.
  StopButton = new vcl::SpeedButton(Panel3);
  StopButton->setGeometry(145, 2, 50, 22);
  StopButton->setText(tr("Stop"));
  StopButton->hide();
  connect(StopButton, &QAbstractButton::clicked, this, [this] { stopAsked_ = true; });
  stopKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  stopKey_->setContext(Qt::WindowShortcut);
  stopKey_->setEnabled(false);
  connect(stopKey_, &QShortcut::activated, this, [this] { stopAsked_ = true; });
}

void TMain::ShowRunControls(bool running) {
  if (running) stopAsked_ = false;
  StopButton->setVisible(running);
  stopKey_->setEnabled(running);
}

// The menu opens below the caret's row (brought into view), not at the
// pointer, which may be anywhere.
void TMain::PopupListMenuAtCaret() {
  QPoint at(0, 0);
  const QModelIndex caret = ListBox1->currentIndex();
  if (caret.isValid()) {
    ListBox1->scrollTo(caret);
    at = ListBox1->visualRect(caret).bottomLeft() + QPoint(0, 1);
  }
  PopupMenu3->popup(ListBox1->viewport()->mapToGlobal(at));
}

}  // namespace trimwell
