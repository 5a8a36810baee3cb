// The "Add Directory..." dialog: a drive selector and directory list to pick
// a folder, the file masks and whether the folders below it are searched too.
// Add searches the folder and appends each match to the main window's file
// list the moment it is found (each mask searches anew, so a name that two
// masks match comes twice); meanwhile Cancel reads "STOP" and ends the
// search. The dialog closes when the search is over; a folder that cannot be
// read is told, and the dialog stays. Every choice is written to the settings file
// the moment it changes and restored when the dialog is shown again.
#pragma once

#include <QDialog>

#include <memory>
#include <optional>
#include <string>

#include "controls/NewFCtrl.h"
#include "core/FileFind.h"
#include "core/settings_ini.h"
#include "vcl/application.h"
#include "vcl/controls.h"

namespace trimwell {

class TDF : public QDialog {
  Q_OBJECT

 public:
  // The longest mask text a search takes.
  static constexpr size_t kMaxFileMask = TFileSearch::kMaxSearchFile;

  explicit TDF(QWidget* parent = nullptr);
  ~TDF() override;

  TNewDriveComboBox* NewDriveComboBox1;
  TNewDirectoryListBox* NewDirectoryListBox1;
  vcl::Edit* Edit1;
  vcl::CheckBox* CheckBox1;
  vcl::BitBtn* BitBtn1;
  vcl::BitBtn* BitBtn2;
  vcl::Label* Label1;
  std::unique_ptr<TFileSearch> FileSearch1;

  // Event handlers.
  void BitBtn1Click(QObject* Sender);
  void FileSearch1FileFind(QObject* Sender, std::string fullpath, TSearchRec info);
  void FileSearch1Finish(QObject* Sender);
  void FormClose(QObject* Sender, vcl::CloseAction& Action);
  void BitBtn2Click(QObject* Sender);
  void NewDirectoryListBox1Change(QObject* Sender);
  void Edit1Change(QObject* Sender);
  void FormShow(QObject* Sender);
  void CheckBox1Click(QObject* Sender);

  // Asks the dialog to close. While a search runs the dialog stays up and
  // closes once the search is over.
  void Close();
  // Whether Add's search is running.
  bool Searching() const { return searching_; }

  // Every way of ending the dialog (Escape aside) comes through Close.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Keeps Enter from the STOP button during a search.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void BindEvents();
  // Closes the dialog when a close was asked for and no search is running:
  // the close step of the modal loop, which waits for the running handler.
  void CloseIfAsked();

  enum class ModalResult { None, Ok, Cancel };
  ModalResult modalResult_ = ModalResult::None;  // what a close was asked with
  bool searching_ = false;
  bool closing_ = false;  // inside the close step
  bool shown_ = false;
};

// The dialog being shown, or null when none is.
extern TDF* DF;

// Why `folder` cannot be searched at all, or nothing when it can be read.
std::optional<std::string> WhyUnsearchable(const std::string& folder);
// The masks that the dialog shows when it opens: the stored ones, or its own
// when none are stored that it can use.
std::string StoredFileMask(const trimwell::SettingsIni& settings);
// Whether the dialog shows "Include sub-directories" checked when it opens.
bool StoredSubDirectories(const trimwell::SettingsIni& settings);

}  // namespace trimwell
