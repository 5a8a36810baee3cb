// The folder browsing controls: a directory list that shows one folder as a
// small tree (its root, the folders down to it, the folder itself, its
// subfolders) and a drive selector, which work as a pair. Picking a drive
// moves the linked list there; moving the list to another drive moves the
// selector. Every move of the list goes through the process's current folder
// (platform/drives/current_folder.h) and leaves it there; the host process's own
// working directory never moves, so no browsed volume is kept busy.
#pragma once

#include <QMetaObject>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "controls/control_pictures.h"
#include "core/folder_tree.h"
#include "vcl/owner_draw_combo_box.h"
#include "vcl/owner_draw_list_box.h"

namespace trimwell::vcl {
class Label;
struct Message;
}  // namespace trimwell::vcl

namespace trimwell {

class TNewDriveComboBox;

using TNewFolderKind = core::FolderKind;
constexpr TNewFolderKind fkClosed = core::FolderKind::Closed;
constexpr TNewFolderKind fkOpen = core::FolderKind::Open;
constexpr TNewFolderKind fkCurrent = core::FolderKind::Current;

class TNewDirectoryListBox : public vcl::OwnerDrawListBox {
  Q_OBJECT

 public:
  explicit TNewDirectoryListBox(QWidget* owner = nullptr);
  ~TNewDirectoryListBox() override;

  // The selector linked to this list; set and cleared by the selector.
  TNewDriveComboBox* DriveSelector = nullptr;
  // True while AssignDirectory switches the drive: the drive step leaves the
  // rebuilding to it.
  bool ChangingDirectory = false;
  // The shown volume keeps the case of names / tells names apart by case.
  bool KeepNameCase = false;
  bool NamesCaseSensitive = false;
  std::array<controls::PicturePair, 3> FolderPictures;

  // The current folder, a full path; only roots end with "\". Assigning it
  // moves the list, across drives too.
  const std::string& Directory() const { return directory_; }
  void SetDirectory(const std::string& value) { AssignDirectory(value); }
  vcl::Label* DirLabel() const { return dirLabel_; }
  void SetDirLabel(vcl::Label* label);

  // Raised after every move, once the label shows the new folder.
  std::function<void()> OnChange;

  virtual void AssignDirectory(const std::string& value);
  virtual void SignalChange();
  virtual void FillItems();

  // The drive letter of Directory, or "\" on a share.
  char CurrentDriveChar() const;
  // Moves to drive `letter`'s current folder, or its root when that folder is
  // gone (NUL: no drive); nothing when the list is on that drive already, or
  // on a share for NUL.
  void FollowDrive(char letter);
  void EnterDirectory(const std::string& directoryPart);
  void OpenSelectedItem();
  std::string PathOfItem(int index) const;
  std::string ShownName(const std::string& text) const;
  int CompareDirectoryNames(const std::string& a, const std::string& b) const;
  // Adds the subfolders of `folder` to the sorted `list`; the number added.
  int ListSubfolders(const std::string& folder, std::vector<std::string>& list) const;
  void LoadFolderPictures();
  void ReleaseFolderPictures();
  void AdjustItemHeight();
  void RefreshDirLabel();

  void DrawItem(QPainter& painter, int index, const QRect& rect, bool selected) override;

 protected:
  void CreateWnd() override;
  void DblClick() override;
  void KeyPress(char& key) override;
  void FontChanged() override;
  void ColorChanged() override;

 private:
  // A volume arrived or left: the entries are rebuilt when it is the list's.
  bool VolumeNoticeHook(const vcl::Message& message);

  std::string directory_;
  vcl::Label* dirLabel_ = nullptr;
  QMetaObject::Connection dirLabelGone_;
  int hookId_ = 0;
};

enum TNewTextCase { tcLowerCase, tcUpperCase };

class TNewDriveComboBox : public vcl::OwnerDrawComboBox {
  Q_OBJECT

 public:
  explicit TNewDriveComboBox(QWidget* owner = nullptr);
  ~TNewDriveComboBox() override;

  // Rebuild when a volume arrives or leaves.
  bool AutoRefresh = true;
  // The current drive's letter in the case of TextCase; NUL for none (the
  // list is on a share).
  char SelectedDrive = '\0';
  // One pair per letter a..z; null for drives absent when they were built.
  std::array<controls::PicturePair, 26> DrivePictures;

  TNewDirectoryListBox* DirList() const { return dirList_; }
  void SetDirList(TNewDirectoryListBox* value);
  TNewTextCase TextCase() const { return textCase_; }
  void SetTextCase(TNewTextCase value);

  virtual void FillDriveItems();
  void ChooseDrive(char letter);
  void LoadDrivePictures();
  void ReleaseDrivePictures();
  void AdjustItemHeight();
  bool DeviceChangeHook(const vcl::Message& message);
  void AddDriveEntry(char letter, const std::string& name, int index);

  void DrawItem(QPainter& painter, int index, const QRect& rect, bool selected) override;

 protected:
  void CreateWnd() override;
  void Click() override;
  void FontChanged() override;
  void ColorChanged() override;

 private:
  TNewDirectoryListBox* dirList_ = nullptr;
  QMetaObject::Connection dirListGone_, selectorGone_;
  TNewTextCase textCase_ = tcLowerCase;
  int hookId_ = 0;
};

}  // namespace trimwell
