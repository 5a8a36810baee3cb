// The run's choices in the file list's context menu (line ends, keeping the
// lines inside <pre>, <textarea> and heredoc blocks), kept in settings.ini,
// and the details of the last run: each file with what happened to it.
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <sys/mount.h>
#include <unistd.h>

#include <functional>

#include "forms/run_details.h"
#include "gui_fixture.h"
#include "private_mounts.h"

namespace trimwell::test {
namespace {

const std::string kLoose = "   <p>\r\n\r\n\t  text\r\n";  // 19 bytes
const std::string kTight = "<p>\r\ntext\r\n";             // 11 bytes
const std::string kPre = "<pre>\r\n  x\r\n\r\n</pre>\r\n   y\r\n";

class RunChoicesTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    form = NewForm();
  }

  // A main window shown over the settings file in the test's own folder.
  std::unique_ptr<TMain> NewForm() {
    form.reset();
    auto shown = std::make_unique<TMain>();
    shown->SettingsIni = std::make_unique<SettingsIni>(drive.Win("settings.ini"));
    shown->show();
    QApplication::processEvents();
    return shown;
  }

  void Run(const std::vector<std::string>& names) {
    boxes.clear();
    form->ShowPlaceholder();
    Add(names);
    form->SpeedButton3->click();
  }

  std::string Settings() const { return drive.Read("settings.ini"); }

  // The line ends chosen: the one checked item of the three.
  QAction* LineEndsChecked() const {
    QAction* checked = nullptr;
    for (QAction* item : {form->LineEndsCrLf1, form->LineEndsLf1, form->LineEndsKeep1})
      if (item->isChecked()) {
        EXPECT_EQ(checked, nullptr) << "two line ends checked";
        checked = item;
      }
    return checked;
  }

  // Chooses "Run Details..." and runs `whileShown` in the window's modal display.
  void ShowDetails(const std::function<void(TRunDetails&)>& whileShown) {
    ASSERT_TRUE(form->RunDetails1->isEnabled());
    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto* window = qobject_cast<TRunDetails*>(QApplication::activeModalWidget());
      if (!window) {
        ADD_FAILURE() << "no modal details window";
        return;
      }
      shown = true;
      whileShown(*window);
      window->Button3->click();
    });
    form->RunDetails1->trigger();
    EXPECT_TRUE(shown);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(RunDetails, nullptr);
  }
};

// Every file the run met, in the list's order, with its sizes and, for one
// left alone or failed, the reason; the report box keeps the report's words.
TEST_F(RunChoicesTest, TheDetailsNameEachFileWithWhatHappenedAndWhy) {
  EXPECT_FALSE(form->RunDetails1->isEnabled()) << "no run yet";
  drive.Write("loose.htm", kLoose);
  drive.Write("tight.htm", kTight);
  drive.Write("ro.htm", kLoose, 0444);
  drive.Write("nul.htm", std::string("   a\0b\r\n", 8));
  drive.Write("link1.htm", kLoose);
  ASSERT_EQ(link(drive.Host("link1.htm").c_str(), drive.Host("link2.htm").c_str()), 0);
  Run({"loose.htm", "tight.htm", "ro.htm", "nul.htm", "link1.htm", "link2.htm", "missing.htm"});

  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].title, "Compression Report");
  EXPECT_EQ(boxes[1].text,
            "Total old size: 76 bytes\rTotal new size: 68 bytes\rCompression percentage: 10%");
  struct Line {
    std::string start;   // the name and sizes
    std::string reason;  // what the line says after them
  } expected[] = {
      {drive.Win("loose.htm") + ": 19 -> 11 bytes, ", "rewritten"},
      {drive.Win("tight.htm") + ": 11 -> 11 bytes, ", "not shorter; left as it was"},
      {drive.Win("ro.htm") + ": 19 -> 19 bytes, ", "read-only"},
      {drive.Win("nul.htm") + ": 8 -> 8 bytes, ",
       "skipped: holds a NUL byte (binary or 16-bit text)"},
      {drive.Win("link1.htm") + ": 19 -> 19 bytes, ", "skipped: has 2 hard links"},
      {drive.Win("link2.htm") + ": 19 -> 19 bytes, ", "skipped: has 2 hard links"},
      {drive.Win("missing.htm") + ": 0 -> 0 bytes, ", "failed: could not read: "},
  };
  const std::vector<std::string>& lines = form->LastRun.lines;
  ASSERT_EQ(lines.size(), std::size(expected));
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind(expected[i].start, 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find(expected[i].reason, expected[i].start.size()), std::string::npos)
        << lines[i];
  }

  const std::string saved = drive.Host("details.txt");
  drive.Write("details.txt", "an older file, replaced whole");
  ShowDetails([&](TRunDetails& window) {
    QStringList shown = window.Memo1->toPlainText().split('\n');
    ASSERT_EQ(shown.size(), static_cast<qsizetype>(lines.size()) + 4);
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(shown[static_cast<qsizetype>(i)].toStdString(), lines[i]);
    EXPECT_EQ(shown.mid(static_cast<qsizetype>(lines.size())),
              (QStringList{"", "Total old size: 76 bytes", "Total new size: 68 bytes",
                           "Compression percentage: 10%"}));
    EXPECT_TRUE(window.Memo1->isReadOnly());

    QApplication::clipboard()->clear();
    window.Button1->click();
    EXPECT_EQ(QApplication::clipboard()->text(), window.Memo1->toPlainText());

    choices.push_back(std::vector<std::string>{saved});
    window.Button2->click();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().kind, vcl::DialogKind::Save);
  });
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  text += "\nTotal old size: 76 bytes\nTotal new size: 68 bytes\nCompression percentage: 10%\n";
  EXPECT_EQ(drive.Read("details.txt"), text);
}

// A run that flattens <pre> blocks says so in a box after the report, and
// says how to keep them; with the choice checked they stay as they were.
TEST_F(RunChoicesTest, LostIndentationIsToldAfterTheReportAndKeepingItKeepsIt) {
  drive.Write("pre.htm", kPre);
  drive.Write("loose.htm", kLoose);
  Run({"pre.htm", "loose.htm"});
  EXPECT_EQ(drive.Read("pre.htm"), "<pre>\r\nx\r\n</pre>\r\ny\r\n");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1].text,
            "Total old size: 47 bytes\rTotal new size: 32 bytes\rCompression percentage: 31%");
  EXPECT_EQ(boxes[2].title, "Compression Report");
  EXPECT_EQ(boxes[2].icon, vcl::BoxIcon::None);
  EXPECT_EQ(boxes[2].text,
            "1 file lost the indentation inside <pre>, <textarea> or heredoc blocks.\r"
            "To keep it, check \"Keep <pre>, <textarea> and Heredoc Blocks\" under Options in "
            "the file list's context menu.");
  EXPECT_NE(form->LastRun.lines[0].find("indentation inside <pre> was lost"), std::string::npos);

  form->KeepBlocks1->trigger();
  EXPECT_EQ(Settings(), "[Options]\r\nKeepPre=True\r\n");
  drive.Write("pre.htm", kPre);
  drive.Write("loose.htm", kLoose);
  Run({"pre.htm", "loose.htm"});
  EXPECT_EQ(drive.Read("pre.htm"), "<pre>\r\n  x\r\n\r\n</pre>\r\ny\r\n");
  EXPECT_EQ(drive.Read("loose.htm"), kTight);
  ASSERT_EQ(boxes.size(), 2u) << "no word of lost indentation";

  form->KeepBlocks1->trigger();
  EXPECT_EQ(Settings(), "[Options]\r\nKeepPre=False\r\n");
}

// Each line ends choice changes what a run writes, is written to settings.ini
// the moment it is chosen, and is what the next window starts with.
TEST_F(RunChoicesTest, TheLineEndsChosenAreWrittenStoredAndReadBack) {
  const std::string lf = "  <p>\n\n  text\n", crlf = "  <p>\r\n\r\n  text\r\n";
  struct Case {
    QAction* TMain::*item;
    const char* stored;
    std::string lfBecomes, crlfBecomes;
  } cases[] = {
      {&TMain::LineEndsLf1, "lf", "<p>\ntext\n", "<p>\ntext\n"},
      {&TMain::LineEndsKeep1, "keep", "<p>\ntext\n", "<p>\r\ntext\r\n"},
      {&TMain::LineEndsCrLf1, "crlf", "<p>\r\ntext\r\n", "<p>\r\ntext\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    (form.get()->*c.item)->trigger();
    EXPECT_EQ(Settings(), std::string("[Options]\r\nLineEnds=") + c.stored + "\r\n");
    form = NewForm();
    EXPECT_EQ(LineEndsChecked(), form.get()->*c.item);
    drive.Write("lf.htm", lf);
    drive.Write("crlf.htm", crlf);
    Run({"lf.htm", "crlf.htm"});
    EXPECT_EQ(drive.Read("lf.htm"), c.lfBecomes);
    EXPECT_EQ(drive.Read("crlf.htm"), c.crlfBecomes);
  }
  // Choosing the line ends already chosen writes nothing.
  drive.Write("settings.ini", "");
  form->LineEndsCrLf1->trigger();
  EXPECT_EQ(Settings(), "");
}

// A settings file without the keys, or with values the program does not
// know, gives the program's own rules: CR LF, every line trimmed. Nothing
// is written back.
TEST_F(RunChoicesTest, AnOldOrBrokenSettingsFileRunsAsBefore) {
  const std::string old = "[Options]\r\nFileMask=*.htm\r\nSubDirectories=False\r\n";
  for (const std::string& stored :
       {old, old + "LineEnds=unix\r\nKeepPre=yes\r\n", old + "LineEnds=\r\nKeepPre=true\r\n"}) {
    SCOPED_TRACE(stored);
    drive.Write("settings.ini", stored);
    form = NewForm();
    EXPECT_EQ(LineEndsChecked(), form->LineEndsCrLf1);
    EXPECT_FALSE(form->KeepBlocks1->isChecked());
    drive.Write("pre.htm", "<pre>\n  x\n</pre>\n   y\n");
    Run({"pre.htm"});
    EXPECT_EQ(drive.Read("pre.htm"), "<pre>\r\nx\r\n</pre>\r\ny\r\n");
    EXPECT_EQ(Settings(), stored);
  }
}

// A choice that cannot be stored is told, and holds for the runs of this
// window all the same.
TEST_F(RunChoicesTest, AChoiceThatCannotBeStoredIsToldAndStillHolds) {
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  std::filesystem::create_directory(drive.Host("conf"));
  drive.Write("conf/settings.ini", "[Options]\r\nSubDirectories=True\r\n");
  const std::string conf = drive.Host("conf");
  ASSERT_EQ(mount(conf.c_str(), conf.c_str(), nullptr, MS_BIND, nullptr), 0);
  ASSERT_EQ(mount(nullptr, conf.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
  form->SettingsIni = std::make_unique<SettingsIni>(drive.Win("conf\\settings.ini"));

  form->LineEndsLf1->trigger();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Unable to write to " + drive.Win("conf\\settings.ini"));
  EXPECT_EQ(boxes[0].icon, vcl::BoxIcon::Error);
  EXPECT_EQ(LineEndsChecked(), form->LineEndsLf1);
  drive.Write("a.htm", kLoose);
  Run({"a.htm"});
  EXPECT_EQ(drive.Read("a.htm"), "<p>\ntext\n");
  EXPECT_EQ(drive.Read("conf/settings.ini"), "[Options]\r\nSubDirectories=True\r\n");
  umount(conf.c_str());
}

}  // namespace
}  // namespace trimwell::test
