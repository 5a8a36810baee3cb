// A modal dialog keeps the keyboard. It is the transient window of the window
// it stands over, so the window system stacks it above that window and keeps
// it with it. Where the window system still hands the focus to that window (a
// Wayland compositor lets a click on it do so), the window would take keys it
// ignores while the dialog is up, Escape among them; so the focus goes back
// to the dialog at once.
#pragma once

class QWidget;

namespace trimwell::vcl {

// Watches `dialog`, whose parent widget's window it stands over, for as long
// as the dialog lives.
void KeepFocusInDialog(QWidget* dialog);

}  // namespace trimwell::vcl
