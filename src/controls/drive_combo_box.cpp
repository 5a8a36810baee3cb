// The drive selector of the folder browsing controls.
#include <QCoreApplication>
#include <QPainter>

#include "controls/NewFCtrl.h"
#include "core/drive_entries.h"
#include "platform/base/ascii.h"
#include "platform/drives/current_folder.h"
#include "platform/drives/drives.h"
#include "vcl/application.h"
#include "vcl/font_text_height.h"
#include "vcl/list_box.h"

namespace trimwell {
namespace {

// What a drive's entry tells a screen reader: its letter (the entry's first
// two characters, so the keyboard search still finds it), its type, its
// label or share, and the folder it stands for.
QString SpokenDrive(const std::string& entry, const core::PresentDrive& drive,
                    const std::optional<std::string>& name) {
  using platform::DriveType;
  // The parts are joined in a fixed order. A fixed drive C labelled WORK gives "C: fixed drive,
  // label WORK", followed by its folder if it has one.
  QString spoken = vcl::ScreenName(entry.substr(0, 2)) + ' ';
  switch (drive.type) {
    case DriveType::Removable:
      spoken += QCoreApplication::translate("TNewDriveComboBox", "removable drive");
      break;
    case DriveType::Remote:
      spoken += QCoreApplication::translate("TNewDriveComboBox", "network drive");
      break;
    case DriveType::CdRom:
      spoken += QCoreApplication::translate("TNewDriveComboBox", "CD-ROM drive");
      break;
    case DriveType::RamDisk:
      spoken += QCoreApplication::translate("TNewDriveComboBox", "RAM disk");
      break;
    case DriveType::Fixed:
      spoken += QCoreApplication::translate("TNewDriveComboBox", "fixed drive");
      break;
    default:
      spoken += QCoreApplication::translate("TNewDriveComboBox", "drive of unknown type");
      break;
  }
  // A remote drive's name is read as its share even when it is empty. For other types an empty
  // name means there is no label, while a missing name adds nothing.
  if (name && drive.type == DriveType::Remote)
    spoken +=
        QCoreApplication::translate("TNewDriveComboBox", ", share %1").arg(vcl::ScreenName(*name));
  else if (name && !name->empty())
    spoken +=
        QCoreApplication::translate("TNewDriveComboBox", ", label %1").arg(vcl::ScreenName(*name));
  else if (name)
    spoken += QCoreApplication::translate("TNewDriveComboBox", ", no label");
  // The index counts from A, so 2 looks up drive C.
  const std::optional<platform::Drive> mapped =
      platform::FindDrive(static_cast<char>('A' + drive.index));
  // A drive without a folder is said to have no medium only if it is a CD-ROM or removable one;
  // for other types nothing is added.
  if (mapped && !mapped->hostRoot.empty())
    spoken += QCoreApplication::translate("TNewDriveComboBox", ", folder %1")
                  .arg(QString::fromLocal8Bit(mapped->hostRoot.c_str()));
  else if (drive.type == DriveType::CdRom || drive.type == DriveType::Removable)
    spoken += QCoreApplication::translate("TNewDriveComboBox", ", no medium");
  return spoken;
}

}  // namespace

// Only the starting letter is settled here; the entries come with CreateWnd.
TNewDriveComboBox::TNewDriveComboBox(QWidget* owner) : vcl::OwnerDrawComboBox(owner) {
  LoadDrivePictures();
  const std::string current = platform::CurrentDirectory();
  // A share path such as "\\server\share" has no colon in second place and gives '\0', which
  // stands for no drive.
  SelectedDrive = current.size() >= 2 && current[1] == ':' ? current[0] : '\0';
  AdjustItemHeight();
  if (vcl::App())
    hookId_ =
        vcl::App()->AddMessageHook([this](const vcl::Message& m) { return DeviceChangeHook(m); });
}

TNewDriveComboBox::~TNewDriveComboBox() {
  // The hook calls into this object, so it must not outlive it. The application may already be
  // gone by now.
  if (hookId_ && vcl::App()) vcl::App()->RemoveMessageHook(hookId_);
  ReleaseDrivePictures();
}

void TNewDriveComboBox::CreateWnd() {
  // The entries must be there before ChooseDrive, which looks for the letter among them.
  FillDriveItems();
  ChooseDrive(SelectedDrive);
}

// Rebuilds the entries without selecting one, so each caller follows it with ChooseDrive.
void TNewDriveComboBox::FillDriveItems() {
  Clear();
  const bool upper = textCase_ == tcUpperCase;
  for (const core::PresentDrive& drive : core::PresentDrives()) {
    // Index 2 gives 'C' or 'c'. The index itself goes with the entry as its object, by which
    // DrawItem finds the picture.
    const char letter = static_cast<char>((upper ? 'A' : 'a') + drive.index);
    std::optional<std::string> name = core::DriveEntryName(drive, upper);
    if (name)
      AddDriveEntry(letter, *name, drive.index);
    else
      Add(std::string(1, letter) + ":", drive.index);
    SetSpokenText(Count() - 1, SpokenDrive(Item(Count() - 1), drive, name));
  }
}

void TNewDriveComboBox::AddDriveEntry(char letter, const std::string& name, int index) {
  // The letter and colon must stay the first two characters: Click, ChooseDrive and SpokenDrive
  // all read them there.
  Add(std::string(1, letter) + ": " + name, index);
}

// Selects the drive's entry, moves the linked directory list to it and then raises Change, so a
// handler of Change finds the list already moved.
void TNewDriveComboBox::ChooseDrive(char letter) {
  // A drive already chosen is skipped only while an entry is selected. With none selected the same
  // letter is carried out again, which is how a refilled selector gets its selection back.
  if (ItemIndex() >= 0 && platform::UpperAscii(letter) == platform::UpperAscii(SelectedDrive))
    return;
  const char remembered = SelectedDrive;
  try {
    if (letter == '\0') {
      SelectedDrive = '\0';
      SetItemIndex(-1);
    } else {
      SelectedDrive = platform::UpperAscii(letter);
      if (textCase_ == tcLowerCase) SelectedDrive = platform::LowerAscii(SelectedDrive);
      // Letters are compared without regard to case. A drive with no entry leaves the loop without
      // a selection being set, and the steps after it still run.
      for (int i = 0; i < Count(); ++i) {
        const std::string& entry = Item(i);
        if (entry.size() >= 2 && entry[1] == ':' &&
            platform::UpperAscii(entry[0]) == platform::UpperAscii(SelectedDrive)) {
          SetItemIndex(i);
          break;
        }
      }
    }
    // The list returns at once if it is already on this drive. When the call came from its own
    // AssignDirectory, ChangingDirectory keeps it from rebuilding its rows here.
    if (dirList_) dirList_->FollowDrive(SelectedDrive);
    Change();
  } catch (...) {
    // Nothing selected, so that choosing any drive again is carried out.
    SelectedDrive = remembered;
    SetItemIndex(-1);
    throw;
  }
}

void TNewDriveComboBox::Click() {
  vcl::OwnerDrawComboBox::Click();
  if (ItemIndex() >= 0) ChooseDrive(Item(ItemIndex())[0]);
}

bool TNewDriveComboBox::DeviceChangeHook(const vcl::Message& message) {
  if (!AutoRefresh || message.msg != vcl::kDeviceChangeMessage || !message.header ||
      message.header->deviceType != vcl::kDeviceTypeVolume)
    return false;
  if (message.event != vcl::kDeviceArrival && message.event != vcl::kDeviceRemoveComplete)
    return false;
  // A volume that came or went can change which drives are present and their types, so pictures
  // and entries are both made anew before the drive is chosen again. A list already on that drive
  // ignores the choice and refreshes through its own hook.
  LoadDrivePictures();
  FillDriveItems();
  ChooseDrive(SelectedDrive);
  return false;
}

void TNewDriveComboBox::LoadDrivePictures() {
  // Emptied first, so that a drive no longer present does not keep its old picture.
  ReleaseDrivePictures();
  for (const core::PresentDrive& drive : core::PresentDrives())
    DrivePictures[static_cast<size_t>(drive.index)] =
        controls::DrivePicture(drive.type, Color(), HighlightColor());
}

void TNewDriveComboBox::ReleaseDrivePictures() {
  DrivePictures = {};
}

void TNewDriveComboBox::AdjustItemHeight() {
  // At least 16 pixels: a text height of 13 gives 16, one of 20 gives 20.
  SetItemHeight(std::max(vcl::FontTextHeight(font()), 16));
}

void TNewDriveComboBox::SetDirList(TNewDirectoryListBox* value) {
  // The old links go first; otherwise the end of a former list would clear the pointer to the new
  // one.
  QObject::disconnect(dirListGone_);
  QObject::disconnect(selectorGone_);
  if (dirList_) dirList_->DriveSelector = nullptr;
  dirList_ = value;
  if (!value) return;
  // A list has one selector: the one it had lets it go.
  if (value->DriveSelector && value->DriveSelector != this)
    value->DriveSelector->SetDirList(nullptr);
  // Set only after the former selector has let go, since its SetDirList(nullptr) clears this same
  // field.
  value->DriveSelector = this;
  // Each learns of the other's end.
  dirListGone_ = connect(value, &QObject::destroyed, this, [this] { dirList_ = nullptr; });
  // The list is the context, so this link ends with it. The check inside spares a list that has
  // since been given another selector.
  selectorGone_ = connect(this, &QObject::destroyed, value, [this, value] {
    if (value->DriveSelector == this) value->DriveSelector = nullptr;
  });
}

void TNewDriveComboBox::SetTextCase(TNewTextCase value) {
  textCase_ = value;
  const char remembered = SelectedDrive;
  // The entries carry the letter's case, so they are rebuilt, and ChooseDrive then puts
  // SelectedDrive into the new case too.
  FillDriveItems();
  ChooseDrive(remembered);
}

void TNewDriveComboBox::FontChanged() {
  AdjustItemHeight();
  RecreateWnd();
}

void TNewDriveComboBox::ColorChanged() {
  // The pictures are made for the present background and highlight colours.
  LoadDrivePictures();
}

void TNewDriveComboBox::DrawItem(QPainter& painter, int index, const QRect& rect, bool selected) {
  painter.fillRect(rect, painter.background());
  // The drive's index, not the row: with drives A, C and D present, row 1 is drive 2.
  const int drive = Object(index);
  const QPixmap& picture = DrivePictures[static_cast<size_t>(drive)][selected ? 1 : 0];
  int pictureWidth = 16;
  if (!picture.isNull()) {
    pictureWidth = picture.width();
    painter.drawPixmap(rect.left() + 4,
                       (rect.top() + rect.top() + rect.height() - picture.height()) / 2, picture);
  }
  QRect text = rect;
  // With a picture 16 pixels wide the text starts 24 from the left edge: 4 before the picture and
  // 4 after it. An entry without a picture keeps the same place.
  text.setLeft(rect.left() + pictureWidth + 8);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   vcl::ScreenName(Item(index)));
}

}  // namespace trimwell
