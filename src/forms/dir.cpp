#include "forms/dir.h"

#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>

#include "forms/mainform.h"
#include "vcl/forms.h"
#include "vcl/modal_guard.h"
#include "vcl/trace.h"

namespace trimwell {

TDF* DF = nullptr;

namespace {

const QSize kClientSize(282, 296);
constexpr const char* kSection = "Options";
constexpr const char* kDirectoryKey = "Directory";
constexpr const char* kFileMaskKey = "FileMask";
constexpr const char* kSubDirectoriesKey = "SubDirectories";
constexpr const char* kDefaultMasks = "*.*htm*;*.*asp*;*.*php*;*.cfm";
constexpr const char* kStopCaption = "STOP";
// How often the search lets events through: often enough that STOP, Escape
// and the list's drawing answer at once, seldom enough that drawing the
// list costs little next to the search.
constexpr std::chrono::milliseconds kDispatchInterval{10};

}  // namespace

// Only the folder itself is opened (its "." entry is looked up by name), so
// a large folder is not listed an extra time.
std::optional<std::string> WhyUnsearchable(const std::string& folder) {
  const std::string self = folder.ends_with('\\') ? folder : folder + '\\';
  platform::TSearchRec rec;
  const int result = platform::FindFirst(self + ".", platform::faAnyFile, rec);
  platform::FindClose(rec);
  switch (result) {
    case 0:
      return std::nullopt;
    case platform::kErrorAccessDenied:
      return "it cannot be read";
    case platform::kErrorPathNotFound:
      return "it does not exist";
    default:
      return "it cannot be opened";
  }
}

namespace {

trimwell::SettingsIni& Settings() {
  if (!Main || !Main->SettingsIni) throw std::logic_error("the settings file is not open");
  return *Main->SettingsIni;
}

// A value read back at the longest length a setting gives may have been cut
// (a cut folder can name another folder), and masks that the edit cannot hold
// as their bytes would be written back as other bytes: such values are not
// used, and stay in the file as they are.
bool Whole(const std::string& value) {
  return !value.empty() && value.size() < trimwell::SettingsIni::kMaxValueLength;
}

}  // namespace

std::string StoredFileMask(const trimwell::SettingsIni& settings) {
  std::string masks = settings.ReadString(kSection, kFileMaskKey, "");
  return Whole(masks) && vcl::Edit::Holds(masks) ? masks : kDefaultMasks;
}

bool StoredSubDirectories(const trimwell::SettingsIni& settings) {
  return settings.ReadString(kSection, kSubDirectoriesKey, "") != "False";
}

TDF::TDF(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setFont(vcl::PixelFont({"MS Sans Serif"}, 11));
  setWindowTitle(QStringLiteral("Add Directory..."));
  setFixedSize(kClientSize);
  CreateControls();
  BindEvents();
  vcl::KeepModalDialogInFront(this);
}

TDF::~TDF() {
  if (DF == this) DF = nullptr;
}

void TDF::CreateControls() {
  NewDriveComboBox1 = new TNewDriveComboBox(this);
  NewDriveComboBox1->setGeometry(8, 8, 265, 22);
  NewDirectoryListBox1 = new TNewDirectoryListBox(this);
  NewDirectoryListBox1->setGeometry(8, 34, 265, 185);
  NewDriveComboBox1->SetDirList(NewDirectoryListBox1);
  NewDriveComboBox1->SetTextCase(TNewTextCase::tcUpperCase);

  // The label and the check box are made as wide as their captions need in
  // the font the system has, which may be wider than the one they were laid
  // out for; the mask edit starts after the label.
  Label1 = new vcl::Label(this);
  Label1->SetCaption("File mask:");
  Label1->setGeometry(8, 225, std::max(47, Label1->sizeHint().width()), 13);

  Edit1 = new vcl::Edit(this);
  const int editLeft = std::max(60, Label1->geometry().right() + 4);
  Edit1->setGeometry(editLeft, 222, 273 - editLeft, 21);
  Edit1->SetText(kDefaultMasks);

  CheckBox1 = new vcl::CheckBox(this);
  CheckBox1->setText(QStringLiteral("Include sub-directories"));
  CheckBox1->setGeometry(8, 245, std::clamp(CheckBox1->sizeHint().width(), 129, 265), 17);
  CheckBox1->SetChecked(true);

  BitBtn1 = new vcl::BitBtn(this);
  BitBtn1->SetCaption("Add");
  BitBtn1->SetGlyph(QImage(QStringLiteral(":/art/check.bmp")));
  BitBtn1->setGeometry(120, 264, 75, 25);
  BitBtn1->setDefault(true);

  BitBtn2 = new vcl::BitBtn(this);
  BitBtn2->SetCaption("Cancel");
  BitBtn2->SetGlyph(QImage(QStringLiteral(":/art/cross.bmp")));
  BitBtn2->setGeometry(200, 264, 75, 25);
  BitBtn2->installEventFilter(this);

  // The label takes no focus; the search is no control at all.
  Label1->setFocusPolicy(Qt::NoFocus);
  setTabOrder(NewDriveComboBox1, NewDirectoryListBox1);
  setTabOrder(NewDirectoryListBox1, Edit1);
  setTabOrder(Edit1, CheckBox1);
  setTabOrder(CheckBox1, BitBtn1);
  setTabOrder(BitBtn1, BitBtn2);

  FileSearch1 = std::make_unique<TFileSearch>();
}

void TDF::BindEvents() {
  // A button's modal result is set before its handler runs; the dialog then
  // closes as soon as the handler has returned.
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    modalResult_ = ModalResult::Ok;
    vcl::Guarded([&] { BitBtn1Click(BitBtn1); });
    CloseIfAsked();
  });
  connect(BitBtn2, &QPushButton::clicked, this, [this] {
    modalResult_ = ModalResult::Cancel;
    vcl::Guarded([&] { BitBtn2Click(BitBtn2); });
    CloseIfAsked();
  });
  NewDirectoryListBox1->OnChange = [this] {
    vcl::Guarded([&] { NewDirectoryListBox1Change(NewDirectoryListBox1); });
  };
  Edit1->OnChange = [this] { vcl::Guarded([&] { Edit1Change(Edit1); }); };
  CheckBox1->OnClick = [this] { vcl::Guarded([&] { CheckBox1Click(CheckBox1); }); };

  FileSearch1->OnFileFind = [this](std::string fullpath, TSearchRec info) {
    FileSearch1FileFind(this, std::move(fullpath), std::move(info));
  };
  FileSearch1->OnFinish = [this](TFileSearch&) { FileSearch1Finish(this); };
  FileSearch1->ProcessMessages = vcl::PacedDispatch(kDispatchInterval);
}

// Event handlers.

void TDF::BitBtn1Click(QObject*) {
  const std::string masks = Edit1->Text();
  if (masks.size() > kMaxFileMask) {
    // Nothing is searched, and the dialog stays for the masks to be shortened.
    modalResult_ = ModalResult::None;
    throw std::runtime_error("The file mask is " + std::to_string(masks.size()) +
                             " characters long; it may hold at most " +
                             std::to_string(kMaxFileMask) + " characters.");
  }
  const std::string folder = NewDirectoryListBox1->Directory();
  // A folder that cannot be read would give no match, which is not a folder
  // without matches: the dialog stays for another folder.
  if (std::optional<std::string> why = WhyUnsearchable(folder)) {
    modalResult_ = ModalResult::None;
    throw std::runtime_error("The folder " + folder + " cannot be searched: " + *why + ".");
  }
  // The folder goes to the search whole, so ";", "*" and "?" in its name are
  // part of the name; only the masks are split.
  FileSearch1->SetSearchFolder(folder, masks);
  FileSearch1->RecurseSubFolders = CheckBox1->Checked();
  BitBtn2->SetCaption(kStopCaption);
  vcl::Trace("DF.BitBtn2", kStopCaption);
  QFont bold = BitBtn2->font();
  bold.setBold(true);
  BitBtn2->setFont(bold);
  BitBtn1->setEnabled(false);
  searching_ = true;
  try {
    FileSearch1->Execute();
  } catch (...) {
    searching_ = false;
    throw;
  }
  searching_ = false;
}

void TDF::FileSearch1FileFind(QObject*, std::string fullpath, TSearchRec info) {
  Main->AddFilePaths({fullpath + info.Name});
}

void TDF::FileSearch1Finish(QObject*) {
  Close();
}

void TDF::FormClose(QObject*, vcl::CloseAction& Action) {
  Action = vcl::CloseAction::Free;
}

void TDF::BitBtn2Click(QObject*) {
  if (searching_) FileSearch1->Stop = true;
  Close();
}

void TDF::NewDirectoryListBox1Change(QObject*) {
  vcl::Trace("DF.NewDirectoryListBox1", NewDirectoryListBox1->Directory());
  Settings().WriteString(kSection, kDirectoryKey, NewDirectoryListBox1->Directory());
}

void TDF::Edit1Change(QObject*) {
  Settings().WriteString(kSection, kFileMaskKey, Edit1->Text());
}

void TDF::FormShow(QObject*) {
  trimwell::SettingsIni& settings = Settings();
  const std::string directory = settings.ReadString(kSection, kDirectoryKey, "");
  if (Whole(directory)) NewDirectoryListBox1->SetDirectory(directory);
  Edit1->SetText(StoredFileMask(settings));
  CheckBox1->SetChecked(StoredSubDirectories(settings));
}

void TDF::CheckBox1Click(QObject*) {
  Settings().WriteString(kSection, kSubDirectoriesKey, CheckBox1->Checked() ? "True" : "False");
}

// Closing.

void TDF::Close() {
  modalResult_ = ModalResult::Cancel;
  CloseIfAsked();
}

void TDF::CloseIfAsked() {
  if (modalResult_ == ModalResult::None || searching_) return;
  vcl::CloseAction action = vcl::CloseAction::Hide;
  vcl::Guarded([&] { FormClose(this, action); });
  if (action == vcl::CloseAction::None) {
    modalResult_ = ModalResult::None;
    return;
  }
  // Freed once the modal display has returned.
  if (action == vcl::CloseAction::Free) setAttribute(Qt::WA_DeleteOnClose);
  const int result = modalResult_ == ModalResult::Ok ? QDialog::Accepted : QDialog::Rejected;
  modalResult_ = ModalResult::None;
  closing_ = true;
  QDialog::done(result);
  closing_ = false;
}

void TDF::reject() {
  Close();
}

// Qt events.

void TDF::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous() || shown_) return;
  shown_ = true;
  vcl::CentreOnScreenOnceFramed(this);
  // The controls fill themselves before the settings move them.
  NewDriveComboBox1->HandleNeeded();
  NewDirectoryListBox1->HandleNeeded();
  NewDriveComboBox1->setFocus();
  vcl::Guarded([&] { FormShow(this); });
}

void TDF::closeEvent(QCloseEvent* event) {
  if (closing_) return;  // the dialog's own close, under way
  // The close box: while a search runs the dialog stays until it is over.
  event->ignore();
  Close();
}

namespace {

bool IsEnterKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

void TDF::keyPressEvent(QKeyEvent* event) {
  // Escape is the Cancel button's: during a search it stops the search.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    if (BitBtn2->isEnabled()) BitBtn2->click();
    return;
  }
  // Enter is the Add button's, which is disabled during a search: it does
  // nothing then, wherever the focus is.
  if (searching_ && IsEnterKey(event)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TDF::eventFilter(QObject* watched, QEvent* event) {
  // Disabling Add moves the focus to the next button, STOP, which would take
  // Enter as its own click: a search is stopped only by a click on STOP,
  // Escape or the close box, never by Enter meant for Add.
  if (watched == BitBtn2 && searching_ && IsEnterKey(event)) {
    event->accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace trimwell
