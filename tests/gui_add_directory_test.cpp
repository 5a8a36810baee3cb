// The Add Directory dialog over a real main window: settings restored and
// written back, the search it runs and the matches it appends, STOP, Escape,
// Enter and the close box while it searches (and the paced dispatching that
// lets them through), and a settings file that cannot be written.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "forms/dir.h"
#include "gui_fixture.h"
#include "platform/drives/current_folder.h"
#include "private_mounts.h"
#include "support/event_loop.h"

namespace trimwell::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultMasks = "*.*htm*;*.*asp*;*.*php*;*.cfm";

class AddDirectoryTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    platform::ResetCurrentDirectories();
    // The settings live in the test's own folder, not beside the test program.
    form->SettingsIni = std::make_unique<SettingsIni>(drive.Win("settings.ini"));
    for (const char* folder : {"site/a/b", "site;old", "old"})
      fs::create_directories(drive.Host(folder));
    for (const char* file : {"site/index.htm", "site/about.php", "site/style.css", "site/a/x.htm",
                             "site/a/notes.txt", "site/a/b/y.cfm", "site;old/p.htm", "old/q.htm"})
      drive.Write(file, "  <p>\n");
  }
  void TearDown() override {
    delete dialog.data();
    MainWindowTest::TearDown();
    platform::ResetCurrentDirectories();
  }

  // Opens a new dialog as the menu command does, but without waiting in it.
  TDF* Open() {
    DF = new TDF(form.get());
    dialog = DF;
    DF->show();
    QApplication::processEvents();
    return DF;
  }
  // Whether the dialog has closed and freed itself.
  // Clicks Add and lets it run.
  void ClickAdd() {
    dialog->BitBtn1->click();
    QApplication::processEvents();
  }
  bool Closed() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return dialog.isNull();
  }

  static void Key(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
  }

  // Runs `action` once the search has dispatched pending events `after`
  // times, as a key press or click arriving while the search works.
  void DuringSearch(int after, std::function<void()> action) {
    dispatches = 0;
    dialog->FileSearch1->ProcessMessages = [this, after, action] {
      if (++dispatches == after) QTimer::singleShot(0, dialog, action);
      vcl::Application::ProcessMessages();
    };
  }

  std::string Settings() { return drive.Read("settings.ini"); }
  std::vector<std::string> Paths(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& n : names) paths.push_back(drive.Win(n));
    return paths;
  }

  QPointer<TDF> dialog;
  int dispatches = 0;
};

TEST_F(AddDirectoryTest, WithoutSettingsShowsDefaultsAndCancelWritesNothing) {
  platform::SetCurrentDirectory(drive.Win("site"));
  Open();
  EXPECT_EQ(dialog->windowTitle(), "Add Directory...");
  EXPECT_EQ(dialog->size(), QSize(282, 296));
  EXPECT_EQ(dialog->NewDirectoryListBox1->Directory(), drive.Win("site"));
  EXPECT_EQ(dialog->NewDriveComboBox1->currentText().left(3), "T: ");
  EXPECT_EQ(dialog->Edit1->Text(), kDefaultMasks);
  EXPECT_TRUE(dialog->CheckBox1->Checked());
  EXPECT_EQ(QApplication::focusWidget(), dialog->NewDriveComboBox1);
  // Every caption shows whole in the font the system has (the one the dialog
  // was laid out for is seldom there), and no control covers another or
  // leaves the dialog.
  const std::vector<QWidget*> controls = {dialog->NewDriveComboBox1,
                                          dialog->NewDirectoryListBox1,
                                          dialog->Label1,
                                          dialog->Edit1,
                                          dialog->CheckBox1,
                                          dialog->BitBtn1,
                                          dialog->BitBtn2};
  for (size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(controls[i]->metaObject()->className());
    EXPECT_TRUE(dialog->rect().contains(controls[i]->geometry()));
    for (size_t j = i + 1; j < controls.size(); ++j)
      EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()));
  }
  EXPECT_GE(dialog->Label1->width(), dialog->Label1->sizeHint().width());
  EXPECT_GE(dialog->CheckBox1->width(), dialog->CheckBox1->sizeHint().width());

  dialog->BitBtn2->click();
  EXPECT_TRUE(Closed());
  EXPECT_FALSE(fs::exists(drive.Host("settings.ini")));
  ExpectList({kPlaceholder}, true);
}

TEST_F(AddDirectoryTest, CaptionsShowWholeInTheFontAtHand) {
  // The sans serif found here is wider than the font the layout was drawn
  // for: the caption and the box grow to their text, the mask edit gives way
  // on its left and keeps its right edge.
  Open();
  const vcl::Label* label = dialog->Label1;
  EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
  EXPECT_LT(label->geometry().right(), dialog->Edit1->x());
  EXPECT_EQ(dialog->Edit1->geometry().right(), 272);
  EXPECT_GE(dialog->CheckBox1->width(), dialog->CheckBox1->sizeHint().width());
  EXPECT_TRUE(dialog->rect().contains(dialog->CheckBox1->geometry()));
}

TEST_F(AddDirectoryTest, RestoresTheSettingsAndWritesEachChangeAtOnce) {
  const std::string stored = "[Options]\r\nDirectory=" + drive.Win("site") +
                             "\r\nFileMask=*.htm;*.php\r\nSubDirectories=false\r\n";
  drive.Write("settings.ini", stored);
  Open();
  EXPECT_EQ(dialog->NewDirectoryListBox1->Directory(), drive.Win("site"));
  EXPECT_EQ(dialog->Edit1->Text(), "*.htm;*.php");
  EXPECT_TRUE(dialog->CheckBox1->Checked()) << "only \"False\" unchecks the box";
  EXPECT_EQ(Settings(), stored) << "restoring writes back the same values only";

  dialog->Edit1->setFocus();
  dialog->Edit1->end(false);
  Key(dialog->Edit1, Qt::Key_Semicolon, ";");
  EXPECT_NE(Settings().find("FileMask=*.htm;*.php;\r\n"), std::string::npos) << Settings();
  Key(dialog->Edit1, Qt::Key_Asterisk, "*");
  EXPECT_NE(Settings().find("FileMask=*.htm;*.php;*\r\n"), std::string::npos) << Settings();
  dialog->CheckBox1->click();
  EXPECT_NE(Settings().find("SubDirectories=False\r\n"), std::string::npos) << Settings();
  dialog->NewDirectoryListBox1->SetDirectory(drive.Win("site\\a"));
  EXPECT_NE(Settings().find("Directory=" + drive.Win("site\\a") + "\r\n"), std::string::npos);

  // The next dialog comes back with all of it; an emptied mask reads as absent.
  dialog->Edit1->clear();
  dialog->BitBtn2->click();
  ASSERT_TRUE(Closed());
  Open();
  EXPECT_EQ(dialog->NewDirectoryListBox1->Directory(), drive.Win("site\\a"));
  EXPECT_EQ(dialog->Edit1->Text(), kDefaultMasks);
  EXPECT_FALSE(dialog->CheckBox1->Checked());
}

TEST_F(AddDirectoryTest, StoredFolderThatIsGoneOrHasBlanksAtItsEnds) {
  fs::create_directories(drive.Host(" site "));
  struct Case {
    const char* stored;
    const char* shown;  // the list's folder, and what the file holds afterwards
  } cases[] = {
      {"gone", "site"},      // a folder that no longer exists: the list stays
      {" site ", " site "},  // blanks at both ends survive the file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    platform::SetCurrentDirectory(drive.Win("site"));
    drive.Write("settings.ini", "");
    form->SettingsIni->WriteString("Options", "Directory", drive.Win(c.stored));
    Open();
    EXPECT_EQ(dialog->NewDirectoryListBox1->Directory(), drive.Win(c.shown));
    EXPECT_EQ(form->SettingsIni->ReadString("Options", "Directory", ""), drive.Win(c.shown));
    dialog->BitBtn2->click();
    ASSERT_TRUE(Closed());
  }
}

// Values that would come back changed are not used, and stay in the file as
// they are: a folder read back at the longest length a setting gives may be
// cut (here to the name of another folder, whose files Add would take), and
// a mask that is not UTF-8 cannot stand in the edit as its bytes.
TEST_F(AddDirectoryTest, StoredValuesThatWouldComeBackChangedStayUnused) {
  std::string parent = "site";
  while (drive.Win(parent).size() < 1900) parent += "/" + std::string(200, 'd');
  const std::string cut = parent + "/" + std::string(2046 - drive.Win(parent).size(), 'e');
  const std::string whole = cut + "eeee";
  ASSERT_EQ(drive.Win(cut).size(), 2047u);
  fs::create_directories(drive.Host(whole));
  fs::create_directories(drive.Host(cut));
  drive.Write(cut + "/other.htm", "<p>\n");
  const std::string stored = "[Options]\r\nDirectory=" + drive.Win(whole) +
                             "\r\nFileMask=caf\xE9*.htm\r\nSubDirectories=False\r\n";
  drive.Write("settings.ini", stored);
  platform::SetCurrentDirectory(drive.Win("old"));
  Open();
  EXPECT_EQ(dialog->NewDirectoryListBox1->Directory(), drive.Win("old"));
  EXPECT_EQ(dialog->Edit1->Text(), kDefaultMasks);
  EXPECT_EQ(Settings(), stored);
  EXPECT_TRUE(boxes.empty());
  ClickAdd();
  EXPECT_TRUE(Closed());
  ExpectList({drive.Win("old\\q.htm")}, false);
}

TEST_F(AddDirectoryTest, AddAppendsEveryMatchInSearchOrderAndCloses) {
  struct Case {
    const char* folder;
    const char* masks;
    bool subfolders;
    std::vector<std::string> added;
  } cases[] = {
      {"site",
       kDefaultMasks,
       true,
       {"site/index.htm", "site/a/x.htm", "site/about.php", "site/a/b/y.cfm"}},
      {"site", kDefaultMasks, false, {"site/index.htm", "site/about.php"}},
      {"site",
       "*.htm;a\\*.txt;*.cfm",
       true,
       {"site/index.htm", "site/a/x.htm", "site/a/notes.txt", "site/a/b/y.cfm"}},
      {"site", "", true, {}},  // only the folder: the walk finds nothing
      // Each mask searches anew: a file two masks match is added twice.
      {"site", "*.htm;*.*htm*", false, {"site/index.htm", "site/index.htm"}},
      // The folder is taken whole: ";" in its name splits nothing.
      {"site;old", "*.htm", true, {"site;old/p.htm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " " + c.masks);
    form->ShowPlaceholder();
    platform::SetCurrentDirectory(drive.Win(c.folder));
    Open();
    dialog->Edit1->SetText(c.masks);
    dialog->CheckBox1->SetChecked(c.subfolders);
    ClickAdd();
    EXPECT_TRUE(Closed());
    if (c.added.empty())
      ExpectList({kPlaceholder}, true);
    else
      ExpectList(Paths(c.added), false);
  }
}

TEST_F(AddDirectoryTest, DriveRootGetsNoSecondSeparator) {
  platform::SetCurrentDirectory(drive.Win(""));
  Open();
  ASSERT_EQ(dialog->NewDirectoryListBox1->Directory(), "T:\\");
  dialog->Edit1->SetText("*.htm");
  dialog->CheckBox1->SetChecked(false);
  TFileSearch* search = dialog->FileSearch1.get();
  std::string folder;
  search->OnChangeFolder = [&](std::string fullpath, TSearchRec) { folder = fullpath; };
  ClickAdd();
  EXPECT_EQ(folder, "T:\\");
  ExpectList({kPlaceholder}, true);
  drive.Write("top.htm", "<p>\n");
  Open();
  dialog->Edit1->SetText("*.htm");
  dialog->CheckBox1->SetChecked(false);
  ClickAdd();
  ExpectList({"T:\\top.htm"}, false);
}

TEST_F(AddDirectoryTest, MaskTextOverTheLimitIsRefusedAndTheDialogStays) {
  platform::SetCurrentDirectory(drive.Win("site"));
  Open();
  const std::string masks = "*.htm;" + std::string(250, 'x');  // 256 characters
  dialog->Edit1->SetText(masks);
  ClickAdd();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("255"), std::string::npos) << boxes[0].text;
  EXPECT_FALSE(Closed());
  EXPECT_TRUE(dialog->BitBtn1->isEnabled());
  ExpectList({kPlaceholder}, true);

  dialog->Edit1->SetText(masks.substr(0, 255));  // at the limit it searches
  ClickAdd();
  EXPECT_TRUE(Closed());
  ExpectList(Paths({"site/index.htm", "site/a/x.htm"}), false);
}

// A folder that cannot be read gives no match; that is told, not taken for a
// folder without matches, and the dialog stays for another folder. Reading is
// refused to user nobody (uid 65534), whom the process becomes for the click.
TEST_F(AddDirectoryTest, FolderThatCannotBeReadIsToldAndTheDialogStays) {
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(chmod(drive.root().c_str(), 0711), 0);
  fs::create_directories(drive.Host("locked"));
  drive.Write("locked/in.htm", "<p>\n");
  ASSERT_EQ(chmod(drive.Host("locked").c_str(), 0711), 0);  // others may enter, not read
  struct Case {
    const char* folder;
    bool asNobody;
    const char* why;
  } cases[] = {
      {"locked", true, "it cannot be read"},
      {"old", false, "it does not exist"},  // removed after the dialog showed it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    boxes.clear();
    platform::SetCurrentDirectory(drive.Win(c.folder));
    Open();
    if (c.asNobody) {
      ASSERT_EQ(seteuid(kNobody), 0);
    } else {
      fs::remove_all(drive.Host(c.folder));
    }
    ClickAdd();
    ASSERT_EQ(seteuid(0), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "The folder " + drive.Win(c.folder) + " cannot be searched: " + c.why + ".");
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(dialog->BitBtn1->isEnabled());
    EXPECT_EQ(dialog->BitBtn2->Caption(), "Cancel");
    ExpectList({kPlaceholder}, true);
    dialog->BitBtn2->click();
    EXPECT_TRUE(Closed());
  }
}

TEST_F(AddDirectoryTest, StopEndsTheSearchWithAPrefixOfItsMatches) {
  const std::vector<std::string> all =
      Paths({"site/index.htm", "site/a/x.htm", "site/about.php", "site/a/b/y.cfm"});
  // STOP clicked at each point of the search leaves a prefix of the full list.
  for (int after = 1;; ++after) {
    SCOPED_TRACE(after);
    form->ShowPlaceholder();
    platform::SetCurrentDirectory(drive.Win("site"));
    Open();
    bool stopShown = false;
    DuringSearch(after, [&] {
      stopShown = dialog->BitBtn2->Caption() == "STOP" && dialog->BitBtn2->font().bold() &&
                  !dialog->BitBtn1->isEnabled();
      dialog->BitBtn2->click();
    });
    ClickAdd();
    EXPECT_TRUE(Closed());
    std::vector<std::string> added;
    if (!form->PlaceholderShown()) added = Entries();
    ASSERT_LE(added.size(), all.size());
    EXPECT_EQ(added, std::vector<std::string>(all.begin(), all.begin() + added.size()));
    if (dispatches < after) {  // the search ended before the click was due
      EXPECT_EQ(added, all);
      break;
    }
    EXPECT_TRUE(stopShown);
  }

  // The first match lies in a sub-folder: STOP at the first chance adds nothing.
  form->ShowPlaceholder();
  Open();
  dialog->Edit1->SetText("*.cfm");
  DuringSearch(1, [&] { dialog->BitBtn2->click(); });
  ClickAdd();
  EXPECT_TRUE(Closed());
  ExpectList({kPlaceholder}, true);
}

TEST_F(AddDirectoryTest, ItsOwnDispatchLetsAQueuedStopThroughAtTheFirstChance) {
  // A click waiting in the queue when Add starts: the search's first dispatch
  // (after the first match) delivers it, however short the search.
  platform::SetCurrentDirectory(drive.Win("site"));
  Open();
  QWidget* stop = dialog->BitBtn2;
  const QPointF at = QRectF(stop->rect()).center();
  for (auto [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                               {QEvent::MouseButtonRelease, Qt::NoButton}})
    QApplication::postEvent(stop, new QMouseEvent(type, at, stop->mapToGlobal(at), Qt::LeftButton,
                                                  buttons, Qt::NoModifier));
  ClickAdd();
  EXPECT_TRUE(Closed());
  ExpectList(Paths({"site/index.htm"}), false);
}

// With the mouse, as a person clicks: Add, then STOP while the search runs.
// The STOP click reaches STOP, though Add's own click is still being
// delivered while the search lets events through.
TEST_F(AddDirectoryTest, MouseClickOnStopDuringAMouseStartedSearchStopsIt) {
  platform::SetCurrentDirectory(drive.Win("site"));
  Open();
  QWindow* window = dialog->windowHandle();
  auto centre = [&](QWidget* button) { return button->geometry().center(); };
  DuringSearch(2, [&] { QTest::mouseClick(window, Qt::LeftButton, {}, centre(dialog->BitBtn2)); });
  QTest::mouseClick(window, Qt::LeftButton, {}, centre(dialog->BitBtn1));
  QApplication::processEvents();
  EXPECT_TRUE(Closed());
  EXPECT_LT(Entries().size(), 4u) << "the search ran to its end";
}

TEST_F(AddDirectoryTest, EscapeStopsButTheCloseBoxWaitsForTheSearch) {
  platform::SetCurrentDirectory(drive.Win("site"));
  Open();
  DuringSearch(2, [&] { Key(dialog, Qt::Key_Escape); });
  ClickAdd();
  EXPECT_TRUE(Closed());
  EXPECT_LT(Entries().size(), 4u);

  form->ShowPlaceholder();
  Open();
  bool visibleAfterClose = false;
  DuringSearch(2, [&] {
    QCloseEvent close;
    QApplication::sendEvent(dialog, &close);
    visibleAfterClose = dialog->isVisible() && dialog->Searching();
  });
  ClickAdd();
  EXPECT_TRUE(visibleAfterClose);
  EXPECT_TRUE(Closed());
  ExpectList(Paths({"site/index.htm", "site/a/x.htm", "site/about.php", "site/a/b/y.cfm"}), false);
}

// Add pressed with Space leaves the keyboard focus on STOP (the focus moves
// off the disabled Add button): Enter there, or anywhere in the dialog, lets
// the search run on. Only STOP's click, Escape and the close box end it.
TEST_F(AddDirectoryTest, EnterDuringTheSearchLetsItRunToItsEnd) {
  const std::vector<std::string> all =
      Paths({"site/index.htm", "site/a/x.htm", "site/about.php", "site/a/b/y.cfm"});
  struct Case {
    const char* where;
    std::function<QWidget*()> target;
  } cases[] = {
      {"where the focus went", [] { return QApplication::focusWidget(); }},
      {"STOP", [this] { return dialog->BitBtn2; }},
      {"the mask edit", [this] { return dialog->Edit1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    form->ShowPlaceholder();
    platform::SetCurrentDirectory(drive.Win("site"));
    Open();
    dialog->BitBtn1->setFocus();
    bool entered = false;
    DuringSearch(2, [&] {
      QWidget* target = c.target();
      ASSERT_NE(target, nullptr);
      target->setFocus();
      Key(target, Qt::Key_Return, "\r");
      Key(target, Qt::Key_Enter, "\r");
      entered = true;
    });
    Key(dialog->BitBtn1, Qt::Key_Space, " ");
    QApplication::processEvents();
    EXPECT_TRUE(entered);
    EXPECT_TRUE(Closed());
    ExpectList(all, false);
  }
}

TEST_F(AddDirectoryTest, EnterOnTheListOpensTheFolderInsteadOfSearching) {
  platform::SetCurrentDirectory(drive.Win("site"));
  Open();
  TNewDirectoryListBox* list = dialog->NewDirectoryListBox1;
  list->setFocus();
  int row = -1;
  for (int i = 0; i < list->Count(); ++i)
    if (list->Item(i) == "a") row = i;
  ASSERT_GE(row, 0);
  list->SetItemIndex(row);
  Key(list, Qt::Key_Return, "\r");
  QApplication::processEvents();  // an Add it clicked would run now
  EXPECT_EQ(list->Directory(), drive.Win("site\\a"));
  EXPECT_FALSE(Closed());
  ExpectList({kPlaceholder}, true);

  // Enter in the mask edit is the Add button's.
  dialog->Edit1->setFocus();
  Key(dialog->Edit1, Qt::Key_Return, "\r");
  QApplication::processEvents();
  EXPECT_TRUE(Closed());
  ExpectList(Paths({"site/a/x.htm", "site/a/b/y.cfm"}), false);
}

TEST_F(AddDirectoryTest, MenuCommandShowsANewDialogEachTime) {
  platform::SetCurrentDirectory(drive.Win("site"));
  for (int round = 0; round < 2; ++round) {
    QPointer<TDF> shown;
    QTimer::singleShot(0, [&] {
      shown = DF;
      ASSERT_TRUE(shown && shown->isVisible());
      shown->BitBtn1->click();
    });
    form->Directory1->trigger();
    EXPECT_TRUE(shown.isNull() ||
                (QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete), shown.isNull()));
    EXPECT_EQ(DF, nullptr);
  }
  EXPECT_EQ(Entries().size(), 8u) << "each Add appended the four matches";
}

// A window system that lets a click on the main window take the focus from
// the dialog (as a Wayland compositor does) gets it handed back: Escape,
// pressed next, still closes the dialog.
TEST_F(AddDirectoryTest, KeepsTheKeyboardWhenTheMainWindowIsActivated) {
  QPointer<TDF> shown;
  QWindow* dialogWindow = nullptr;
  QWindow* focusAfter = nullptr;
  bool openAfterEscape = false;
  QTimer::singleShot(0, [&] {
    shown = DF;
    ASSERT_TRUE(shown && shown->isVisible());
    dialogWindow = shown->windowHandle();
    EXPECT_EQ(dialogWindow->transientParent(), form->windowHandle());
    form->activateWindow();
    // The main window may have the focus for too short a time to be seen
    // here; the focus checked is the one after the second wait.
    static_cast<void>(QTest::qWaitFor(
        [&] { return QGuiApplication::focusWindow() == form->windowHandle(); }, 2000));
    static_cast<void>(RunUntil([&] { return QGuiApplication::focusWindow() == dialogWindow; }));
    focusAfter = QGuiApplication::focusWindow();
    QTest::keyClick(focusAfter, Qt::Key_Escape);
    // A dialog still open after Escape is closed here, so that the test ends.
    QTimer::singleShot(0, [&] {
      openAfterEscape = shown && shown->isVisible();
      if (openAfterEscape) shown->reject();
    });
  });
  form->Directory1->trigger();
  EXPECT_EQ(focusAfter, dialogWindow);
  EXPECT_FALSE(openAfterEscape);
}

TEST_F(AddDirectoryTest, UnwritableSettingsShowTheMessageAndKeepTheValue) {
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  drive.Write("settings.ini", "[Options]\r\nSubDirectories=True\r\n");
  const std::string host = drive.root();
  ASSERT_EQ(mount(host.c_str(), host.c_str(), nullptr, MS_BIND, nullptr), 0);
  ASSERT_EQ(mount(nullptr, host.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
  platform::SetCurrentDirectory(drive.Win("site"));
  Open();
  EXPECT_TRUE(boxes.empty()) << "restoring the same values writes nothing";
  dialog->Edit1->setFocus();
  dialog->Edit1->end(false);
  Key(dialog->Edit1, Qt::Key_Semicolon, ";");
  dialog->CheckBox1->click();
  ASSERT_EQ(boxes.size(), 2u) << "one message per change";
  for (const vcl::BoxRequest& box : boxes) {
    EXPECT_EQ(box.text, "Unable to write to " + drive.Win("settings.ini"));
    EXPECT_EQ(box.icon, vcl::BoxIcon::Error);
  }
  EXPECT_EQ(dialog->Edit1->Text(), std::string(kDefaultMasks) + ";");
  EXPECT_FALSE(dialog->CheckBox1->Checked());
  EXPECT_EQ(Settings(), "[Options]\r\nSubDirectories=True\r\n");
  umount(host.c_str());
}

}  // namespace
}  // namespace trimwell::test
