// The files and folders named on the program's command line (a file
// manager's "Open with" gives them so), added to the main window's file list
// once it is open: a file as a dropped file is, in the list's Windows-style
// form; a folder as Add Directory searches it, with the masks and the
// sub-folder choice stored in the settings, each match appended as it is
// found. A name that cannot be added is told in a box with its reason, and
// the next one follows.
#pragma once

#include <string>
#include <vector>

namespace trimwell {

class TMain;

// The host paths to add when the main window opens, as given (relative ones
// are taken from the working folder).
void SetCommandLinePaths(std::vector<std::string> hostPaths);

// Adds the paths set, in their order, to `form`'s list, and forgets them, so
// a later call adds nothing. The form is shown and has its settings store.
// A folder's search lets window events through, and ends early when the
// window closes.
void AddCommandLinePaths(TMain& form);

}  // namespace trimwell
