// Tells assistive tools of the directory list as the tree it shows: each
// folder with its name, its level and whether it is open or closed.
#pragma once

namespace trimwell::controls {

// Installs that account of every directory list; once is enough.
void InstallDirectoryTreeAccessibility();

}  // namespace trimwell::controls
