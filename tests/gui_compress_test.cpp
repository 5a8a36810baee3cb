// "Compress All" in the main window: the batch run over the file list while
// the window stays usable, with files dropped and entries deleted mid-run.
#include <QKeyEvent>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

#include "gui_fixture.h"
#include "support/event_loop.h"

namespace trimwell::test {
namespace {

using vcl::BoxIcon;
using vcl::BoxResult;

const char* kQuestion =
    "Please click \"Yes\", if you are sure all files you want to compress are HTML based files "
    "(HTML, ASP, PHP, etc.).\rA non-HTML file (Image Files, Word Documents, etc.) will be "
    "damaged.";

// Fires whenever the run lets events through: records each new status text
// and calls `onStatus` with it, so a test acts at a chosen point of the run.
class RunWatcher {
 public:
  RunWatcher(TMain& form, std::function<void(const std::string&)> onStatus)
      : form_(form), onStatus_(std::move(onStatus)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      std::string status = form_.Panel2->Caption();
      if (!statuses.empty() && statuses.back() == status) return;
      statuses.push_back(status);
      if (onStatus_) onStatus_(status);
    });
    timer_.start(0);
  }

  std::vector<std::string> statuses;

 private:
  TMain& form_;
  std::function<void(const std::string&)> onStatus_;
  QTimer timer_;
};

// Whether the list's view shows the row whole.
bool RowInView(vcl::ListBox& list, int row) {
  const QRect rect = list.visualRect(list.model()->index(row, 0));
  return rect.isValid() && rect.top() >= 0 && rect.bottom() < list.viewport()->height();
}

// What the window last painted: the status text, the bar's position, and the
// caret's row with whether the list's view showed it whole.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(TMain& form) : form_(form) {
    form.Panel2->installEventFilter(this);
    form.ProgressBar1->installEventFilter(this);
    form.ListBox1->viewport()->installEventFilter(this);
  }

  std::string status;
  int barPosition = -1;
  int caretRow = -1;
  bool caretInView = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    if (watched == form_.Panel2) status = form_.Panel2->text().toStdString();
    if (watched == form_.ProgressBar1) barPosition = form_.ProgressBar1->value();
    if (watched == form_.ListBox1->viewport()) {
      caretRow = form_.ListBox1->ItemIndex();
      caretInView = RowInView(*form_.ListBox1, caretRow);
    }
    return false;
  }

 private:
  TMain& form_;
};

class CompressAllTest : public MainWindowTest {
 protected:
  void Run() {
    ASSERT_TRUE(form->SpeedButton3->isEnabled());
    form->SpeedButton3->click();
  }
  const vcl::BoxRequest& LastBox() const { return boxes.back(); }
};

const std::string kLoose = "   <p>\r\n\r\n\t  text\r\n";  // 19 bytes
const std::string kTight = "<p>\r\ntext\r\n";             // 11 bytes

TEST_F(CompressAllTest, AnsweringNoChangesNothing) {
  drive.Write("a.htm", kLoose);
  Add({"a.htm"});
  answers = {BoxResult::No};
  Run();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kQuestion);
  EXPECT_EQ(boxes[0].title, "Confirmation");
  EXPECT_EQ(boxes[0].icon, BoxIcon::Question);
  EXPECT_EQ(drive.Read("a.htm"), kLoose);
  EXPECT_EQ(form->Panel2->Caption(), "Ready");
}

TEST_F(CompressAllTest, AFileDroppedDuringTheRunIsCompactedInTheSameRun) {
  drive.Write("a.htm", kLoose);
  drive.Write("b.php", kLoose + kLoose);
  Add({"a.htm", "missing.htm"});
  RunWatcher watcher(*form, [&](const std::string& status) {
    if (status == "1/2") Drop({drive.Host("b.php")});
  });
  Run();

  EXPECT_EQ(watcher.statuses, (std::vector<std::string>{"1/2", "2/3", "3/3"}));
  EXPECT_EQ(drive.Read("a.htm"), kTight);
  EXPECT_EQ(drive.Read("b.php"), kTight + kTight);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(LastBox().title, "Compression Report");
  EXPECT_EQ(LastBox().icon, BoxIcon::None);
  EXPECT_EQ(LastBox().buttons, vcl::BoxButtons::Ok);
  EXPECT_EQ(LastBox().text,
            "Total old size: 57 bytes\rTotal new size: 33 bytes\r"
            "Compression percentage: 42%");
  EXPECT_EQ(form->Panel2->Caption(), "Ready");
  EXPECT_EQ(form->ProgressBar1->Position(), 0);
  EXPECT_EQ(form->ListBox1->ItemIndex(), 2);  // the caret stays on the last entry
  ExpectList({drive.Win("a.htm"), drive.Win("missing.htm"), drive.Win("b.php")}, false);
}

// Names need not be UTF-8: a file named in Latin-1, dropped from a file
// manager, is listed by its own bytes, shown with a replacement glyph for
// the byte that is no character, and compacted. A read-only one beside it
// counts 0 and, as any file that cannot be rewritten, shows no message.
TEST_F(CompressAllTest, FilesNamedInLatin1AreDroppedShownAndCompacted) {
  const std::string name = "caf\xE9.html", readOnly = "na\xEFve.htm";
  drive.Write(name, kLoose);
  drive.Write(readOnly, kLoose, 0444);
  ASSERT_TRUE(FileUrl(drive.Host(name)).endsWith("/caf%E9.html"));
  Drop({drive.Host(name), drive.Host(readOnly)});
  ExpectList({drive.Win(name), drive.Win(readOnly)}, false);
  EXPECT_EQ(form->ListBox1->item(0)->text(),
            QString::fromStdString(drive.Win("caf")) + QChar::ReplacementCharacter + ".html");

  Run();
  EXPECT_EQ(drive.Read(name), kTight);
  EXPECT_EQ(drive.Read(readOnly), kLoose);
  ASSERT_EQ(boxes.size(), 2u);  // the question and the report
  EXPECT_EQ(LastBox().text,
            "Total old size: 19 bytes\rTotal new size: 11 bytes\rCompression percentage: 42%");
}

// A run over more entries than the list shows, in a window that paints no
// more often than its screen can show: whenever it paints, it shows the
// entry in hand in view with its status, and at the end what it shows is the
// end state, with the last entry scrolled into view for the report.
TEST_F(CompressAllTest, TheWindowShowsTheEntryInHandAndAtTheEndTheEndState) {
  constexpr int kEntries = 60;
  std::vector<std::string> names;
  for (int i = 0; i < kEntries; ++i) {
    names.push_back("p" + std::to_string(i) + ".htm");
    drive.Write(names.back(), kLoose);
  }
  Add(names);
  QApplication::processEvents();
  PaintRecorder painted(*form);
  ASSERT_FALSE(RowInView(*form->ListBox1, 29));

  bool paintedMidRun = false;
  RunWatcher watcher(*form, [&](const std::string& status) {
    if (status != "30/60") return;
    EXPECT_EQ(form->ListBox1->ItemIndex(), 29);
    // Events go on being dispatched until the window paints this state.
    paintedMidRun = RunUntil([&] {
      QApplication::processEvents();
      return painted.status == "30/60" && painted.caretRow == 29;
    });
    EXPECT_TRUE(painted.caretInView);
    EXPECT_EQ(painted.barPosition, form->ProgressBar1->value());
  });
  bool inViewAtReport = false;
  vcl::SetBoxAnswerer([&](const vcl::BoxRequest& box) {
    boxes.push_back(box);
    inViewAtReport = RowInView(*form->ListBox1, form->ListBox1->ItemIndex());
    return box.buttons == vcl::BoxButtons::Ok ? BoxResult::Ok : BoxResult::Yes;
  });
  Run();

  EXPECT_TRUE(paintedMidRun);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(LastBox().title, "Compression Report");
  EXPECT_TRUE(inViewAtReport);
  EXPECT_EQ(form->ListBox1->ItemIndex(), kEntries - 1);
  EXPECT_EQ(form->Panel2->Caption(), "Ready");
  EXPECT_EQ(form->ProgressBar1->Position(), 0);
  EXPECT_TRUE(RunUntil([&] {
    return painted.status == "Ready" && painted.barPosition == 0 &&
           painted.caretRow == kEntries - 1;
  }));
  EXPECT_TRUE(painted.caretInView);
  EXPECT_EQ(drive.Read(names.back()), kTight);
}

TEST_F(CompressAllTest, MissingFilesAndFoldersCountZero) {
  std::filesystem::create_directory(drive.Host("folder"));
  Add({"missing.htm", "folder"});
  Run();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(LastBox().text,
            "Total old size: 0 bytes\rTotal new size: 0 bytes\rCompression percentage: 0%");
  EXPECT_EQ(form->Panel2->Caption(), "Ready");
}

// Entries deleted while the run lets events through: the run stays on the
// entry in hand, wherever the deletion moved it, so no entry that stays in
// the list is passed over, and the report counts each file's own sizes
// before and after. An entry deleted while in hand is left as it was and
// counts nothing; the run goes on with the entry after it.
TEST_F(CompressAllTest, EntriesDeletedDuringTheRunSkipNoneAndCountEachFileWhole) {
  // b is ten times the others, so a size counted for the wrong file shows.
  std::string bigLoose, bigTight;
  for (int i = 0; i < 10; ++i) {
    bigLoose += kLoose;
    bigTight += kTight;
  }
  const std::vector<std::string> names = {"a.htm", "b.htm", "c.htm", "d.htm"};
  struct Case {
    const char* what;
    std::string at;            // the status at which the entries are deleted
    std::vector<int> deleted;  // their rows at that moment
    std::vector<std::string> statuses;
    std::vector<bool> compacted;  // a, b, c, d
    std::string report;
  } cases[] = {
      {"an entry before the one in hand",
       "2/4",
       {0},
       {"1/4", "2/4", "2/3", "3/3"},
       {true, true, true, true},
       "Total old size: 247 bytes\rTotal new size: 143 bytes\rCompression percentage: 42%"},
      {"the entry in hand",
       "2/4",
       {1},
       {"1/4", "2/4", "2/3", "3/3"},
       {true, false, true, true},
       "Total old size: 57 bytes\rTotal new size: 33 bytes\rCompression percentage: 42%"},
      {"the entry in hand and all before it",
       "2/4",
       {0, 1},
       {"1/4", "2/4", "1/2", "2/2"},
       {true, false, true, true},
       "Total old size: 57 bytes\rTotal new size: 33 bytes\rCompression percentage: 42%"},
      {"the first entry, in hand",
       "1/4",
       {0},
       {"1/4", "1/3", "2/3", "3/3"},
       {false, true, true, true},
       "Total old size: 228 bytes\rTotal new size: 132 bytes\rCompression percentage: 42%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    form->ShowPlaceholder();
    for (const std::string& name : names) drive.Write(name, name == "b.htm" ? bigLoose : kLoose);
    Add(names);
    RunWatcher watcher(*form, [&](const std::string& status) {
      if (status != c.at) return;
      form->ListBox1->clearSelection();
      for (int row : c.deleted) form->ListBox1->item(row)->setSelected(true);
      form->Deleteselected1->trigger();
    });
    Run();

    EXPECT_EQ(watcher.statuses, c.statuses);
    for (size_t i = 0; i < names.size(); ++i) {
      const bool big = names[i] == "b.htm";
      EXPECT_EQ(drive.Read(names[i]),
                c.compacted[i] ? (big ? bigTight : kTight) : (big ? bigLoose : kLoose))
          << names[i];
    }
    EXPECT_EQ(LastBox().title, "Compression Report");
    EXPECT_EQ(LastBox().text, c.report);
    EXPECT_EQ(form->Panel2->Caption(), "Ready");
  }
}

// Delete All while the run lets events through leaves nothing to go on
// with: the run ends with the report of the files done.
TEST_F(CompressAllTest, DeleteAllDuringTheRunEndsItWithTheReportOfTheFilesDone) {
  for (const char* name : {"a.htm", "b.htm"}) drive.Write(name, kLoose);
  Add({"a.htm", "b.htm"});
  RunWatcher watcher(*form, [&](const std::string& status) {
    if (status == "2/2") form->Deleteall1->trigger();
  });
  Run();

  EXPECT_EQ(drive.Read("a.htm"), kTight);
  EXPECT_EQ(drive.Read("b.htm"), kLoose);
  ASSERT_EQ(boxes.size(), 3u);  // the question, Delete All's question, the report
  EXPECT_EQ(LastBox().title, "Compression Report");
  EXPECT_EQ(LastBox().text,
            "Total old size: 19 bytes\rTotal new size: 11 bytes\rCompression percentage: 42%");
  EXPECT_EQ(form->Panel2->Caption(), "Ready");
  ExpectList({kPlaceholder}, true);
}

// Compress All pressed while a run lets events through (by its button or
// its key) starts no run inside the run: no second question, one report.
TEST_F(CompressAllTest, CompressAllDuringTheRunDoesNothing) {
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  for (const char* name : {"a.htm", "b.htm"}) drive.Write(name, kLoose);
  Add({"a.htm", "b.htm"});
  RunWatcher watcher(*form, [&](const std::string& status) {
    if (status != "1/2") return;
    form->SpeedButton3->click();
    QTest::keyClick(form->ListBox1, Qt::Key_Return, Qt::ControlModifier);
  });
  Run();

  EXPECT_EQ(watcher.statuses, (std::vector<std::string>{"1/2", "2/2"}));
  ASSERT_EQ(boxes.size(), 2u);  // the question and the report
  EXPECT_EQ(boxes[0].text, kQuestion);
  EXPECT_EQ(LastBox().text,
            "Total old size: 38 bytes\rTotal new size: 22 bytes\rCompression percentage: 42%");
}

// Escape, or the Stop button that shows only while a run goes, ends the run
// after the file in hand: the report counts the files done, and the rest
// are left as they were. The next run goes through again.
TEST_F(CompressAllTest, EscapeOrStopEndsTheRunAfterTheFileInHand) {
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  const std::vector<std::string> names = {"a.htm", "b.htm", "c.htm"};
  const std::function<void()> stops[] = {
      [&] { QTest::keyClick(form->ListBox1, Qt::Key_Escape); },
      [&] {
        EXPECT_TRUE(form->StopButton->isVisible());
        form->StopButton->click();
      },
  };
  for (const auto& stop : stops) {
    boxes.clear();
    form->ShowPlaceholder();
    for (const std::string& name : names) drive.Write(name, kLoose);
    Add(names);
    EXPECT_FALSE(form->StopButton->isVisible());
    RunWatcher watcher(*form, [&](const std::string& status) {
      if (status == "2/3") stop();
    });
    Run();

    EXPECT_EQ(watcher.statuses, (std::vector<std::string>{"1/3", "2/3"}));
    EXPECT_EQ(drive.Read("a.htm"), kTight);
    EXPECT_EQ(drive.Read("b.htm"), kTight);
    EXPECT_EQ(drive.Read("c.htm"), kLoose);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(LastBox().title, "Compression Report");
    EXPECT_EQ(LastBox().text,
              "Total old size: 38 bytes\rTotal new size: 22 bytes\rCompression percentage: 42%");
    EXPECT_EQ(form->ProgressBar1->Position(), 0);
    EXPECT_FALSE(form->StopButton->isVisible());
  }
  // Escape outside a run stops nothing later on.
  QTest::keyClick(form->ListBox1, Qt::Key_Escape);
  Run();
  EXPECT_EQ(drive.Read("c.htm"), kTight);
}

TEST_F(CompressAllTest, ClosingDuringTheRunWaitsForItsEnd) {
  drive.Write("a.htm", kLoose);
  Add({"a.htm", "a.htm"});
  bool visibleAfterClose = false;
  RunWatcher watcher(*form, [&](const std::string& status) {
    if (status != "1/2") return;
    form->close();
    visibleAfterClose = form->isVisible();
  });
  Run();
  EXPECT_TRUE(visibleAfterClose);
  // The second pass finds the file already compacted.
  EXPECT_EQ(LastBox().text,
            "Total old size: 30 bytes\rTotal new size: 22 bytes\r"
            "Compression percentage: 26%");
  QApplication::processEvents();
  EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace trimwell::test
