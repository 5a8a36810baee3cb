/*
 * Puts a filter in front of Qt's message handler and forwards what it lets through to the one it
 * replaced; install it once, before the first note.
 */
#include "vcl/offscreen_notes.h"

#include <QString>
#include <QtGlobal>

namespace trimwell::vcl {
namespace {

QtMessageHandler standardHandler = nullptr;

void PassOnAllButNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith("This plugin does not support") || !standardHandler) return;
  standardHandler(type, context, text);
}

}  // namespace

void QuietOffscreenNotes() {
  standardHandler = qInstallMessageHandler(PassOnAllButNotes);
}

}  // namespace trimwell::vcl
