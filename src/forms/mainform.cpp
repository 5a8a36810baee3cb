#include "forms/mainform.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <optional>
#include <stdexcept>

#include "core/batch.h"
#include "core/filename_list.h"
#include "forms/aboutform.h"
#include "forms/dir.h"
#include "forms/main_batch_window.h"
#include "forms/splashscreen.h"
#include "platform/base/process.h"
#include "platform/config/shipped_files.h"
#include "platform/drives/paths.h"
#include "vcl/beep.h"
#include "vcl/forms.h"
#include "vcl/frame_fit.h"
#include "vcl/message_box.h"

namespace trimwell {

TMain* Main = nullptr;

namespace {

const QSize kOuterSize(244, 345);  // at start, and the smallest the window gets
constexpr int kCaptionWidthLimit = 400;
constexpr const char* kTextEditor = "xdg-open";
constexpr const char* kDeleteSelectedQuestion =
    "Do you want to delete the selected item(s) from the file list?";
constexpr const char* kDeleteAllQuestion = "Do you want to delete all item(s) from the file list?";

// The host path a dropped file URL names, byte for byte. File managers write
// each byte of a name that is not a plain character as "%XX", whatever the
// name's encoding; the path is decoded from that form, since decoding it as
// text would turn a name that is not UTF-8 (Latin-1 "caf\xE9") into another.
// A host name is kept the way the URL's local file form writes it ("//host/...").
std::string HostPathOf(const QUrl& url) {
  QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  QString host = url.host(QUrl::FullyEncoded);
  if (!host.isEmpty()) path.prepend("//" + host.toLatin1());
  return path.toStdString();
}

bool Ask(const char* question) {
  return vcl::MessageBox(question, kConfirmationTitle, vcl::BoxIcon::Question,
                         vcl::BoxButtons::YesNo) == vcl::BoxResult::Yes;
}

}  // namespace

TMain::TMain(QWidget* parent) : QMainWindow(parent), frameFit_(kOuterSize) {
  Main = this;
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setFont(vcl::PixelFont({"MS Sans Serif"}, 11));
  setAcceptDrops(true);
  CreateControls();
  CreateMenus();
  setMinimumSize(kOuterSize);
  resize(kOuterSize);
  setWindowTitle(kProductCaption);
  pacer_ = new vcl::FramePacer(this);
  pacer_->BeforePaint = [this] { ListBox1->ScrollToCaret(); };
}

TMain::~TMain() {
  // The pacer scrolls the list before each paint: it goes before the list.
  delete pacer_;
  if (Main == this) Main = nullptr;
}

// The file list.

bool TMain::PlaceholderShown() const {
  return ListBox1->Count() > 0 && ListBox1->Item(0) == kPlaceholder;
}

void TMain::ShowPlaceholder() {
  ListBox1->Clear();
  ListBox1->Add(kPlaceholder);
  SpeedButton2->setEnabled(false);
  SpeedButton3->setEnabled(false);
}

void TMain::AddFilePaths(const std::vector<std::string>& Paths) {
  if (PlaceholderShown()) {
    ListBox1->Clear();
    SpeedButton2->setEnabled(true);
  }
  for (const std::string& path : Paths) ListBox1->Add(path);
  SpeedButton3->setEnabled(true);
  ListBox1->SetItemIndex(0);
}

// Window handlers.

void TMain::FormShow(QObject*) {
  if (Splash) Splash->hide();
  if (!SettingsIni)
    SettingsIni = std::make_unique<trimwell::SettingsIni>(platform::ProgramSettingsLocation());
  ReadRunChoices();
  if (ListBox1->Count() == 0) ShowPlaceholder();
}

void TMain::FormResize(QObject*) {
  std::string caption = kProductCaption;
  if (vcl::OuterSize(*this).width() > kCaptionWidthLimit)
    caption += std::string(" - ") + WebSiteAddress;
  setWindowTitle(QString::fromLocal8Bit(caption.c_str()));
}

void TMain::FormClose(QObject*, vcl::CloseAction&) {
  // The splash is the application's main window: closing it ends the program.
  if (Splash) Splash->close();
}

void TMain::SpeedButton1Click(QObject*) {
  PopupMenu1->popup(QCursor::pos());
}

void TMain::SpeedButton2Click(QObject*) {
  PopupMenu2->popup(QCursor::pos());
}

void TMain::SpeedButton3Click(QObject*) {
  CompressAll();
}

void TMain::VersionHistory1Click(QObject*) {
  // The path goes to the editor as one argument, with no shell in between, so
  // blanks and shell characters in the folder name are harmless. Whether the
  // editor starts is not reported.
  std::string file = platform::ShippedFilePath("versions.txt");
  if (std::optional<std::string> host = platform::ToHostPath(file))
    platform::StartDetached({kTextEditor, *host});
}

void TMain::About1Click(QObject*) {
  vcl::MessageBeep(0);
  // A new box each time; it frees itself when it closes.
  About = new TAbout(this);
  About->exec();
}

void TMain::Directory1Click(QObject*) {
  // A new dialog each time; it frees itself when it closes.
  DF = new TDF(this);
  DF->exec();
}

void TMain::Files1Click(QObject*) {
  if (!OpenDialog1->Execute(this)) return;
  AddFilePaths(OpenDialog1->Files());
}

void TMain::WMDropFiles(QDropEvent* Msg) {
  for (const QUrl& url : Msg->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    const std::string hostPath = HostPathOf(url);
    // Each name on its own: a failed one is told, with the reason, and the
    // next one follows.
    std::string why;
    try {
      // The whole name is taken, however long: a shortened path would name
      // another file or none.
      std::optional<std::string> path = platform::ToWindowsPath(hostPath);
      if (!path) throw std::runtime_error("its name cannot be written as a Windows path");
      AddFilePaths({*path});
      continue;
    } catch (const std::exception& e) {
      why = e.what();
    } catch (...) {
      why = "unknown error";
    }
    vcl::MessageBox("The dropped file " + hostPath + " cannot be added: " + why + ".", "Error",
                    vcl::BoxIcon::None, vcl::BoxButtons::Ok);
  }
}

void TMain::Deleteselected1Click(QObject*) {
  if (!Ask(kDeleteSelectedQuestion)) return;
  if (ListBox1->ItemIndex() == -1) return;
  for (int i = ListBox1->Count() - 1; i >= 0; --i)
    if (ListBox1->Selected(i)) ListBox1->Delete(i);
  ListBox1->SetItemIndex(0);
  if (ListBox1->Count() == 0) ShowPlaceholder();
}

void TMain::Deleteall1Click(QObject*) {
  if (!Ask(kDeleteAllQuestion)) return;
  ListBox1->Clear();
  ShowPlaceholder();
}

void TMain::ListBox1KeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
  if (Key == Qt::Key_Delete && !PlaceholderShown()) Deleteselected1->trigger();
}

void TMain::ListBox1MouseMove(QObject*, Qt::KeyboardModifiers, int, int) {
  if (PlaceholderShown() || ListBox1->ItemIndex() < 0) return;
  ListBox1->setToolTip(vcl::ScreenName(ListBox1->Item(ListBox1->ItemIndex())));
}

void TMain::Loadfilelist1Click(QObject*) {
  if (!OpenDialog2->Execute(this)) return;
  std::string name = OpenDialog2->FileName();
  std::vector<std::string> entries;
  platform::IoError error;
  // Read before the list is cleared, so a failed load leaves it as it was.
  if (!LoadFilenameList(name, entries, error))
    throw std::runtime_error("Cannot open file \"" + name + "\". " + error.message);
  ListBox1->Clear();
  for (const std::string& entry : entries) ListBox1->Add(entry);
  if (ListBox1->Count() == 0) ShowPlaceholder();
  bool placeholder = PlaceholderShown();
  SpeedButton2->setEnabled(!placeholder);
  SpeedButton3->setEnabled(!placeholder);
}

void TMain::Savefilelistas1Click(QObject*) {
  if (!SaveDialog1->Execute(this)) return;
  std::string name = SaveDialog1->FileName();
  platform::IoError error;
  if (!SaveFilenameList(name, ListBox1->Items(), error))
    throw std::runtime_error("Cannot create file \"" + name + "\". " + error.message);
}

void TMain::CompressAll() {
  // While the run lets events through, a close request waits for its end.
  struct RunScope {
    TMain& form;
    explicit RunScope(TMain& f) : form(f) {
      ++form.runDepth_;
      form.pacer_->SetPacing(true);
    }
    ~RunScope() {
      if (--form.runDepth_ > 0) return;
      form.pacer_->SetPacing(false);
      form.ListBox1->ScrollToCaret();  // also when an error ended the run before its report
      if (form.closePending_) {
        form.closePending_ = false;
        QTimer::singleShot(0, &form, [f = &form] { f->close(); });
      }
    }
  } scope(*this);
  MainBatchWindow window(*this);
  trimwell::CompressAll(window, RunOptions());
}

// Qt events.

void TMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (event->spontaneous()) return;
  if (QWindow* window = windowHandle()) window->installEventFilter(this);
  vcl::CentreOnScreen(this);
  vcl::Guarded([&] { FormShow(this); });
}

void TMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  vcl::Guarded([&] { FormResize(this); });
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
  // The window manager's frame becomes known while the window goes on screen,
  // with no event of the widget's own.
  if (watched == windowHandle() &&
      (event->type() == QEvent::Expose || event->type() == QEvent::Move ||
       event->type() == QEvent::Resize))
    frameFit_.Fit(*this);
  return QMainWindow::eventFilter(watched, event);
}

void TMain::closeEvent(QCloseEvent* event) {
  if (runDepth_ > 0) {
    closePending_ = true;
    event->ignore();
    return;
  }
  vcl::CloseAction action = vcl::CloseAction::Hide;
  vcl::Guarded([&] { FormClose(this, action); });
  if (action == vcl::CloseAction::None)
    event->ignore();
  else
    event->accept();
}

void TMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      return;
    }
}

void TMain::dropEvent(QDropEvent* event) {
  QMainWindow::dropEvent(event);
  vcl::Guarded([&] { WMDropFiles(event); });
  event->acceptProposedAction();
}

}  // namespace trimwell
