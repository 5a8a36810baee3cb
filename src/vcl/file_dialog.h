// Open and save dialogs. A filter is written "description|masks|description|masks",
// where masks are separated by ";". The chosen names come back Windows-style.
// Tests answer dialogs through the answerer instead of showing them.
#pragma once

#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace trimwell::vcl {

enum class DialogKind { Open, Save };

struct DialogRequest {
  DialogKind kind = DialogKind::Open;
  std::string filter;
  std::string defaultExt;
  bool multiSelect = false;
};

// Returns the host paths the user chose, in order, or nothing for Cancel.
using DialogAnswerer = std::function<std::optional<std::vector<std::string>>(const DialogRequest&)>;

// When an answerer is set, it is called instead of showing a dialog.
void SetDialogAnswerer(DialogAnswerer answerer);

class FileDialog {
 public:
  FileDialog(DialogKind kind, std::string filter, std::string defaultExt = "",
             bool multiSelect = false);

  // A chosen name that was left out, and why.
  struct Refusal {
    std::string hostPath;
    std::string reason;
  };

  // Shows the dialog modally; false when it was cancelled or nothing usable was
  // chosen. Names that cannot be written Windows-style are left out and kept,
  // with the reason, in Refused().
  bool Execute(QWidget* parent);

  // The chosen names (Windows-style), and the first of them.
  const std::vector<std::string>& Files() const { return files_; }
  std::string FileName() const { return files_.empty() ? std::string() : files_.front(); }

  const std::vector<Refusal>& Refused() const { return refused_; }

  const DialogRequest& Request() const { return request_; }

 private:
  DialogRequest request_;
  std::vector<std::string> files_;
  std::vector<Refusal> refused_;
};

// The Windows-style form of a host path that the desktop handed over (a
// dialog's choice, a dropped file). Empty, with `reason` saying why, when it
// has none: a refused link is named, any other failure is told as a name that
// cannot be written Windows-style.
std::optional<std::string> WindowsPathOf(const std::string& hostPath, std::string& reason);

// The host name that a name the dialog chose stands for, as bytes. The dialog
// shows names decoded as UTF-8, with U+FFFD for the bytes that are not, so a
// name in another encoding (Latin-1 "caf\xE9.html") comes back as a name
// that does not exist. Each such component is mapped back to the entry of
// its folder that reads the same (a name that reads exactly so comes first);
// components that match no entry (typed names) are taken as written.
std::string HostName(const QString& chosen);

// The dialog's name filters for a filter string: each description followed by
// its masks in parentheses. A "*.*" mask means every name, with or without a dot.
QStringList NameFilters(const std::string& filter);

}  // namespace trimwell::vcl
