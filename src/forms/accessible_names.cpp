/*
 * Sets accessible names, descriptions, roles and label buddies on the controls of four windows.
 * The functions reach through each form's control pointers without a null check, so they must run
 * after the controls are created; TAbout calls its one at the end of CreateControls. Texts are
 * translated at the moment of the call, with the form's class name as context. The main window's
 * function ends by using DescribeRunStatus for the progress bar's first name.
 */
#include "forms/accessible_names.h"

#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>

#include "forms/aboutform.h"
#include "forms/dir.h"
#include "forms/mainform.h"
#include "forms/splashscreen.h"
#include "vcl/accessible.h"

namespace trimwell {

void DescribeMainWindowControls(TMain& form) {
  form.ListBox1->setAccessibleName(QCoreApplication::translate("TMain", "File list"));
  form.ListBox1->setAccessibleDescription(
      QCoreApplication::translate("TMain", "The files Compress All makes smaller"));
  // The two glyph buttons show no text: their names say what they do.
  form.SpeedButton1->setAccessibleName(QCoreApplication::translate("TMain", "Add"));
  form.SpeedButton1->setAccessibleDescription(
      QCoreApplication::translate("TMain", "Add files or a folder to the list"));
  form.SpeedButton2->setAccessibleName(QCoreApplication::translate("TMain", "Remove"));
  form.SpeedButton2->setAccessibleDescription(
      QCoreApplication::translate("TMain", "Remove the selected files or all files from the list"));
  // Only a description is set, so this button's name is left as it stands.
  form.SpeedButton3->setAccessibleDescription(
      QCoreApplication::translate("TMain", "Make every file in the list smaller"));
  // Starts from the caption already shown, so the bar has a name before any run.
  DescribeRunStatus(form, form.Panel2->Caption());
  vcl::SetAccessibleRole(form.Panel2, QAccessible::StatusBar);
}

// Replaces the whole name on each call, so no old count lingers: "2/5" gives "Progress of the run,
// file 2 of 5", and a later "Ready" gives "Progress of the run".
void DescribeRunStatus(TMain& form, const std::string& status) {
  // The run shows "file/files" while it works on a file.
  static const QRegularExpression fileCount(QStringLiteral("^(\\d+)/(\\d+)$"));
  const QRegularExpressionMatch count = fileCount.match(QString::fromStdString(status));
  if (count.hasMatch())
    form.ProgressBar1->setAccessibleName(
        QCoreApplication::translate("TMain", "Progress of the run, file %1 of %2")
            .arg(count.captured(1), count.captured(2)));
  else
    form.ProgressBar1->setAccessibleName(
        QCoreApplication::translate("TMain", "Progress of the run"));
}

void DescribeAddDirectoryControls(TDF& form) {
  // The buddy ties the visible label to the edit; the name set next leaves out the caption's
  // colon.
  form.Label1->setBuddy(form.Edit1);
  form.Edit1->setAccessibleName(QCoreApplication::translate("TDF", "File mask"));
  form.Edit1->setAccessibleDescription(QCoreApplication::translate(
      "TDF", "Names of the files to add, such as *.htm, separated by semicolons"));
  form.NewDirectoryListBox1->setAccessibleName(QCoreApplication::translate("TDF", "Folders"));
  form.NewDirectoryListBox1->setAccessibleDescription(
      QCoreApplication::translate("TDF", "The folder whose files are added; Enter opens a folder"));
}

void DescribeAboutControls(TAbout& form) {
  // "Web Site:" and "E-mail:" name the links beside them.
  form.Label4->setBuddy(form.Label5);
  form.Label6->setBuddy(form.Label7);
  form.Image1->setAccessibleName(QCoreApplication::translate("TAbout", "Trimwell icon"));
}

void DescribeSplashControls(TSplash& form) {
  vcl::SetAccessibleRole(&form, QAccessible::Window);
  // The black copy of the title only makes its shadow.
  vcl::HideFromAssistiveTools(form.Label1);
  // A picture has no text to speak, so its name has to be given.
  form.Image1->setAccessibleName(QCoreApplication::translate("TSplash", "Norvane Software logo"));
  form.Image2->setAccessibleName(QCoreApplication::translate("TSplash", "Up arrow key"));
}

}  // namespace trimwell
