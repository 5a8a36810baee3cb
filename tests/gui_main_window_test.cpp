// The main window itself: its layout at start, the caption rule, the button
// glyphs, the menus, the dialog filters, and Version History.
#include <unistd.h>

#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "forms/glyphs.h"
#include "gui_fixture.h"
#include "platform/base/process.h"
#include "platform/drives/paths.h"
#include "support/event_loop.h"

namespace trimwell::test {
namespace {

// Adds nothing to MainWindowTest. It only gives these tests a suite name of their own, while the
// window, the temporary drive and the recorded message boxes come with the fixture.
class MainWindowLayoutTest : public MainWindowTest {};

// The size with the window frame included. QWidget's own size(), resize() and minimumSize() leave
// the frame out, so the tests convert between the two.
QSize OuterSize(const QWidget& w) {
  return w.frameGeometry().size();
}

TEST_F(MainWindowLayoutTest, StartsAsLaidOut) {
  EXPECT_EQ(OuterSize(*form), QSize(244, 345));
  // minimumSize() excludes the frame, so the frame's share, outer size less inner size, is added
  // before comparing. The window thus starts at its smallest allowed size.
  EXPECT_EQ(form->minimumSize() + (OuterSize(*form) - form->size()), QSize(244, 345));
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(form->windowTitle(), "Trimwell 2.01");
  ExpectList({kPlaceholder}, true);

  // From top to bottom: menu bar, list, button strip, status strip.
  const QWidget* client = form->centralWidget();
  // QRect::bottom() is y + height - 1, so adding 1 gives the first row below the part. Equality
  // means the two parts touch, with neither a gap nor an overlap.
  EXPECT_EQ(form->ListBox1->geometry().bottom() + 1, form->Panel3->y());
  EXPECT_EQ(form->Panel3->height(), 26);
  EXPECT_EQ(form->Panel3->geometry().bottom() + 1, form->Panel1->y());
  EXPECT_EQ(form->Panel1->height(), 19);
  EXPECT_EQ(form->Panel1->geometry().bottom() + 1, client->height());
  EXPECT_EQ(form->SpeedButton1->geometry(), QRect(0, 2, 25, 22));
  EXPECT_EQ(form->SpeedButton2->geometry(), QRect(30, 2, 25, 22));
  EXPECT_EQ(form->SpeedButton3->geometry(), QRect(60, 2, 80, 22));
  EXPECT_EQ(form->SpeedButton3->text(), "Compress All");
  // A button that took the focus when clicked would draw the keyboard away from the list, which is
  // expected to hold it at the end of this test.
  for (const QWidget* b : {form->SpeedButton1, form->SpeedButton2, form->SpeedButton3})
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(form->Panel2->width(), 70);
  // right() is x + width - 1, so the panel ends exactly at the strip's last pixel column. The
  // progress bar fills the strip up to the panel's left edge.
  EXPECT_EQ(form->Panel2->geometry().right(), form->Panel1->width() - 1);
  EXPECT_EQ(form->ProgressBar1->geometry().right() + 1, form->Panel2->x());
  EXPECT_EQ(form->Panel2->Caption(), "Ready");
  EXPECT_EQ(form->ProgressBar1->Position(), 0);
  EXPECT_EQ(form->ProgressBar1->Max(), 100);

  EXPECT_EQ(form->font().pixelSize(), 11);
  EXPECT_EQ(form->ListBox1->font().pixelSize(), 13);
  EXPECT_EQ(form->ListBox1->font().family(), "Times New Roman");
  EXPECT_EQ(form->Panel2->font().pixelSize(), 11);
  EXPECT_EQ(form->ListBox1->visualItemRect(form->ListBox1->item(0)).height(), 15);
  EXPECT_EQ(form->ListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_TRUE(form->ListBox1->hasFocus());
}

TEST_F(MainWindowLayoutTest, MenusCarryTheirCaptions) {
  // Collects the texts in menu order. A separator is an action with an empty text, which is why
  // the expected lists hold "" entries.
  auto captions = [](const QMenu* menu) {
    std::vector<std::string> texts;
    for (const QAction* a : menu->actions()) texts.push_back(a->text().toStdString());
    return texts;
  };
  ASSERT_EQ(form->MainMenu1->actions().size(), 1);
  EXPECT_EQ(form->Help1->title(), "Help");
  EXPECT_EQ(captions(form->Help1), (std::vector<std::string>{"Version History", "About..."}));
  EXPECT_EQ(captions(form->PopupMenu1),
            (std::vector<std::string>{"Add File(s)...", "Add Directory..."}));
  // Qt draws what follows the tab in the menu's shortcut column.
  EXPECT_EQ(captions(form->PopupMenu2),
            (std::vector<std::string>{"Delete Selected...\tDel", "Delete All..."}));
  // The list's own two commands first, then the run's choices and details.
  EXPECT_EQ(captions(form->PopupMenu3),
            (std::vector<std::string>{"Load filename list...", "Save filename list as...", "",
                                      "Options", "Run Details..."}));
  EXPECT_EQ(
      captions(form->Options1),
      (std::vector<std::string>{"CR LF Line Ends", "LF Line Ends", "Line Ends as in Each File", "",
                                "Keep <pre>, <textarea> and Heredoc Blocks"}));
  // "Del" is shown only; it binds no key.
  EXPECT_TRUE(form->Deleteselected1->shortcut().isEmpty());

  // The buttons open their menus where the mouse cursor is.
  QCursor::setPos(QPoint(120, 90));
  // click() runs the handler before it returns, so the next checks are reached only if the menu is
  // opened without waiting for a choice.
  form->SpeedButton1->click();
  EXPECT_TRUE(form->PopupMenu1->isVisible());
  EXPECT_EQ(form->PopupMenu1->pos(), QPoint(120, 90));
  form->PopupMenu1->hide();
  Add({"a"});
  QCursor::setPos(QPoint(140, 100));
  form->SpeedButton2->click();
  EXPECT_TRUE(form->PopupMenu2->isVisible());
  EXPECT_EQ(form->PopupMenu2->pos(), QPoint(140, 100));
  form->PopupMenu2->hide();
}

TEST_F(MainWindowLayoutTest, CaptionNamesTheWebSiteAboveAnOuterWidthOf400) {
  // resize() takes the width without the frame. With a frame of 4 pixels in all, an outer width of
  // 400 would need resize(396).
  const int frame = OuterSize(*form).width() - form->width();
  // 400 and 401 pin the limit to the pixel. The return to 400 shows that the address is taken off
  // again, and 900 that a large jump works as well as a single pixel.
  const struct {
    int outerWidth;
    const char* caption;
  } steps[] = {
      {400, "Trimwell 2.01"},
      {401, "Trimwell 2.01 - https://www.norvane.example/"},
      {400, "Trimwell 2.01"},
      {900, "Trimwell 2.01 - https://www.norvane.example/"},
  };
  for (const auto& step : steps) {
    form->resize(step.outerWidth - frame, form->height());
    QApplication::processEvents();
    // Stops here if the window has another width, since the caption check would then say nothing
    // about the limit.
    ASSERT_EQ(OuterSize(*form).width(), step.outerWidth);
    EXPECT_EQ(form->windowTitle().toStdString(), step.caption);
  }
  form->resize(100, 100);  // the minimum holds
  QApplication::processEvents();
  EXPECT_EQ(OuterSize(*form), QSize(244, 345));
}

TEST(ButtonGlyphs, AreTheBlueOutlinedPlusAndMinusOnTransparentOlive) {
  // '.' olive (transparent), 'k' black, 'b' blue.
  const char* plus[14] = {"..............", "..............", ".....kkk......", ".....kbk......",
                          ".....kbk......", "..kkkkbkkkk...", "..kbbbbbbbk...", "..kkkkbkkkk...",
                          ".....kbk......", ".....kbk......", ".....kkk......", "..............",
                          "..............", ".............."};
  const char* minus[14] = {"..............", "..............", "..............", "..............",
                           "..............", "..kkkkkkkkk...", "..kbbbbbbbk...", "..kkkkkkkkk...",
                           "..............", "..............", "..............", "..............",
                           "..............", ".............."};
  // Checks the glyph as drawn and again after TransparentGlyph. The ASSERT leaves only this
  // lambda, so a wrong size in one glyph does not keep the other from being checked.
  auto check = [](const QImage& glyph, const char* const* rows) {
    ASSERT_EQ(glyph.size(), QSize(14, 14));
    QImage shown = vcl::TransparentGlyph(glyph);
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 14; ++x) {
        SCOPED_TRACE(testing::Message() << "x " << x << " y " << y);
        QRgb expected = rows[y][x] == 'k'   ? qRgb(0, 0, 0)
                        : rows[y][x] == 'b' ? qRgb(0, 0, 255)
                                            : qRgb(128, 128, 0);
        // qRgb() gives full alpha, so the untouched glyph must be opaque everywhere, its olive
        // pixels too. Only the converted copy has alpha 0 there.
        EXPECT_EQ(glyph.pixel(x, y), expected);
        EXPECT_EQ(qAlpha(shown.pixel(x, y)), rows[y][x] == '.' ? 0 : 255);
      }
  };
  check(PlusGlyph(), plus);
  check(MinusGlyph(), minus);
}

// A box is wide enough for its title beside the title bar's buttons, also
// when its text is short: Qt's own allowance leaves the title cut.
TEST(MessageBoxes, AreWideEnoughForTheirTitle) {
  int width = 0;
  // Set before the box is opened, because MessageBox returns only once the box is closed. The
  // timer fires inside the box's own event loop, reads the width and accepts it.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    width = box->width();
    box->accept();
  });
  vcl::MessageBox("Total old size: 0 bytes", "Compression Report", vcl::BoxIcon::None,
                  vcl::BoxButtons::Ok);
  const int fit = vcl::TitleFitWidth("Compression Report");
  // Shows that the needed width grows with the title; a constant would make the next check prove
  // little.
  EXPECT_GT(fit, vcl::TitleFitWidth("Error"));
  EXPECT_GE(width, fit);
}

// The input alternates descriptions and masks, parted by '|'. Each pair becomes one Qt filter: the
// description unchanged, then its masks in parentheses with blanks in place of semicolons.
TEST(DialogFilters, EachDescriptionKeepsItsMasks) {
  EXPECT_EQ(
      vcl::NameFilters("HTML Files (*.*htm*;*.*asp*;*.*php*;*.cfm)|*.*htm*;*.*asp*;*.*php*;*.cfm"),
      QStringList{"HTML Files (*.*htm*;*.*asp*;*.*php*;*.cfm) (*.*htm* *.*asp* *.*php* *.cfm)"});
  // "*.*" is every name, also one without a dot.
  EXPECT_EQ(vcl::NameFilters("Filename Lists (*.list)|*.list|All Files (*.*)|*.*"),
            (QStringList{"Filename Lists (*.list) (*.list)", "All Files (*.*) (*)"}));
}

// A stand-in for the desktop's text editor: records its arguments, one a line.
class FakeEditor {
 public:
  explicit FakeEditor(const TempDrive& drive, const std::string& name)
      : path_(drive.Host(name)), record_(drive.Host(name + ".args")) {
    // The script writes the argument count and then each argument on its own line. It fills a .tmp
    // file and renames it, so the record never appears half written. The record's path stands in
    // single quotes and must not contain one.
    drive.Write(name,
                "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record_ + ".tmp'\nmv '" + record_ +
                    ".tmp' '" + record_ + "'\n",
                0755);
  }
  const std::string& path() const { return path_; }
  // The arguments it was started with; waits until it has run.
  std::vector<std::string> Arguments() const {
    // The record's existence is the sign that the script has finished. Without a record the list
    // stays empty and matches none of the expected ones.
    RunUntil([this] { return std::filesystem::exists(record_); });
    std::ifstream in(record_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::string path_, record_;
};

TEST_F(MainWindowLayoutTest, VersionHistoryHandsTheFileToTheEditorAsOneArgument) {
  FakeEditor editor(drive, "xdg-open");
  const std::string oldPath = getenv("PATH");
  // The test's folder goes first, so its xdg-open is found before the desktop's. The old folders
  // stay behind it because the script itself needs mv.
  setenv("PATH", (drive.root() + ":" + oldPath).c_str(), 1);
  form->VersionHistory1->trigger();
  setenv("PATH", oldPath.c_str(), 1);

  // The running executable is the test program, so versions.txt is expected in the test program's
  // folder.
  std::string folder = std::filesystem::canonical("/proc/self/exe").parent_path().string();
  // The leading "1" is the argument count: a path split at a blank would give a higher number.
  EXPECT_EQ(editor.Arguments(), (std::vector<std::string>{"1", folder + "/versions.txt"}));
  EXPECT_TRUE(std::filesystem::exists(folder + "/versions.txt"));
  EXPECT_TRUE(boxes.empty());

  // Blanks and shell characters stay inside their one argument.
  FakeEditor direct(drive, "editor");
  ASSERT_TRUE(platform::StartDetached({direct.path(), "/a folder/it's $HOME;x.txt"}));
  EXPECT_EQ(direct.Arguments(), (std::vector<std::string>{"1", "/a folder/it's $HOME;x.txt"}));
  // A program that cannot be started must be reported to the caller, even though a started one
  // runs on by itself.
  EXPECT_FALSE(platform::StartDetached({drive.Host("no-such-program")}));
}

TEST_F(MainWindowLayoutTest, SettingsLiveBesideTheExecutable) {
  ASSERT_TRUE(form->SettingsIni);
  std::string folder = std::filesystem::canonical("/proc/self/exe").parent_path().string();
  // FileName() holds the Windows form of the path. Converting in both directions shows that the
  // two forms name the same file.
  EXPECT_EQ(platform::ToHostPath(form->SettingsIni->FileName()), folder + "/settings.ini");
  EXPECT_EQ(form->SettingsIni->FileName(), platform::ToWindowsPath(folder + "/settings.ini"));
}

}  // namespace
}  // namespace trimwell::test
