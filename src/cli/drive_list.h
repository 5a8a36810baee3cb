// --drives: the drive table as trimwell-cli prints it, so that a user can tell
// which host folder a Windows-style path like E:\site stands for.
#pragma once

namespace trimwell::cli {

// Prints the drive table, one drive a line (letter, type, label or network
// name, host folder; tab-separated), and on standard error what could not be
// read. Gives the exit status.
int PrintDrives();

}  // namespace trimwell::cli
