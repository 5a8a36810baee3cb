// Line breaks that a program reads as part of its text. A PHP string in
// quotes or backticks, a heredoc or nowdoc body, a JavaScript template
// literal and a JavaScript string continued with a backslash hold the line
// breaks and the indentation written in them: compacting those lines changes
// the program's values (a message loses its paragraphs, SQL changes, a
// gettext id no longer finds its translation). After a PHP closing tag that
// ends a line, PHP eats that line end and prints the next line as it stands:
// its indentation is output (what separates "</a>" from " |").
//
// The text is read as a page (HTML, with PHP anywhere between <? and ?>, and
// JavaScript in <script> elements) or as a JavaScript file. The reading is a
// tokenizer, not a parser: a slash after ")" or "}" is taken as division or
// as a regular expression by the token before it, as most tools guess.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/preformatted.h"

namespace trimwell {

// A line end after which the next line stays as it is (its leading bytes,
// also when it is empty).
struct KeptBreak {
  size_t at = 0;                     // where the line end's first byte is
  BlockKind kind = BlockKind::None;  // what it lies in, or follows (PhpOutput)
  // The line end lies inside a literal: its bytes are part of a value and
  // are written as they are, whatever line end the rest gets.
  bool keepsBytes = false;
};

// The kept line ends of `text` (no NUL byte), in the order of the text.
std::vector<KeptBreak> FindKeptBreaks(std::string_view text, SourceKind source);

// Script for a file named *.js, *.mjs or *.cjs (any letter case), Page for
// every other name.
SourceKind SourceKindOf(std::string_view path);

}  // namespace trimwell
