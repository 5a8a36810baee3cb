// Qt's offscreen platform, which the tests and benchmarks run on, names every
// window feature it lacks ("This plugin does not support ...") each time one
// is used. QuietOffscreenNotes holds those lines back; Qt's other messages
// show as before. Built into the tests and benchmarks only
// (trimwell_offscreen_notes), never into the program.
#pragma once

namespace trimwell::vcl {

void QuietOffscreenNotes();

}  // namespace trimwell::vcl
