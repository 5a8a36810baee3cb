// The user's language: the program's own texts and Qt's (message box
// buttons) follow the desktop's locale; in English, or with no locale, every
// text is exactly the one the program was written with.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "forms/aboutform.h"
#include "forms/dir.h"
#include "forms/splashscreen.h"
#include "gui_fixture.h"
#include "support/helpers.h"
#include "vcl/forms.h"
#include "vcl/translations.h"

namespace trimwell::test {
namespace {

// Checks the wording of the main window, its message boxes and the other forms once per locale,
// then starts the real program with different LANG values. For a parameterised case the
// translations are loaded before the main window is built and unloaded after the forms are gone.
// German() picks the expected program texts, while the Yes and No captions come from the case
// itself, because the two can differ in language. The last test uses no fixture: it forks, sends
// the child's error output to a temporary file and searches that for the countdown text.
struct LanguageCase {
  const char* locale;
  const char* programLanguage;  // "" for the texts as written
  const char* yes;              // Qt's own Yes and No buttons
  const char* no;
};

// googletest finds this by argument-dependent lookup and prints a case by its locale instead of
// dumping the struct's bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) {
  *os << c.locale;
}

// A Yes/No box shown for real: its title, text and buttons are read while it
// is up, then No is pressed.
struct ShownBox {
  std::string title, text, yes, no;
};

// The asker does not return until its box is answered, so the reading is done by a timer that
// fires in the box's own event loop. Ticks before a message box is up do nothing. The box must
// have both a Yes and a No button, since button() gives null for a missing one. If no box appears,
// the strings stay empty.
ShownBox AnswerNoToTheNextBox(const std::function<void()>& asker) {
  ShownBox shown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown.title = box->windowTitle().toStdString();
    shown.text = box->text().toStdString();
    shown.yes = box->button(QMessageBox::Yes)->text().toStdString();
    shown.no = box->button(QMessageBox::No)->text().toStdString();
    box->button(QMessageBox::No)->click();
  });
  poll.start(10);
  asker();
  return shown;
}

class LanguageTest : public MainWindowTest, public ::testing::WithParamInterface<LanguageCase> {
 protected:
  void SetUp() override {
    // Loaded before the base class builds the main window, so that texts set during construction
    // can already be translated. For fr_FR the result is "" although Qt's own texts do change.
    EXPECT_EQ(vcl::LoadTranslations(QLocale(GetParam().locale)).toStdString(),
              GetParam().programLanguage);
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    // The base class has already destroyed the main window; the remaining forms go next and the
    // translations last, so the next locale starts without them.
    vcl::DestroyForms();
    vcl::UnloadTranslations();
  }
  bool German() const { return std::string(GetParam().programLanguage) == "de"; }
};

TEST_P(LanguageTest, QuestionsAndTheirButtonsSpeakOneLanguage) {
  Add({"a.htm"});
  // Must come after SetUp, which installed the answerer that would otherwise reply without showing
  // a box.
  vcl::SetBoxAnswerer(nullptr);  // the box itself, with Qt's own buttons
  ShownBox box = AnswerNoToTheNextBox([&] { form->Deleteall1->trigger(); });
  EXPECT_EQ(box.title, German() ? "Bestätigung" : "Confirmation");
  EXPECT_EQ(box.text, German() ? "Möchten Sie alle Einträge aus der Dateiliste löschen?"
                               : "Do you want to delete all item(s) from the file list?");
  EXPECT_EQ(box.yes, GetParam().yes);
  EXPECT_EQ(box.no, GetParam().no);
  EXPECT_EQ(Entries(), std::vector<std::string>{drive.Win("a.htm")});
}

TEST_P(LanguageTest, TheWindowsAndTheRunsTextsAreTranslatedAndNothingElse) {
  // The placeholder shows translated, but stays the entry a saved list holds.
  EXPECT_EQ(Entries(), std::vector<std::string>{kPlaceholder});
  EXPECT_EQ(form->ListBox1->item(0)->text().toStdString(),
            German() ? "Keine Dateien hinzugefügt" : "No files added");
  EXPECT_EQ(form->Help1->title().toStdString(), German() ? "Hilfe" : "Help");
  // The tab separates the caption from the key shown in the menu's right-hand column, and the
  // key's name is translated too.
  EXPECT_EQ(form->Deleteselected1->text().toStdString(),
            German() ? "Auswahl löschen...\tEntf" : "Delete Selected...\tDel");
  EXPECT_EQ(form->SpeedButton3->text().toStdString(), German() ? "Komprimieren" : "Compress All");
  // Only the descriptions change; the patterns and the bars between them stay the same.
  EXPECT_EQ(form->OpenDialog2->Request().filter,
            German() ? "Dateilisten (*.list)|*.list|Alle Dateien (*.*)|*.*"
                     : "Filename Lists (*.list)|*.list|All Files (*.*)|*.*");

  // A run: its question, its report with the numbers in place, its status.
  drive.Write("a.htm", "   <p>\r\n\r\n\t  text\r\n");  // 19 bytes, 11 after
  drive.Write("b.htm", "<p>\r\n");                     // 5 bytes, unchanged
  Add({"a.htm", "b.htm"});
  form->SpeedButton3->click();
  // No answer is queued, so the fixture says Yes to the question and the run goes on to its
  // report, the second box.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, German() ? "Bestätigung" : "Confirmation");
  const std::string question = German() ? "Bitte klicken Sie auf „Ja“" : "Please click \"Yes\"";
  // Only the opening words are compared. Both lengths count UTF-8 bytes, so the German quotation
  // marks do not shift the cut.
  EXPECT_EQ(boxes[0].text.substr(0, question.size()), question);
  EXPECT_EQ(boxes[1].title, German() ? "Komprimierungsbericht" : "Compression Report");
  // The old total is 19 + 5 = 24 and the new one 11 + 5 = 16; the 8 bytes saved are 33.3 % of 24,
  // shown as 33.
  EXPECT_EQ(boxes[1].text, German() ? "Alte Gesamtgröße: 24 Bytes\rNeue Gesamtgröße: 16 Bytes\r"
                                      "Einsparung: 33 %"
                                    : "Total old size: 24 bytes\rTotal new size: 16 bytes\r"
                                      "Compression percentage: 33%");
  EXPECT_EQ(form->Panel2->Caption(), German() ? "Bereit" : "Ready");
}

TEST_P(LanguageTest, SplashAboutAndAddDirectorySpeakTheLanguage) {
  TAbout about(form.get());
  EXPECT_EQ(about.windowTitle().toStdString(), German() ? "Über Trimwell" : "About Trimwell");
  EXPECT_EQ(about.Label4->text().toStdString(), German() ? "Website:" : "Web Site:");
  TDF dialog(form.get());
  EXPECT_EQ(dialog.windowTitle().toStdString(),
            German() ? "Ordner hinzufügen..." : "Add Directory...");
  EXPECT_EQ(dialog.BitBtn2->Caption(), German() ? "Abbrechen" : "Cancel");
  vcl::CreateForm(Splash);
  // With both timers stopped, the countdown moves only by the direct calls below.
  Splash->Timer1->stop();
  Splash->Timer2->stop();
  EXPECT_EQ(Splash->Label5->text().toStdString(), German() ? "Automatischer Start in 10 Sekunden"
                                                           : "10 seconds left for automatic start");
  // Nine ticks take the countdown from 10 to 1, where the singular form is needed.
  for (int tick = 0; tick < 9; ++tick) Splash->Timer1Timer(Splash->Timer1);
  EXPECT_EQ(Splash->Label5->text().toStdString(),
            German() ? "Automatischer Start in 1 Sekunde" : "1 second left for automatic start");
}

INSTANTIATE_TEST_SUITE_P(Locales, LanguageTest,
                         ::testing::Values(LanguageCase{"de_DE", "de", "&Ja", "&Nein"},
                                           LanguageCase{"C", "", "&Yes", "&No"},
                                           LanguageCase{"en_US", "", "&Yes", "&No"},
                                           // The program speaks no French: its texts stay English,
                                           // Qt's own follow the locale, as its dates do.
                                           LanguageCase{"fr_FR", "", "&Oui", "&Non"}),
                         [](const ::testing::TestParamInfo<LanguageCase>& param) {
                           // The locale becomes the end of the test's name, so it must be unique
                           // and hold only letters, digits and underscores: de_DE fits,
                           // de_DE.UTF-8 would not.
                           return std::string(param.param.locale);
                         });

// The program as started reads the user's language from LANG: its trace
// tells what the splash's countdown shows.
TEST(LanguageFromTheEnvironment, TheProgramReadsLang) {
  struct Run {
    const char* lang;
    const char* countdown;
  } runs[] = {{"de_DE.UTF-8", "Automatischer Start in 10 Sekunden"},
              {"C", "10 seconds left for automatic start"},
              {"en_GB.UTF-8", "10 seconds left for automatic start"}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.lang);
    // The test's own process id keeps test processes running at the same time from sharing a trace
    // file.
    const std::filesystem::path trace = std::filesystem::temp_directory_path() /
                                        ("trimwell-language-" + std::to_string(getpid()) + ".err");
    pid_t pid = fork();
    if (pid == 0) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      setenv("TRIMWELL_TRACE", "1", 1);
      setenv("LANG", run.lang, 1);
      // These variables take precedence over LANG, so one inherited from the tester's session
      // would hide the value set above.
      unsetenv("LC_ALL");
      unsetenv("LC_MESSAGES");
      unsetenv("LANGUAGE");
      // Descriptor 2 becomes the trace file and survives the exec, because dup2 does not copy the
      // close-on-exec flag; the descriptor from open closes there.
      dup2(open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600), 2);
      execl(TRIMWELL_GUI, TRIMWELL_GUI, nullptr);
      // Reached only when the exec fails: the child must end here, or it would carry on as a
      // second copy of the test run.
      _exit(127);
    }
    // The child starts at its own pace, so the trace is read repeatedly until the label turns up.
    EXPECT_TRUE(WaitUntil([&] { return Slurp(trace).find("Splash.Label5") != std::string::npos; }));
    EXPECT_NE(Slurp(trace).find(std::string("Splash.Label5 ") + run.countdown), std::string::npos)
        << Slurp(trace);
    kill(pid, SIGTERM);
    int status = 0;
    // Collects the child, so it has ended before its trace is removed and the next language
    // starts; its exit status is not checked.
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    std::filesystem::remove(trace);
  }
}

}  // namespace
}  // namespace trimwell::test
