// The file list in the main window: its two states and the button rule through
// every way of adding, deleting, loading and saving.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <unistd.h>

#include <filesystem>

#include "gui_fixture.h"
#include "second_user.h"

namespace trimwell::test {
namespace {

using namespace std::string_literals;
using namespace Qt::StringLiterals;
using vcl::BoxIcon;
using vcl::BoxResult;

class FileListTest : public MainWindowTest {};

TEST_F(FileListTest, DropsAppendEveryNameWholeAndInOrder) {
  ExpectList({kPlaceholder}, true);
  // Longer than a 255-byte buffer: the name must arrive whole.
  std::string longName = std::string(200, 'd') + "/" + std::string(200, 'f') + ".htm";
  Drop({drive.Host("b.htm"), drive.Host("a.htm"), drive.Host(longName)});
  std::string longWin = drive.Win(std::string(200, 'd') + "\\" + std::string(200, 'f') + ".htm");
  ExpectList({drive.Win("b.htm"), drive.Win("a.htm"), longWin}, false);
  EXPECT_EQ(form->ListBox1->ItemIndex(), 0);

  // A name already in the list is added again; a name that cannot be written
  // Windows-style shows one "Error" box saying why, and the next name still
  // follows.
  Drop({drive.Host("a.htm"), drive.Host("back\\slash.htm"), drive.Host("c.htm")});
  ExpectList(
      {drive.Win("b.htm"), drive.Win("a.htm"), longWin, drive.Win("a.htm"), drive.Win("c.htm")},
      false);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The dropped file " + drive.Host("back\\slash.htm") +
                               " cannot be added: its name cannot be written as a Windows path.");
  EXPECT_EQ(boxes[0].title, "Error");
  EXPECT_EQ(boxes[0].icon, BoxIcon::None);
  EXPECT_EQ(boxes[0].buttons, vcl::BoxButtons::Ok);
}

TEST_F(FileListTest, AddFilesTakesTheDialogsNamesOrLeavesTheListOnCancel) {
  form->Files1->trigger();  // cancelled
  ExpectList({kPlaceholder}, true);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, vcl::DialogKind::Open);
  EXPECT_TRUE(dialogs[0].multiSelect);
  EXPECT_EQ(dialogs[0].filter,
            "HTML Files (*.*htm*;*.*asp*;*.*php*;*.cfm)|*.*htm*;*.*asp*;*.*php*;*.cfm");

  // A typed name that does not exist is appended like any other.
  choices.push_back(std::vector<std::string>{drive.Host("x.php"), drive.Host("missing.htm")});
  form->Files1->trigger();
  ExpectList({drive.Win("x.php"), drive.Win("missing.htm")}, false);
}

// The real open dialog, typed into as a person would: a name that does not
// exist is taken as typed, next to one that does; a name in Latin-1, which
// the dialog shows (and so writes) with a replacement glyph, comes back as
// the file's own name.
TEST_F(FileListTest, AddFilesDialogTakesNamesInAnyBytesAndTypedNamesThatDoNotExist) {
  drive.Write("x.php", "<?php ?>");
  drive.Write("caf\xE9.html", "<p>");
  vcl::SetDialogAnswerer(nullptr);
  QTimer::singleShot(0, [this] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(QString::fromStdString(drive.root()));
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    // Typed: the field has the focus, as when a person types into it.
    dialog->activateWindow();
    name->setFocus();
    QApplication::processEvents();
    name->setText(u"\"x.php\" \"caf\uFFFD.html\" \"missing.htm\""_s);
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Open)->click();
    if (dialog->isVisible()) dialog->reject();  // the names were refused
  });
  form->Files1->trigger();
  ExpectList({drive.Win("x.php"), drive.Win("caf\xE9.html"), drive.Win("missing.htm")}, false);
}

// The mapping back from the dialog's names, also through a folder whose name
// is not UTF-8; a name that reads exactly as shown is taken before one that
// only decodes to it, and a name that matches nothing stays as written.
TEST(DialogNames, MapBackToTheNamesOnDisk) {
  TempDrive drive;
  std::filesystem::create_directory(drive.Host("d\xE9j\xE0"));
  drive.Write("d\xE9j\xE0/caf\xE9.html", "");
  drive.Write("\xE9.htm", "");
  drive.Write("\xEF\xBF\xBD.htm", "");  // U+FFFD in UTF-8
  const QString root = QFile::decodeName(drive.root().c_str());
  auto host = [&](const QString& shown) { return vcl::HostName(root + shown); };
  EXPECT_EQ(host(u"/d\uFFFDj\uFFFD/caf\uFFFD.html"_s), drive.Host("d\xE9j\xE0/caf\xE9.html"));
  EXPECT_EQ(host(u"/\uFFFD.htm"_s), drive.Host("\xEF\xBF\xBD.htm"));
  EXPECT_EQ(host(u"/new\uFFFD.htm"_s), drive.Host("new\xEF\xBF\xBD.htm"));
  EXPECT_EQ(host(u"/x.htm"_s), drive.Host("x.htm"));
}

// Bytes that are no character, and control characters, show as U+FFFD.
TEST(ListBoxText, ShowsAReplacementGlyphForWhatCannotBeDrawn) {
  EXPECT_EQ(vcl::ScreenName("caf\xE9\t\x7F.\xC3\xA9"), u"caf\uFFFD\uFFFD\uFFFD.\u00E9"_s);
}

struct DeleteCase {
  const char* name;
  BoxResult answer;
  std::vector<int> selected;
  std::vector<std::string> left;  // names; empty means the placeholder
};

TEST_F(FileListTest, DeleteSelectedAsksThenDeletesTheSelectedEntries) {
  const DeleteCase cases[] = {
      {"answer No", BoxResult::No, {1, 3}, {"0", "1", "2", "3", "4"}},
      {"two of five", BoxResult::Yes, {1, 3}, {"0", "2", "4"}},
      {"none selected", BoxResult::Yes, {}, {"0", "1", "2", "3", "4"}},
      {"all five", BoxResult::Yes, {0, 1, 2, 3, 4}, {}},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    form->ShowPlaceholder();
    Add({"0", "1", "2", "3", "4"});
    form->ListBox1->clearSelection();
    for (int row : c.selected) form->ListBox1->item(row)->setSelected(true);
    form->ListBox1->SetItemIndex(4);
    boxes.clear();
    answers = {c.answer};
    form->Deleteselected1->trigger();

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Do you want to delete the selected item(s) from the file list?");
    EXPECT_EQ(boxes[0].title, "Confirmation");
    EXPECT_EQ(boxes[0].icon, BoxIcon::Question);
    EXPECT_EQ(boxes[0].buttons, vcl::BoxButtons::YesNo);
    if (c.left.empty()) {
      ExpectList({kPlaceholder}, true);
      continue;
    }
    std::vector<std::string> expected;
    for (const std::string& n : c.left) expected.push_back(drive.Win(n));
    ExpectList(expected, false);
    // The caret moves to the first entry only when the user said Yes.
    EXPECT_EQ(form->ListBox1->ItemIndex(), c.answer == BoxResult::Yes ? 0 : 4);
  }
}

TEST_F(FileListTest, AppendingBringsTheFirstEntryBackIntoViewAndKeepsTheSelection) {
  vcl::ListBox* list = form->ListBox1;
  QScrollBar* bar = list->verticalScrollBar();
  auto shown = [&](int row) {  // the whole row's height in view
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    return rect.top() >= 0 && rect.bottom() <= list->viewport()->rect().bottom();
  };
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back(std::to_string(i));
  Add(names);
  list->item(50)->setSelected(true);
  list->item(60)->setSelected(true);
  QApplication::processEvents();
  bar->setValue(bar->maximum());  // the user scrolls down; the caret stays on the first entry
  ASSERT_FALSE(shown(0));

  // Each name appended on its own, as the folder search adds them: the
  // caret's row comes back into view once the new rows are laid out.
  for (const char* name : {"x", "y"}) Add({name});
  QApplication::processEvents();
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_TRUE(shown(0));
  EXPECT_EQ(list->Count(), 102);
  EXPECT_EQ(list->selectedItems().size(), 2);
  EXPECT_TRUE(list->Selected(50) && list->Selected(60));

  // With no rows added since the last layout, the caret scrolls at once.
  bar->setValue(bar->maximum());
  list->SetItemIndex(0);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(FileListTest, DeleteAllAsksThenLeavesOnlyThePlaceholder) {
  Add({"a", "b"});
  answers = {BoxResult::No};
  form->Deleteall1->trigger();
  ExpectList({drive.Win("a"), drive.Win("b")}, false);
  form->Deleteall1->trigger();
  ExpectList({kPlaceholder}, true);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Do you want to delete all item(s) from the file list?");
  EXPECT_EQ(boxes[1].title, "Confirmation");
  EXPECT_EQ(boxes[1].icon, BoxIcon::Question);
}

TEST_F(FileListTest, DeleteKeyRunsDeleteSelectedButAsksNothingOnThePlaceholder) {
  auto pressDelete = [&](Qt::KeyboardModifiers modifiers) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, modifiers);
    QApplication::sendEvent(form->ListBox1, &key);
  };
  pressDelete(Qt::NoModifier);
  EXPECT_TRUE(boxes.empty());
  ExpectList({kPlaceholder}, true);

  Add({"a", "b", "c"});
  form->ListBox1->item(1)->setSelected(true);
  pressDelete(Qt::ShiftModifier);  // modifiers are not looked at
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Do you want to delete the selected item(s) from the file list?");
  ExpectList({drive.Win("a"), drive.Win("c")}, false);
}

struct LoadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> entries;
  bool placeholderState;
};

TEST_F(FileListTest, LoadReplacesTheListWithTheFilesLines) {
  const std::string ph = kPlaceholder;
  const LoadCase cases[] = {
      {"CR LF", "C:\\a.htm\r\nC:\\b.htm\r\n", {"C:\\a.htm", "C:\\b.htm"}, false},
      {"LF, no end on the last line", "C:\\a.htm\nC:\\b.htm", {"C:\\a.htm", "C:\\b.htm"}, false},
      {"CR", "C:\\a.htm\rC:\\b.htm\r", {"C:\\a.htm", "C:\\b.htm"}, false},
      {"empty line and blanks kept", "a\r\n\r\n b \r\n", {"a", "", " b "}, false},
      {"NUL ends the text", "a\r\nb\0c\r\nd\r\n"s, {"a", "b"}, false},
      {"no lines", "", {ph}, true},
      {"NUL first", "\0a\r\n"s, {ph}, true},
      // Host paths are listed as dropped files are; Windows-style entries,
      // relative ones and "//" names stay as written.
      {"host paths",
       drive.Host("s/a.htm") + "\r\n" + drive.Win("a.htm") + "\r\nrel/b.htm\r\n//h/c\r\n",
       {drive.Win("s/a.htm"), drive.Win("a.htm"), "rel/b.htm", "//h/c"},
       false},
      {"placeholder first", ph + "\r\nC:\\a.htm\r\n", {ph, "C:\\a.htm"}, true},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Add({"old"});
    drive.Write("in.list", c.bytes);
    choices.push_back(std::vector<std::string>{drive.Host("in.list")});
    form->Loadfilelist1->trigger();
    ExpectList(c.entries, c.placeholderState);
  }
  EXPECT_EQ(dialogs.back().filter, "Filename Lists (*.list)|*.list|All Files (*.*)|*.*");
  EXPECT_FALSE(dialogs.back().multiSelect);

  // After a list whose first line is the placeholder, the next add clears it all.
  Add({"new"});
  ExpectList({drive.Win("new")}, false);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FileListTest, SavedListLoadsBackAndAFailedLoadLeavesTheList) {
  form->Savefilelistas1->trigger();  // cancelled: nothing written
  EXPECT_TRUE(drive.List().empty());
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, vcl::DialogKind::Save);
  EXPECT_EQ(dialogs[0].defaultExt, "list");

  choices.push_back(std::vector<std::string>{drive.Host("empty.list")});
  form->Savefilelistas1->trigger();
  EXPECT_EQ(drive.Read("empty.list"), std::string(kPlaceholder) + "\r\n");

  Add({"a b.htm", "c&d.php"});
  choices.push_back(std::vector<std::string>{drive.Host("two.list")});
  form->Savefilelistas1->trigger();
  EXPECT_EQ(drive.Read("two.list"), drive.Win("a b.htm") + "\r\n" + drive.Win("c&d.php") + "\r\n");

  form->Deleteall1->trigger();
  choices.push_back(std::vector<std::string>{drive.Host("two.list")});
  form->Loadfilelist1->trigger();
  ExpectList({drive.Win("a b.htm"), drive.Win("c&d.php")}, false);

  choices.push_back(std::vector<std::string>{drive.Host("empty.list")});
  form->Loadfilelist1->trigger();
  ExpectList({kPlaceholder}, true);

  // A file that cannot be read goes to the default error report.
  Add({"kept"});
  boxes.clear();
  choices.push_back(std::vector<std::string>{drive.Host("none.list")});
  form->Loadfilelist1->trigger();
  ExpectList({drive.Win("kept")}, false);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Trimwell");
  EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
  EXPECT_EQ(boxes[0].buttons, vcl::BoxButtons::Ok);
  EXPECT_EQ(boxes[0].text.rfind("Cannot open file \"" + drive.Win("none.list") + "\". ", 0), 0u)
      << boxes[0].text;
}

// A name refused for a link that another user planted says so, naming the
// link: dropped (the next name still follows), chosen to add (the others
// chosen are added), or chosen as a list to load (the list stays).
TEST_F(FileListTest, ARefusedNameSaysWhyAndNamesTheLink) {
  std::filesystem::create_directory(drive.Host("real"));
  ASSERT_EQ(symlink("real", drive.Host("link").c_str()), 0);
  ASSERT_EQ(lchown(drive.Host("link").c_str(), kNobody, kNobody), 0);
  const std::string why =
      "the symbolic link \"" + drive.Host("link") + "\" belongs to another user than its target";

  Drop({drive.Host("link/a.htm"), drive.Host("b.htm")});
  ExpectList({drive.Win("b.htm")}, false);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "The dropped file " + drive.Host("link/a.htm") + " cannot be added: " + why + ".");

  choices.push_back(std::vector<std::string>{drive.Host("c.htm"), drive.Host("link/d.htm")});
  form->Files1->trigger();
  ExpectList({drive.Win("b.htm"), drive.Win("c.htm")}, false);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Cannot add file \"" + drive.Host("link/d.htm") + "\": " + why + ".");
  EXPECT_EQ(boxes[1].icon, BoxIcon::Error);

  choices.push_back(std::vector<std::string>{drive.Host("link/in.list")});
  form->Loadfilelist1->trigger();
  ExpectList({drive.Win("b.htm"), drive.Win("c.htm")}, false);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].text, "Cannot open file \"" + drive.Host("link/in.list") + "\": " + why + ".");
}

// Where an entry is cut at the list's edge, the pointer resting on it shows
// it whole; on an entry that fits, the hint names the caret's entry.
TEST_F(FileListTest, HintNamesACutEntryWholeUnderThePointer) {
  const std::string longName = std::string(120, 'x') + ".htm";
  Add({"a.htm", longName, "b.htm"});
  form->ListBox1->SetItemIndex(2);
  QApplication::processEvents();
  ASSERT_TRUE(form->ListBox1->EntryCut(1));
  ASSERT_FALSE(form->ListBox1->EntryCut(0));
  QWidget* viewport = form->ListBox1->viewport();
  auto hintOver = [&](int row) {
    QPoint at = form->ListBox1->visualRect(form->ListBox1->model()->index(row, 0)).center();
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    return form->ListBox1->toolTip().toStdString();
  };
  EXPECT_EQ(hintOver(1), drive.Win(longName));
  EXPECT_EQ(hintOver(0), drive.Win("b.htm"));
}

TEST_F(FileListTest, HintShowsTheCaretsEntryAndKeepsItOverThePlaceholder) {
  QWidget* viewport = form->ListBox1->viewport();
  auto moveMouse = [&] {
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
  };
  Add({"a.htm", "b.htm"});
  form->ListBox1->SetItemIndex(1);
  moveMouse();
  EXPECT_EQ(form->ListBox1->toolTip().toStdString(), drive.Win("b.htm"));

  // The hint shows when the pointer rests over the list.
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(viewport, &help);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text().toStdString(), drive.Win("b.htm"));
  QToolTip::hideText();

  form->Deleteall1->trigger();
  moveMouse();
  EXPECT_EQ(form->ListBox1->toolTip().toStdString(), drive.Win("b.htm"));
}

// Names are shown as they are: markup, entities and runs of blanks in a name
// are its characters, not formatting.
TEST_F(FileListTest, HintShowsNamesAsPlainText) {
  QWidget* viewport = form->ListBox1->viewport();
  for (const char* name : {"<b>x</b>.htm", "<i>a&amp;b</i>  c.htm", "a <br> b.htm"}) {
    SCOPED_TRACE(name);
    form->ShowPlaceholder();
    Add({name});
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &help);
    ASSERT_TRUE(QToolTip::isVisible());
    // What the tooltip shows: its text as it reads when drawn.
    QString shown = QToolTip::text();
    if (Qt::mightBeRichText(shown)) {
      QTextDocument document;
      document.setHtml(shown);
      shown = document.toPlainText();
    }
    EXPECT_EQ(shown.toStdString(), drive.Win(name));
    QToolTip::hideText();
  }
}

}  // namespace
}  // namespace trimwell::test
