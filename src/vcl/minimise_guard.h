// A dialog and the window it stands over are never left minimised while the
// dialog is up. Window managers may offer a minimise box on a dialog whatever
// its hints say, and minimise its owner with it (or the owner alone, which
// takes the dialog along); with no taskbar to bring them back, the program
// would be stranded. So a minimise of either is undone at once, for both.
#pragma once

class QWidget;

namespace trimwell::vcl {

// Watches `dialog` and the window of its parent widget for as long as the
// dialog lives.
void KeepUnminimisedWithOwner(QWidget* dialog);

}  // namespace trimwell::vcl
