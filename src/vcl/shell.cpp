/*
 * Keeps one replaceable opener in a function's static, made on first use, so it can be set at any
 * time; without one, addresses go to QDesktopServices.
 */
#include "vcl/shell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <utility>

namespace trimwell::vcl {
namespace {
ShellOpener& Opener() {
  static ShellOpener opener;
  return opener;
}
}  // namespace

void SetShellOpener(ShellOpener opener) {
  Opener() = std::move(opener);
}

void ShellOpen(const std::string& address) {
  if (Opener()) {
    Opener()(address);
    return;
  }
  QDesktopServices::openUrl(QUrl(QString::fromLocal8Bit(address.c_str())));
}

}  // namespace trimwell::vcl
