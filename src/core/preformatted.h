// Blocks whose leading whitespace is part of their content: HTML <pre> and
// <textarea> elements, PHP heredoc and nowdoc strings, and the literals and
// output that core/code_literals.h finds (multi-line PHP and JavaScript
// strings, the line after a PHP closing tag). The compaction can keep their
// lines as they are, and can tell which texts would lose it.
//
// A block is found line by line. The line holding an opening tag (<pre ...>,
// <textarea ...>, any letter case, attributes allowed) or a heredoc opener
// (<<<ID, <<<"ID", <<<'ID' at a line's end) is an ordinary line; the lines
// after it, up to and including the line holding the closing tag </pre> or
// </textarea>, or the closing identifier of a heredoc (also indented, as PHP
// 7.3 allows), are inside the block. A block that is never closed runs to
// the end of the text. <pre> nests; a <textarea>'s text holds no tags, so
// only </textarea> ends it; a heredoc's body holds no tags either, only its
// closing identifier ends it.
#pragma once

#include <string>
#include <string_view>

#include "core/compactor.h"

namespace trimwell {

enum class BlockKind {
  None,
  Pre,
  Textarea,
  Heredoc,
  PhpString,  // a PHP string in quotes or backticks that spans lines
  PhpOutput,  // the line after a PHP closing tag that ends a line
  JsString,   // a JavaScript template literal, or a string continued with "\"
};

// How a text is read: a page (HTML, PHP, <script> elements) or a JavaScript
// file.
enum class SourceKind { Page, Script };

// How a kind is named to the user: "<pre>", "<textarea>", "heredoc", ...
const char* BlockKindName(BlockKind kind);

// What a compaction loses in a block of this kind, for "... will be lost":
// "indentation inside <pre>", "whitespace PHP prints after ?>", ...
std::string LostLayoutName(BlockKind kind);

// CompactText, except that the lines inside blocks keep their leading bytes
// and are kept when empty. Their line ends become `end`, as all others,
// except those inside a literal (core/code_literals.h), whose bytes stay as
// they are. The stats and progress are CompactText's, with such lines
// counted as kept. A page without anything that could open a block goes
// through CompactText itself.
CompactionStats CompactTextKeepingBlocks(std::string_view text, std::string& out,
                                         ProgressSink* progress = nullptr,
                                         LineEnd end = LineEnd::CrLf,
                                         SourceKind source = SourceKind::Page);

// StripsShiftBytes for CompactTextKeepingBlocks: the lines inside blocks keep
// their leading bytes.
bool StripsShiftBytesKeepingBlocks(std::string_view text, SourceKind source = SourceKind::Page);

// The kind of the first block that CompactText with line end `end` would
// change: it removes leading bytes of 32 or less or an empty line there, or
// writes another line end inside a PHP literal (whose value holds it). None
// when there is none.
BlockKind FirstBlockLosingIndentation(std::string_view text, LineEnd end = LineEnd::CrLf,
                                      SourceKind source = SourceKind::Page);

}  // namespace trimwell
