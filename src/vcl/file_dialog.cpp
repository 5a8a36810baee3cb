#include "vcl/file_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <cerrno>

#include "platform/drives/paths.h"
#include "platform/search/dir_search.h"
#include "vcl/application.h"

namespace trimwell::vcl {
namespace {

DialogAnswerer& answerer() {
  static DialogAnswerer a;
  return a;
}

// An open dialog for several files that also takes names that do not exist,
// as typed: they are added to the list like any other name. A single folder
// name still opens that folder.
class AnyNamesDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  QStringList Chosen() const { return chosen_.isEmpty() ? selectedFiles() : chosen_; }

 protected:
  void accept() override {
    if (fileMode() != ExistingFiles) return QFileDialog::accept();
    QStringList names = NamesInEdit();
    if (names.isEmpty()) names = selectedFiles();
    if (names.size() == 1 && QFileInfo(names[0]).isDir()) return QFileDialog::accept();
    if (names.isEmpty()) return;
    chosen_ = names;
    // Past QFileDialog's own accept, which refuses names that do not exist.
    QDialog::accept();  // NOLINT(bugprone-parent-virtual-call)
  }

 private:
  // The names in the dialog's name field: one name, or several in double
  // quotes as the dialog writes a selection; relative to the folder shown.
  QStringList NamesInEdit() const {
    auto* edit = findChild<QLineEdit*>("fileNameEdit");
    QString text = edit ? edit->text().trimmed() : QString();
    QStringList names;
    if (text.startsWith('"')) {
      QStringList parts = text.split('"');
      for (qsizetype i = 1; i < parts.size(); i += 2)
        if (!parts[i].isEmpty()) names << parts[i];
    } else if (!text.isEmpty()) {
      names << text;
    }
    for (QString& name : names) name = directory().absoluteFilePath(name);
    return names;
  }

  QStringList chosen_;
};

std::optional<std::vector<std::string>> ShowDialog(const DialogRequest& request, QWidget* parent) {
  AnyNamesDialog dialog(parent ? parent : ActiveOwner());
  dialog.setAcceptMode(request.kind == DialogKind::Save ? QFileDialog::AcceptSave
                                                        : QFileDialog::AcceptOpen);
  if (request.kind == DialogKind::Save)
    dialog.setFileMode(QFileDialog::AnyFile);
  else
    dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
  // The descriptions already name their masks; the parenthesised masks Qt
  // reads are not shown twice.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  // Overwriting a file is what "Save as" is asked to do here.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilters(NameFilters(request.filter));
  if (!request.defaultExt.empty())
    dialog.setDefaultSuffix(QString::fromLocal8Bit(request.defaultExt.c_str()));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  std::vector<std::string> names;
  for (const QString& name : dialog.Chosen()) names.push_back(HostName(name));
  return names;
}

// The entry of a host folder whose name reads as `component` on screen: the
// one whose bytes are the component's UTF-8 form, else the first (in name
// order) that decodes to it. Empty when there is none.
std::string EntryReadingAs(const std::string& hostFolder, const QString& component) {
  std::optional<std::string> folder = platform::ToWindowsPath(hostFolder);
  if (!folder) return {};
  const std::string exact = QFile::encodeName(component).toStdString();
  std::string found;
  platform::TSearchRec rec;
  std::string pattern = *folder + (folder->back() == '\\' ? "*" : "\\*");
  for (int rc = platform::FindFirst(pattern, platform::faAnyFile, rec); rc == 0;
       rc = platform::FindNext(rec)) {
    if (rec.Name == exact) {
      found = exact;
      break;
    }
    if (found.empty() && QFile::decodeName(QByteArray::fromStdString(rec.Name)) == component)
      found = rec.Name;
  }
  platform::FindClose(rec);
  return found;
}

}  // namespace

std::string HostName(const QString& chosen) {
  // Only a name that holds a replacement character can have lost bytes.
  if (!chosen.contains(QChar::ReplacementCharacter) || !chosen.startsWith('/'))
    return QFile::encodeName(chosen).toStdString();
  std::string path;
  for (const QString& component : chosen.split('/', Qt::SkipEmptyParts)) {
    std::string name;
    if (component.contains(QChar::ReplacementCharacter))
      name = EntryReadingAs(path.empty() ? "/" : path, component);
    if (name.empty()) name = QFile::encodeName(component).toStdString();
    path += "/" + name;
  }
  return path.empty() ? "/" : path;
}

void SetDialogAnswerer(DialogAnswerer a) {
  answerer() = std::move(a);
}

QStringList NameFilters(const std::string& filter) {
  QStringList filters;
  const QStringList parts = QString::fromLocal8Bit(filter.c_str()).split('|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList masks = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& mask : masks)
      if (mask == "*.*") mask = "*";
    filters << parts[i] + " (" + masks.join(' ') + ")";
  }
  return filters;
}

FileDialog::FileDialog(DialogKind kind, std::string filter, std::string defaultExt,
                       bool multiSelect)
    : request_{kind, std::move(filter), std::move(defaultExt), multiSelect} {}

bool FileDialog::Execute(QWidget* parent) {
  files_.clear();
  refused_.clear();
  std::optional<std::vector<std::string>> chosen =
      answerer() ? answerer()(request_) : ShowDialog(request_, parent);
  if (!chosen) return false;
  for (const std::string& host : *chosen) {
    std::string reason;
    if (std::optional<std::string> win = WindowsPathOf(host, reason))
      files_.push_back(*win);
    else
      refused_.push_back({host, reason});
  }
  return !files_.empty();
}

std::optional<std::string> WindowsPathOf(const std::string& hostPath, std::string& reason) {
  platform::IoError error;
  std::optional<std::string> path = platform::ToWindowsPath(hostPath, error);
  if (path) return path;
  // The walk fails only on links (one refused, or too many), and its message
  // names the link; every other failure is a name no drive can write.
  reason = error.code == EPERM || error.code == ELOOP
               ? error.message
               : "its name cannot be written as a Windows path";
  return std::nullopt;
}

}  // namespace trimwell::vcl
