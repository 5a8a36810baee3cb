// A modal dialog stays in front of the window it stands over, shown and with
// the keyboard, for as long as it is up. The window system may take it away
// in two ways, and each is undone at once:
// - The focus. The dialog is the transient window of the window it stands
//   over, so the window system stacks it above that window and keeps it with
//   it. Where the window system still hands the focus to that window (a
//   Wayland compositor lets a click on it do so), the window would take keys
//   it ignores while the dialog is up, Escape among them; so the focus goes
//   back to the dialog.
// - A minimise. Window managers may offer a minimise box on a dialog whatever
//   its hints say, and minimise its owner with it (or the owner alone, which
//   takes the dialog along); with no taskbar to bring them back, the program
//   would be stranded. So a minimise of either is undone, for both.
#pragma once

class QWidget;

namespace trimwell::vcl {

// Watches `dialog` and the window of its parent widget for as long as the
// dialog lives.
void KeepModalDialogInFront(QWidget* dialog);

}  // namespace trimwell::vcl
