// A unified diff of two texts, in the form diff -u writes and GNU patch
// reads: "--- NAME" and "+++ NAME" headers, then hunks with three lines of
// context under "@@ -a,b +c,d @@" headers. A line is everything up to and
// including its LF; CR bytes are part of the line, so patch puts them back
// as they are, and a last line without an LF is followed by
// "\ No newline at end of file".
//
// A compaction changes most lines of a file, where the plain O(ND) diff
// takes quadratic time. The alignment here anchors on lines that occur once
// on each side (in the order both keep), and falls back to a diff with a
// cost limit between anchors: near-linear time, a correct diff always, the
// shortest one not always.
#pragma once

#include <string>
#include <string_view>

namespace trimwell {

// The diff that turns `before` into `after`, both files named `name` in the
// headers; empty when the texts are equal. A name holding a control byte,
// C1 ones included (c1_controls.h), or starting with a double quote, is
// written C-quoted ("a\tb.html"), and one holding a space is followed by a
// tab, as patch reads them.
std::string UnifiedDiff(std::string_view before, std::string_view after, std::string_view name);

}  // namespace trimwell
