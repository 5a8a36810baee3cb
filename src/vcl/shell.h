// Hands an address (a web page, a "mailto:" link) to the desktop, which opens
// it in the user's browser or mail program and returns without waiting for
// it. Tests replace the opener, since no desktop runs there.
#pragma once

#include <functional>
#include <string>

namespace trimwell::vcl {

using ShellOpener = std::function<void(const std::string& address)>;

// When an opener is set, it is called instead of the desktop; an empty one
// restores the desktop.
void SetShellOpener(ShellOpener opener);

// Asks the desktop to open the address. Whether it could is not reported.
void ShellOpen(const std::string& address);

}  // namespace trimwell::vcl
