// The directory list of the folder browsing controls.
#include <QPainter>

#include "controls/NewFCtrl.h"
#include "controls/directory_tree_accessible.h"
#include "core/folder_paths.h"
#include "platform/base/ascii.h"
#include "platform/drives/current_folder.h"
#include "platform/drives/drives.h"
#include "platform/search/folder_listing.h"
#include "vcl/application.h"
#include "vcl/controls.h"
#include "vcl/font_text_height.h"
#include "vcl/list_box.h"

namespace trimwell {
namespace {

// Ends an update of the rows when the rebuild ends, also by an exception.
class UpdateLock {
 public:
  explicit UpdateLock(vcl::OwnerDrawListBox& list) : list_(list) { list_.BeginUpdate(); }
  ~UpdateLock() { list_.EndUpdate(); }
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

 private:
  vcl::OwnerDrawListBox& list_;
};

}  // namespace

TNewDirectoryListBox::TNewDirectoryListBox(QWidget* owner) : vcl::OwnerDrawListBox(owner) {
  resize(145, height());
  LoadFolderPictures();
  directory_ = platform::CurrentDirectory();
  AdjustItemHeight();
  if (vcl::App())
    hookId_ =
        vcl::App()->AddMessageHook([this](const vcl::Message& m) { return VolumeNoticeHook(m); });
  static const bool toldAsTree = (controls::InstallDirectoryTreeAccessibility(), true);
  (void)toldAsTree;
}

TNewDirectoryListBox::~TNewDirectoryListBox() {
  if (hookId_ && vcl::App()) vcl::App()->RemoveMessageHook(hookId_);
  ReleaseFolderPictures();
}

void TNewDirectoryListBox::CreateWnd() {
  FillItems();
}

void TNewDirectoryListBox::SetDirLabel(vcl::Label* label) {
  QObject::disconnect(dirLabelGone_);
  dirLabel_ = label;
  if (label)
    dirLabelGone_ = connect(label, &QObject::destroyed, this, [this] { dirLabel_ = nullptr; });
  RefreshDirLabel();
}

char TNewDirectoryListBox::CurrentDriveChar() const {
  return directory_.empty() ? '\0' : directory_[0];
}

void TNewDirectoryListBox::AssignDirectory(const std::string& value) {
  if (value.empty() || CompareDirectoryNames(value, directory_) == 0) return;
  const core::SplitPath split = core::SplitPathText(value);
  if (CurrentDriveChar() != split.drive) {
    ChangingDirectory = true;
    const std::string before = directory_;
    try {
      if (DriveSelector)
        DriveSelector->ChooseDrive(split.drive);
      else
        FollowDrive(split.drive);
    } catch (...) {
      // The drive step does not rebuild the entries: the list goes back to
      // the folder they show, as the selector goes back to its drive.
      ChangingDirectory = false;
      directory_ = before;
      platform::SetCurrentDirectory(before);
      throw;
    }
    ChangingDirectory = false;
  }
  // A drive-relative folder is entered on its own drive: when that drive
  // cannot be entered the list stays where it is, instead of taking the same
  // folder on the drive it was on.
  std::string part = split.directory;
  if (platform::IsAsciiLetter(split.drive) && !part.empty() && part[0] == '\\')
    part = std::string(1, split.drive) + ":" + part;
  EnterDirectory(part);
}

void TNewDirectoryListBox::FollowDrive(char letter) {
  const char current = CurrentDriveChar();
  // No drive is where a list on a share already is.
  if (platform::UpperAscii(letter) == platform::UpperAscii(current) ||
      (letter == '\0' && !platform::IsAsciiLetter(current)))
    return;
  if (letter != '\0') {
    // A drive whose remembered folder is gone is entered at its root; one
    // that cannot be entered leaves the list where it is.
    const std::string drive = std::string(1, letter) + ":";
    if (platform::SetCurrentDirectory(drive) || platform::SetCurrentDirectory(drive + "\\"))
      directory_ = platform::CurrentDirectory();
    else
      platform::SetCurrentDirectory(directory_);
  }
  if (!ChangingDirectory) {
    FillItems();
    SignalChange();
  }
}

void TNewDirectoryListBox::EnterDirectory(const std::string& directoryPart) {
  platform::SetCurrentDirectory(directory_);
  // A folder that cannot be entered leaves the list where it is, also when
  // its own folder is gone and the current folder stands somewhere else.
  if (platform::SetCurrentDirectory(directoryPart)) directory_ = platform::CurrentDirectory();
  FillItems();
  SignalChange();
}

void TNewDirectoryListBox::SignalChange() {
  RefreshDirLabel();
  if (OnChange) OnChange();
}

void TNewDirectoryListBox::RefreshDirLabel() {
  if (dirLabel_) dirLabel_->SetCaption(directory_);
}

void TNewDirectoryListBox::FillItems() {
  int current = -1;
  {
    UpdateLock lock(*this);
    Clear();
    platform::VolumeInformation volume;
    if (!platform::ReadVolumeInformation(core::DrivePart(directory_) + "\\", volume)) return;
    const core::NameCase nameCase = core::NameCaseOfFlags(volume.flags);
    KeepNameCase = nameCase.keep;
    NamesCaseSensitive = nameCase.caseSensitive;
    for (const core::FolderEntry& entry : core::PathEntries(directory_))
      Add(entry.name, static_cast<int>(entry.kind));
    current = Count() - 1;
    std::vector<std::string> subfolders;
    ListSubfolders(directory_, subfolders);
    for (const std::string& name : subfolders) Add(name, static_cast<int>(fkClosed));
  }
  if (HandleAllocated()) SetItemIndex(current);
}

int TNewDirectoryListBox::ListSubfolders(const std::string& folder,
                                         std::vector<std::string>& list) const {
  // A share that does not answer in time has no subfolders to show.
  std::optional<std::vector<std::string>> names = platform::SubfolderNames(folder);
  if (!names) return 0;
  const size_t before = list.size();
  list.insert(list.end(), names->begin(), names->end());
  list = core::SortedSubfolders(std::move(list), NamesCaseSensitive);
  return static_cast<int>(list.size() - before);
}

std::string TNewDirectoryListBox::PathOfItem(int index) const {
  if (index < 0 || index >= Count()) return "";
  return core::PathOfEntry(directory_, index,
                           {Item(index), static_cast<TNewFolderKind>(Object(index))});
}

void TNewDirectoryListBox::OpenSelectedItem() {
  AssignDirectory(PathOfItem(ItemIndex()));
}

std::string TNewDirectoryListBox::ShownName(const std::string& text) const {
  return core::ShownName(text, {KeepNameCase, NamesCaseSensitive});
}

int TNewDirectoryListBox::CompareDirectoryNames(const std::string& a, const std::string& b) const {
  return core::CompareDirectoryNames(a, b, NamesCaseSensitive);
}

void TNewDirectoryListBox::DblClick() {
  vcl::OwnerDrawListBox::DblClick();
  OpenSelectedItem();
}

void TNewDirectoryListBox::KeyPress(char& key) {
  vcl::OwnerDrawListBox::KeyPress(key);
  if (key == '\r') OpenSelectedItem();
}

void TNewDirectoryListBox::LoadFolderPictures() {
  ReleaseFolderPictures();
  for (TNewFolderKind kind : {fkClosed, fkOpen, fkCurrent})
    FolderPictures[static_cast<size_t>(kind)] =
        controls::FolderPicture(kind, Color(), HighlightColor());
}

void TNewDirectoryListBox::ReleaseFolderPictures() {
  FolderPictures = {};
}

void TNewDirectoryListBox::AdjustItemHeight() {
  SetItemHeight(std::max(vcl::FontTextHeight(font()), 16));
}

void TNewDirectoryListBox::FontChanged() {
  AdjustItemHeight();
}

void TNewDirectoryListBox::ColorChanged() {
  LoadFolderPictures();
}

void TNewDirectoryListBox::DrawItem(QPainter& painter, int index, const QRect& rect,
                                    bool selected) {
  painter.fillRect(rect, painter.background());
  const auto kind = static_cast<TNewFolderKind>(Object(index));
  const QPixmap& picture = FolderPictures[static_cast<size_t>(kind)][selected ? 1 : 0];
  int indent = index * 4 + 4;
  int pictureWidth = 16;
  if (!picture.isNull()) {
    // Every subfolder stands one level below the current folder's entry.
    if (kind == fkClosed) indent = core::FolderDepth(directory_) * 4 + 4;
    pictureWidth = picture.width();
    painter.drawPixmap(rect.left() + indent,
                       (rect.top() + rect.top() + rect.height() - picture.height()) / 2, picture);
  }
  QRect text = rect;
  text.setLeft(rect.left() + pictureWidth + indent + 4);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   vcl::ScreenName(ShownName(Item(index))));
}

bool TNewDirectoryListBox::VolumeNoticeHook(const vcl::Message& message) {
  if (message.msg != vcl::kDeviceChangeMessage || !message.header ||
      message.header->deviceType != vcl::kDeviceTypeVolume)
    return false;
  if (message.event != vcl::kDeviceArrival && message.event != vcl::kDeviceRemoveComplete)
    return false;
  const char drive = platform::UpperAscii(CurrentDriveChar());
  const uint32_t units = static_cast<const vcl::DeviceBroadcastVolume*>(message.header)->unitMask;
  if (platform::IsAsciiLetter(drive) && (units & (1u << (drive - 'A')))) FillItems();
  return false;
}

}  // namespace trimwell
