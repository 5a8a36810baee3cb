// Whether the folder browsing controls draw their drive and folder pictures
// from the desktop's icon theme (through Qt) or from the program's own
// bitmaps. Only a theme that has a folder icon is used: without one (as
// under the offscreen platform) Qt's style would give stand-ins of another
// look, so the program's own bitmaps serve better.
#pragma once

namespace trimwell::vcl {

// Decided once, the first time it is asked after the application object
// exists, and kept for the rest of the run. Before the application object
// exists there is no theme to ask, and the answer is false.
bool UseShellIcons();

// The rule behind it, asked afresh: the icon theme has a "folder" icon.
bool IconThemeHasFolderIcon();

}  // namespace trimwell::vcl
