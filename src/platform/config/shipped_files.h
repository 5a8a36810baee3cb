// Where the files that ship with the program (its version history, its
// licence) are found. A program run from its build tree, or unpacked in a
// folder of its own, has them beside its executable; an installed program
// (executable in PREFIX/bin) has them in PREFIX/share/doc/trimwell/, where a
// Debian package puts a program's documents.
#pragma once

#include <string>

namespace trimwell::platform {

// The host path of the shipped file `name` for an executable at the host path
// given: beside it when it is there, else in the documentation folder of the
// prefix the executable is installed in. Beside the executable when it lies in
// no "bin" folder.
std::string ShippedFileFor(const std::string& executable, const std::string& name);

// The running program's shipped file `name`, Windows-style; empty when it
// cannot be told.
std::string ShippedFilePath(const std::string& name);

}  // namespace trimwell::platform
