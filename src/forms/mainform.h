// The main window: the file list, the buttons that add to it, delete from it
// and compact its files, the progress bar and status panel, and the menus.
#pragma once

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

#include "core/compress.h"
#include "core/settings_ini.h"
#include "forms/product.h"
#include "forms/run_details.h"
#include "vcl/application.h"
#include "vcl/controls.h"
#include "vcl/file_dialog.h"
#include "vcl/frame_fit.h"
#include "vcl/frame_pacer.h"
#include "vcl/list_box.h"

class QAction;
class QMenu;
class QMenuBar;

namespace trimwell {

inline constexpr const char* kPlaceholder = "No files added";

class TMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMain(QWidget* parent = nullptr);
  ~TMain() override;

  vcl::ListBox* ListBox1;
  std::unique_ptr<vcl::FileDialog> OpenDialog1;
  vcl::Panel* Panel1;
  vcl::ProgressBar* ProgressBar1;
  vcl::Panel* Panel2;
  vcl::Panel* Panel3;
  vcl::SpeedButton* SpeedButton1;
  vcl::SpeedButton* SpeedButton2;
  vcl::SpeedButton* SpeedButton3;
  QMenuBar* MainMenu1;
  QAction* About1;
  QMenu* PopupMenu1;
  QAction* Files1;
  QAction* Directory1;
  QMenu* PopupMenu2;
  QAction* Deleteselected1;
  QAction* Deleteall1;
  QMenu* Help1;
  QAction* VersionHistory1;
  QMenu* PopupMenu3;
  QAction* Loadfilelist1;
  QAction* Savefilelistas1;
  std::unique_ptr<vcl::FileDialog> OpenDialog2;
  std::unique_ptr<vcl::FileDialog> SaveDialog1;
  // The run's choices and details, in the list's context menu (run_choices.cpp).
  QMenu* Options1;
  QAction* LineEndsCrLf1;
  QAction* LineEndsLf1;
  QAction* LineEndsKeep1;
  QAction* KeepBlocks1;
  QAction* RunDetails1;
  RunOutcomes LastRun;  // what the last run that reached its report did

  // The settings store (see settings_location.h), created when the window is shown.
  std::unique_ptr<trimwell::SettingsIni> SettingsIni;

  // The file list.
  bool PlaceholderShown() const;
  void ShowPlaceholder();
  void AddFilePaths(const std::vector<std::string>& Paths);

  // Event handlers.
  void FormShow(QObject* Sender);
  void FormResize(QObject* Sender);
  void FormClose(QObject* Sender, vcl::CloseAction& Action);
  void SpeedButton1Click(QObject* Sender);
  void SpeedButton2Click(QObject* Sender);
  void SpeedButton3Click(QObject* Sender);
  void VersionHistory1Click(QObject* Sender);
  void About1Click(QObject* Sender);
  void Directory1Click(QObject* Sender);
  void Files1Click(QObject* Sender);
  void Deleteselected1Click(QObject* Sender);
  void Deleteall1Click(QObject* Sender);
  void ListBox1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
  void ListBox1MouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
  void Loadfilelist1Click(QObject* Sender);
  void Savefilelistas1Click(QObject* Sender);
  void LineEnds1Click(QObject* Sender);
  void KeepBlocks1Click(QObject* Sender);
  void RunDetails1Click(QObject* Sender);
  // Told after the report when files lost such indentation, and how to keep it.
  static std::string LostIndentationNotice(int files);
  // Files dropped on the window: each one appended on its own.
  void WMDropFiles(QDropEvent* Msg);

  // The batch run over the file list ("Compress All").
  void CompressAll();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Made once, by the constructor (mainform_controls.cpp).
  void CreateControls();
  void CreateMenus();
  void CreateRunChoices();
  // The choices as settings.ini holds them, read when the window is shown.
  void ReadRunChoices();
  CompressOptions RunOptions() const;

  vcl::FrameFit frameFit_;     // the start and smallest outer size, frame included
  int runDepth_ = 0;           // batch runs in progress (they let events through)
  bool closePending_ = false;  // a close asked for during a run
  // Paints the window at most once a frame while a run changes it per file.
  vcl::FramePacer* pacer_;
};

// The one main window.
extern TMain* Main;

}  // namespace trimwell
